// Recordset and row copies.
#include "suite/utilities/recordset_copy.h"

#include <vector>

#include "platform/com/names.h"

namespace orv::utilities {

Ref<ado::Recordset> copyRecordset(const Ref<ado::Recordset>& source) {
    if (source->State() != ado::adStateOpen) return ado::Recordset::create();
    // The caller's cursor and filter stay as they are.
    return source->copy();
}

void copyRecord(const Ref<ado::Recordset>& source, const Variant& sourceBookmark,
                const Ref<ado::Recordset>& target, const Variant& targetBookmark, std::string_view table) {
    source->setBookmark(sourceBookmark);
    target->setBookmark(targetBookmark);
    const auto& from = source->fieldInfos();
    const auto& to = target->fieldInfos();
    std::vector<int> fromFields, toFields;
    for (size_t i = 0; i < from.size(); ++i) {
        const int t = target->fieldIndex(from[i].name);
        if (t < 0) continue;
        const auto& base = to[static_cast<size_t>(t)].baseTable;
        if (!table.empty() && !base.empty() && !sameName(base, table)) continue;
        fromFields.push_back(static_cast<int>(i));
        toFields.push_back(t);
    }
    // Cell to cell: a field nothing has set in a row being added stays unset.
    if (!fromFields.empty()) target->copyValues(*source, fromFields, toFields);
}

}  // namespace orv::utilities
