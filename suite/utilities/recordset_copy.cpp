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
    std::vector<Variant> values;
    const auto& from = source->fieldInfos();
    values.reserve(from.size());
    for (size_t i = 0; i < from.size(); ++i) values.push_back(source->value(static_cast<int>(i)));

    target->setBookmark(targetBookmark);
    const auto& to = target->fieldInfos();
    for (size_t i = 0; i < from.size(); ++i) {
        const int t = target->fieldIndex(from[i].name);
        if (t < 0) continue;
        const auto& base = to[static_cast<size_t>(t)].baseTable;
        if (!table.empty() && !base.empty() && !sameName(base, table)) continue;
        target->setValue(t, values[i]);
    }
}

}  // namespace orv::utilities
