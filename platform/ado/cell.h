// One value of a recordset row in 16 bytes: Empty, Null, the numeric kinds and
// dates inline, text of up to 14 bytes inline, longer text as a pointer and
// length into the row store's arena, anything else (objects, arrays, errors) as
// a pointer to a Variant the store keeps. A cell owns nothing: the store that
// holds it keeps its text and boxes alive. value() makes the Variant it stands for.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/com/variant.h"

namespace orv::ado {

class Cell {
public:
    // Unset: a field of a row being added that nothing has set yet; it reads Empty and is written as Null.
    enum class Kind : uint8_t { Empty, Null, Boolean, Integer, Long, Double, Currency, Date, Small, Text, Boxed, Unset };
    static constexpr size_t kInline = 14;  // the longest text held in the cell itself

    Cell() = default;  // uninitialised: a row store fills every cell before it is read

    static Cell of(Kind k) noexcept {
        Cell c;
        c.b_[kKindByte] = static_cast<unsigned char>(k);
        return c;
    }
    static Cell null() noexcept { return of(Kind::Null); }
    static Cell empty() noexcept { return of(Kind::Empty); }
    static Cell unset() noexcept { return of(Kind::Unset); }
    static Cell boolean(bool b) noexcept { return word(Kind::Boolean, b ? 1 : 0); }
    static Cell integer(int16_t i) noexcept { return word(Kind::Integer, i); }
    static Cell longInt(int32_t l) noexcept { return word(Kind::Long, l); }
    static Cell real(double d) noexcept { return bits(Kind::Double, d); }
    static Cell currency(Currency c) noexcept { return word(Kind::Currency, c.scaled); }
    static Cell date(Date d) noexcept { return bits(Kind::Date, d.serial); }
    // Text that fits: s.size() <= kInline.
    static Cell inlineText(std::string_view s) noexcept {
        Cell c = of(Kind::Small);
        if (!s.empty()) std::memcpy(c.b_, s.data(), s.size());
        c.b_[kSizeByte] = static_cast<unsigned char>(s.size());
        return c;
    }
    // Text kept elsewhere (the store's arena), shorter than 4 GiB.
    static Cell text(std::string_view s) noexcept {
        Cell c = of(Kind::Text);
        const char* p = s.data();
        uint32_t n = static_cast<uint32_t>(s.size());
        std::memcpy(c.b_, &p, sizeof p);
        std::memcpy(c.b_ + 8, &n, sizeof n);
        return c;
    }
    static Cell boxed(const Variant* v) noexcept {
        Cell c = of(Kind::Boxed);
        std::memcpy(c.b_, &v, sizeof v);
        return c;
    }

    Kind kind() const noexcept { return static_cast<Kind>(b_[kKindByte]); }
    bool isText() const noexcept { return kind() == Kind::Small || kind() == Kind::Text; }
    // Null or Empty (a boxed value may be one too: see value()).
    bool isNullish() const noexcept { return kind() == Kind::Null || kind() == Kind::Empty || kind() == Kind::Unset; }

    std::string_view text() const noexcept {  // only for isText()
        if (kind() == Kind::Small) return {reinterpret_cast<const char*>(b_), b_[kSizeByte]};
        const char* p;
        uint32_t n;
        std::memcpy(&p, b_, sizeof p);
        std::memcpy(&n, b_ + 8, sizeof n);
        return {p, n};
    }
    int64_t word() const noexcept {  // Boolean, Integer, Long, Currency
        int64_t w;
        std::memcpy(&w, b_, sizeof w);
        return w;
    }
    double bits() const noexcept {  // Double, Date
        double d;
        std::memcpy(&d, b_, sizeof d);
        return d;
    }
    const Variant* box() const noexcept {  // only for Boxed
        const Variant* v;
        std::memcpy(&v, b_, sizeof v);
        return v;
    }
    // The numeric kinds (Boolean, Date and Currency included) as a double, as
    // the ordering of field values compares them; false for any other kind.
    bool number(double& out) const noexcept {
        switch (kind()) {
        case Kind::Boolean: out = word() ? -1 : 0; return true;
        case Kind::Integer: case Kind::Long: out = static_cast<double>(word()); return true;
        case Kind::Currency: out = Currency{word()}.toDouble(); return true;
        case Kind::Double: case Kind::Date: out = bits(); return true;
        default: return false;
        }
    }

    Variant value() const {
        switch (kind()) {
        case Kind::Empty: case Kind::Unset: return Variant();
        case Kind::Null: return Variant(Null{});
        case Kind::Boolean: return Variant(word() != 0);
        case Kind::Integer: return Variant(static_cast<int16_t>(word()));
        case Kind::Long: return Variant(static_cast<int32_t>(word()));
        case Kind::Double: return Variant(bits());
        case Kind::Currency: return Variant(Currency{word()});
        case Kind::Date: return Variant(Date{bits()});
        case Kind::Small: case Kind::Text: return Variant(text());
        case Kind::Boxed: return *box();
        }
        return Variant();
    }

private:
    static constexpr size_t kSizeByte = 14, kKindByte = 15;
    static Cell word(Kind k, int64_t w) noexcept {
        Cell c = of(k);
        std::memcpy(c.b_, &w, sizeof w);
        return c;
    }
    static Cell bits(Kind k, double d) noexcept {
        Cell c = of(k);
        std::memcpy(c.b_, &d, sizeof d);
        return c;
    }
    alignas(8) unsigned char b_[16];
};
static_assert(sizeof(Cell) == 16);
static_assert(std::is_trivially_default_constructible_v<Cell> && std::is_trivially_copyable_v<Cell>);

}  // namespace orv::ado
