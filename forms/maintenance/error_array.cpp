/*
 * Converts between the error array held in a Variant and plain C++ values. Reading goes through
 * ErrorListView, while append and dropNumber copy all entries to rows, change them and build a new
 * array in place of the old.
 */
#include "forms/maintenance/error_array.h"

#include <vector>

#include "platform/com/vb.h"
#include "suite/interfaces/error_list_view.h"

namespace orv::maintenance {
namespace {

constexpr int kItems = 6;

}  // namespace

int32_t entryCount(const Variant& list) { return ErrorListView(list).size(); }

ErrorEntry entryAt(const Variant& list, int32_t i) {
    const ErrorListView l(list);
    return {l.number(i), l.text(i), l.source(i), l.field(i)};
}

bool holdsNumber(const Variant& list, int32_t number) { return ErrorListView(list).has(number); }

namespace {
Variant build(const std::vector<std::vector<Variant>>& entries) {
    // No entries means an Empty variant rather than an array of zero length.
    if (entries.empty()) return Variant();
    SafeArray a({{0, kItems}, {0, static_cast<int32_t>(entries.size())}});
    for (size_t e = 0; e < entries.size(); ++e)
        for (int k = 0; k < kItems; ++k) a.at(k, static_cast<int32_t>(e)) = entries[e][k];
    return Variant(std::move(a));
}
// All six items are copied, not just the four in ErrorEntry, so the flag and row of existing
// entries survive a rebuild.
std::vector<std::vector<Variant>> rows(const Variant& list) {
    std::vector<std::vector<Variant>> out;
    const ErrorListView l(list);
    for (int32_t i = 0; i < l.size(); ++i) {
        std::vector<Variant> r(kItems);
        for (int k = 0; k < kItems; ++k) r[k] = l.item(i, static_cast<ListItem>(k));
        out.push_back(std::move(r));
    }
    return out;
}
}  // namespace

void append(Variant& list, const ErrorEntry& e) {
    auto r = rows(list);
    // A new entry always gets flag true and row 0.
    r.push_back({Variant(e.number), Variant(e.description), Variant(e.source), Variant(e.field), Variant(true),
                 Variant(int32_t{0})});
    list.deref().assign(build(r));
}

void dropNumber(Variant& list, int32_t number) {
    auto r = rows(list);
    // Entries with an Empty number are kept; the test comes first because CLng turns Empty into 0,
    // which would match a request for number 0.
    std::erase_if(r, [&](const std::vector<Variant>& row) { return !row[0].isEmpty() && vb::CLng(row[0]) == number; });
    list.deref().assign(build(r));
}

std::string joinedDescriptions(const Variant& list) {
    std::string s;
    for (int32_t i = 0; i < entryCount(list); ++i) s += entryAt(list, i).description + "\r\n";
    return s;
}

}  // namespace orv::maintenance
