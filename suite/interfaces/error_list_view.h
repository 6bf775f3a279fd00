// An error or warning list read (or amended) in place: the two-dimensional
// array of the application utilities, the attributes of an entry along the
// first dimension (0 number, 1 text, 2 source, 3 field, 4 and 5 the append
// call's last two arguments), the entries along the second. Any value that is
// not an allocated two-dimensional array (Missing, Empty, Null, a vector) is a
// list without entries. Entries count from 0 whatever the array's bounds; an
// attribute the array lacks reads as Empty. The view holds the array of the
// caller's variable: it is valid while that variable is not assigned anew.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"
#include "platform/com/vb.h"

namespace orv {

enum class ListItem : int32_t { Number = 0, Text = 1, Source = 2, Field = 3 };

class ErrorListView {
public:
    explicit ErrorListView(const Variant& list) noexcept : a_(arrayOf(list)) {}

    int32_t size() const { return a_ ? a_->ubound(2) - a_->lbound(2) + 1 : 0; }
    bool empty() const { return size() == 0; }
    // How many attributes an entry has (0 for a list without an array).
    int32_t attributes() const { return a_ ? a_->ubound(1) - a_->lbound(1) + 1 : 0; }

    // One attribute of entry `entry` (0 first), its reference followed.
    const Variant& item(int32_t entry, ListItem i) const {
        static const Variant kNone;
        const int32_t k = a_->lbound(1) + static_cast<int32_t>(i);
        return k > a_->ubound(1) ? kNone : a_->at(k, a_->lbound(2) + entry).deref();
    }
    int32_t number(int32_t entry) const { return vb::CLng(item(entry, ListItem::Number)); }
    std::string text(int32_t entry) const { return vb::textOf(item(entry, ListItem::Text)); }
    std::string source(int32_t entry) const { return vb::textOf(item(entry, ListItem::Source)); }
    std::string field(int32_t entry) const { return vb::textOf(item(entry, ListItem::Field)); }

    // Whether an entry carries that number; an entry whose number is not
    // numeric matches none.
    bool has(int32_t n) const {
        for (int32_t e = 0; e < size(); ++e) {
            const Variant& v = item(e, ListItem::Number);
            if (vb::IsNumeric(v) && vb::CLng(v) == n) return true;
        }
        return false;
    }

protected:
    static const SafeArray* arrayOf(const Variant& list) noexcept {
        const Variant& l = list.deref();
        if (!l.isArray() || !l.asArray().allocated() || l.asArray().dims() != 2) return nullptr;
        return &l.asArray();
    }
    const SafeArray* a_;
};

// The same view over the caller's variable, with the attributes writable.
class ErrorListEdit : public ErrorListView {
public:
    explicit ErrorListEdit(Variant& list) noexcept : ErrorListView(list) {}
    // Sets one attribute of an entry; the array must have that attribute.
    void set(int32_t entry, ListItem i, Variant value) {
        const_cast<SafeArray*>(a_)->set(a_->lbound(1) + static_cast<int32_t>(i), a_->lbound(2) + entry,
                                        std::move(value));
    }
};

}  // namespace orv
