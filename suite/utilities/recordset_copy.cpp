// Recordset and row copies.
#include "suite/utilities/recordset_copy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/names.h"

namespace orv::utilities {
namespace {

constexpr std::string_view kCopiedProperties[] = {"Unique Table", "Unique Schema", "Unique Catalog",
                                                  "Update Criteria", "Resync Command"};

struct RowCopy {
    int32_t bookmark = 0;
    std::vector<Variant> current, original;
    ado::RecordStatus status = ado::adRecUnmodified;
};

}  // namespace

Ref<ado::Recordset> copyRecordset(const Ref<ado::Recordset>& source) {
    if (source->State() != ado::adStateOpen) return ado::Recordset::create();
    auto copy = ado::Recordset::create(source->layout());
    copy->Open();
    for (auto name : kCopiedProperties) copy->setProperty(name, source->Properties(name));

    // Rows a view shows (every row but pending deletes), walked on an unfiltered
    // clone so the caller's cursor and filter stay as they are; then the deletes.
    const int n = static_cast<int>(source->fieldInfos().size());
    std::vector<RowCopy> rows;
    auto view = source->Clone();
    for (; !view->Eof(); view->MoveNext()) {
        RowCopy r;
        r.bookmark = view->Bookmark().asLong();
        r.status = static_cast<ado::RecordStatus>(view->Status());
        r.current.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) r.current.push_back(view->value(i));
        if (r.status == ado::adRecModified)
            for (int i = 0; i < n; ++i) r.original.push_back(view->originalValue(i));
        rows.push_back(std::move(r));
    }
    for (const auto& p : source->pendingRows())
        if (p.status == ado::adRecDeleted) rows.push_back(RowCopy{p.bookmark, *p.current, *p.original, p.status});
    std::ranges::sort(rows, {}, &RowCopy::bookmark);  // the source's order

    bool anyLive = false;
    for (auto& r : rows) {
        anyLive = anyLive || r.status != ado::adRecDeleted;
        copy->appendRow(std::move(r.current), std::move(r.original), r.status);
    }
    if (anyLive) copy->MoveFirst();
    return copy;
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
