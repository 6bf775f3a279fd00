// Error and warning lists in the two-dimensional layout.
#include "suite/utilities/error_list.h"

#include <string>

#include "platform/com/com_error.h"
#include "suite/db/entry_trace.h"

namespace orv::utilities {
namespace {

[[noreturn]] void notAList(const Variant& v) {
    throw vbError(vberr::TypeMismatch, "not an error or warning list: " + v.typeName());
}

// The array of a list; nullptr for a list without entries that has no array of
// the list layout yet (Missing, Empty, Null, unallocated, an empty vector).
const SafeArray* arrayOf(const Variant& list) {
    const Variant& v = list.deref();
    if (v.isBlank()) return nullptr;
    if (!v.isArray()) notAList(v);
    const SafeArray& a = v.asArray();
    if (!a.allocated()) return nullptr;
    if (a.dims() == 1 && a.size() == 0) return nullptr;
    if (a.dims() != 2 || a.bounds()[0].lower != 0 || a.bounds()[0].count != kListAttributes ||
        a.elementType() != VarType::Variant)
        notAList(v);
    return &a;
}

}  // namespace

int32_t entryCount(const Variant& list) {
    const SafeArray* a = arrayOf(list);
    return a ? a->bounds()[1].count : 0;
}

void appendEntries(Variant& list, const std::vector<ListEntry>& entries) {
    const SafeArray* existing = arrayOf(list);
    if (entries.empty()) return;
    const auto n = static_cast<int32_t>(entries.size());
    if (!existing) list.assign(Variant(SafeArray({{0, kListAttributes}, {0, 0}})));
    SafeArray& a = list.deref().asArray();
    const int32_t first = a.bounds()[1].lower + a.bounds()[1].count;
    a.redimPreserve(first + n - 1);
    for (int32_t j = 0; j < n; ++j) {
        const ListEntry& e = entries[static_cast<size_t>(j)];
        for (int32_t i = 0; i < kListAttributes; ++i) a.at(i, first + j) = e[static_cast<size_t>(i)].deref();
        // An engine's refusal shows its first line; its words and statement go to the trace.
        if (Variant& text = a.at(kText, first + j); text.isString()) text = Variant(db::entryText(text.asString()));
    }
}

void appendEntry(Variant& list, ListEntry entry) {
    appendEntries(list, std::vector<ListEntry>{std::move(entry)});
}

std::vector<ListEntry> entriesOf(const Variant& list) {
    std::vector<ListEntry> out;
    const SafeArray* a = arrayOf(list);
    if (!a) return out;
    const auto& b = a->bounds()[1];
    out.reserve(static_cast<size_t>(b.count));
    for (int32_t j = b.lower; j < b.lower + b.count; ++j) {
        ListEntry e;
        for (int32_t i = 0; i < kListAttributes; ++i) e[static_cast<size_t>(i)] = a->at(i, j);
        out.push_back(std::move(e));
    }
    return out;
}

void appendList(Variant& target, const Variant& source) {
    auto entries = entriesOf(source);  // taken first: a list appended to itself doubles once
    arrayOf(target);                   // a target that is not a list raises even with nothing to add
    appendEntries(target, entries);
}

}  // namespace orv::utilities
