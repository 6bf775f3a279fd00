#include "forms/maintenance/error_array.h"

#include <vector>

#include "platform/com/vb.h"

namespace orv::maintenance {
namespace {

constexpr int kItems = 6;

const SafeArray* arrayOf(const Variant& list) {
    const Variant& d = list.deref();
    if (!d.isArray() || !d.asArray().allocated() || d.asArray().dims() != 2) return nullptr;
    return &d.asArray();
}

}  // namespace

int32_t entryCount(const Variant& list) {
    const SafeArray* a = arrayOf(list);
    return a ? a->ubound(2) - a->lbound(2) + 1 : 0;
}

ErrorEntry entryAt(const Variant& list, int32_t i) {
    const SafeArray& a = *arrayOf(list);
    auto item = [&](int k) -> Variant {
        if (a.lbound(1) + k > a.ubound(1)) return Variant();
        return a.at(a.lbound(1) + k, a.lbound(2) + i).deref();
    };
    return {vb::CLng(item(0).isEmpty() ? Variant(int32_t{0}) : item(0)), vb::textOf(item(1)), vb::textOf(item(2)), vb::textOf(item(3))};
}

bool holdsNumber(const Variant& list, int32_t number) {
    for (int32_t i = 0; i < entryCount(list); ++i)
        if (entryAt(list, i).number == number) return true;
    return false;
}

namespace {
Variant build(const std::vector<std::vector<Variant>>& entries) {
    if (entries.empty()) return Variant();
    SafeArray a({{0, kItems}, {0, static_cast<int32_t>(entries.size())}});
    for (size_t e = 0; e < entries.size(); ++e)
        for (int k = 0; k < kItems; ++k) a.at(k, static_cast<int32_t>(e)) = entries[e][k];
    return Variant(std::move(a));
}
std::vector<std::vector<Variant>> rows(const Variant& list) {
    std::vector<std::vector<Variant>> out;
    const SafeArray* a = arrayOf(list);
    for (int32_t i = 0; a && i < entryCount(list); ++i) {
        std::vector<Variant> r(kItems);
        for (int k = 0; k < kItems && a->lbound(1) + k <= a->ubound(1); ++k) r[k] = a->at(a->lbound(1) + k, a->lbound(2) + i).deref();
        out.push_back(std::move(r));
    }
    return out;
}
}  // namespace

void append(Variant& list, const ErrorEntry& e) {
    auto r = rows(list);
    r.push_back({Variant(e.number), Variant(e.description), Variant(e.source), Variant(e.field), Variant(true),
                 Variant(int32_t{0})});
    list.deref().assign(build(r));
}

void dropNumber(Variant& list, int32_t number) {
    auto r = rows(list);
    std::erase_if(r, [&](const std::vector<Variant>& row) { return !row[0].isEmpty() && vb::CLng(row[0]) == number; });
    list.deref().assign(build(r));
}

std::string joinedDescriptions(const Variant& list) {
    std::string s;
    for (int32_t i = 0; i < entryCount(list); ++i) s += entryAt(list, i).description + "\r\n";
    return s;
}

}  // namespace orv::maintenance
