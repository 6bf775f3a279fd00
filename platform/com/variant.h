// Variant: the VB/OLE Automation value. Kinds follow VARIANT: Empty, Null,
// Boolean (True is -1), Integer (16-bit), Long (32-bit), Double, Currency
// (64-bit scaled by 10,000), Date (OLE date), String (UTF-8), Object, Error
// (Missing is the Error value DISP_E_PARAMNOTFOUND, as VB's IsMissing sees it),
// Array (a SafeArray held by value) and ByRef (a slot in the caller's frame).
// Accessors follow ByRef slots; conversions with VB's rules live in vb.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "unknown.h"

namespace orv {

class SafeArray;

// VB's VarType numbers.
enum class VarType : uint16_t {
    Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Currency = 6,
    Date = 7, String = 8, Object = 9, Error = 10, Boolean = 11, Variant = 12,
    Unknown = 13, Decimal = 14, Byte = 17, Array = 8192,
};

struct Null {
    bool operator==(const Null&) const = default;
};
struct Currency {
    int64_t scaled = 0;  // value * 10,000
    bool operator==(const Currency&) const = default;
    static Currency fromDouble(double d);
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
};
struct Date {
    double serial = 0;  // days since 30/12/1899; time of day as the fraction
    bool operator==(const Date&) const = default;
};
struct ErrorValue {
    int32_t scode = 0;
    bool operator==(const ErrorValue&) const = default;
};

// The name of a kind, as TypeName and type listings spell it ("Long", "String", …).
const char* varTypeName(VarType t);

inline constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004);

class Variant {
public:
    Variant() noexcept {}  // provided, so that a value-initialised Variant is not zeroed first
    Variant(Null) noexcept : tag_(Tag::Null) {}
    Variant(bool b) noexcept { put(Tag::Boolean, b); }
    Variant(int16_t i) noexcept { put(Tag::Integer, i); }
    Variant(int32_t l) noexcept { put(Tag::Long, l); }
    Variant(double d) noexcept { put(Tag::Double, d); }
    Variant(Currency c) noexcept { put(Tag::Currency, c); }
    Variant(Date d) noexcept { put(Tag::Date, d); }
    Variant(std::string s) noexcept { make<std::string>(Tag::String, std::move(s)); }
    Variant(std::string_view s) { make<std::string>(Tag::String, s); }
    Variant(const char* s) { make<std::string>(Tag::String, s); }
    Variant(ErrorValue e) noexcept { put(Tag::Error, e); }
    Variant(SafeArray a);
    template <class T>
    Variant(const Ref<T>& o) noexcept {
        make<ObjectSlot>(Tag::Object, ObjectSlot{Ref<IUnknown>::adopt(
                                          o ? static_cast<IUnknown*>(o.get()->queryInterface(IUnknown::iid)) : nullptr)});
    }

    // Values that own nothing are copied and moved as their bits; texts,
    // objects and arrays through their own copy and move.
    Variant(const Variant& o) {
        if (!o.owns()) copyBits(o);
        else copyOwned(o);
    }
    Variant(Variant&& o) noexcept {
        if (!o.owns()) copyBits(o);
        else moveOwned(std::move(o));
    }
    Variant& operator=(const Variant& o);
    Variant& operator=(Variant&& o) noexcept {
        if (this != &o) {
            if (owns()) destroyOwned();
            if (!o.owns()) copyBits(o);
            else moveOwned(std::move(o));
        }
        return *this;
    }
    ~Variant() {
        if (owns()) destroyOwned();
    }

    static Variant missing() noexcept { return Variant(ErrorValue{kParamNotFound}); }
    static Variant nothing() noexcept { return Variant(Ref<IUnknown>{}); }
    // A by-reference slot: reads and writes go to `target`.
    static Variant byRef(Variant& target) noexcept;

    // Kind of the value (after following a by-reference slot).
    VarType type() const noexcept;
    // VB's VarType(): arrays add 8192 to their element type.
    int vbVarType() const noexcept;
    // VB's TypeName().
    std::string typeName() const;

    bool isEmpty() const noexcept { return type() == VarType::Empty; }
    bool isNull() const noexcept { return type() == VarType::Null; }
    bool isMissing() const noexcept;
    bool isObject() const noexcept { return type() == VarType::Object; }
    bool isNothing() const noexcept;  // an Object kind holding no object
    bool isArray() const noexcept { return type() == VarType::Array; }
    bool isString() const noexcept { return type() == VarType::String; }
    bool isByRef() const noexcept { return tag_ == Tag::ByRef; }
    // An Object kind that holds an object (not Nothing).
    bool holdsObject() const noexcept { return isObject() && !isNothing(); }
    // A value left out or never set: Missing, Empty or Null.
    bool isBlank() const noexcept { return isMissing() || isEmpty() || isNull(); }
    // Blank, or the empty text.
    bool isBlankOrEmpty() const noexcept { return isBlank() || (isString() && asString().empty()); }

    // Raw access to the stored value; error 13 when the kind differs.
    bool asBool() const;
    int16_t asInteger() const;
    int32_t asLong() const;
    double asDouble() const;
    Currency asCurrency() const;
    Date asDate() const;
    const std::string& asString() const;
    ErrorValue asError() const;
    const SafeArray& asArray() const;
    SafeArray& asArray();  // writes through a by-reference slot
    Ref<IUnknown> asUnknown() const;  // error 13 when not an object
    template <class I>
    Ref<I> asObject() const {  // Nothing gives an empty Ref; a missing interface gives 13
        auto u = asUnknown();
        if (!u) return {};
        auto r = query<I>(u);
        if (!r) throw vbError(vberr::TypeMismatch);
        return r;
    }
    // The interface I of an object argument that may be left out: empty when
    // no object is held (Nothing or any other kind), 13 when the object lacks I.
    template <class I>
    Ref<I> optionalObject() const {
        return holdsObject() ? asObject<I>() : Ref<I>{};
    }
    // The interface I when the value holds an object that answers it, else
    // empty; never raises (the caller then goes by name).
    template <class I>
    Ref<I> queryObject() const {
        return holdsObject() ? query<I>(deref().asUnknown()) : Ref<I>{};
    }
    // The interface I of an object that must be there: 91 for Nothing, with
    // `what` after its text and `source`; 13 for any other kind or a missing I.
    template <class I>
    Ref<I> requiredObject(const std::string& what = {}, std::string source = {}) const {
        auto r = asObject<I>();
        if (!r) throw vbError(vberr::ObjectVariableNotSet, what, std::move(source));
        return r;
    }

    // The value itself (a by-reference slot followed to its target).
    const Variant& deref() const noexcept;
    Variant& deref() noexcept;
    // Assign through a by-reference slot (or to this value when not a slot).
    void assign(Variant v);

    // Same kind and same value (not VB comparison; see vb.h for that).
    bool identical(const Variant& o) const;
    bool operator==(const Variant& o) const { return identical(o); }

    // Debug rendering, e.g. `Long(5)`, `String("x")`.
    std::string debugString() const;

private:
    struct ObjectSlot {
        Ref<IUnknown> p;
    };
    struct ArrayBox {
        std::unique_ptr<SafeArray> a;
    };
    // The stored kind; those from String on own what they hold.
    enum class Tag : uint8_t { Empty, Null, Boolean, Integer, Long, Double, Currency, Date, Error, ByRef, String, Object, Array };

    bool owns() const noexcept { return tag_ >= Tag::String; }
    // A value that owns nothing, kept as its bytes.
    template <class T>
    void put(Tag t, T v) noexcept {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kBits);
        std::memcpy(buf_, &v, sizeof v);
        tag_ = t;
    }
    template <class T>
    T bits() const noexcept {
        T v;
        std::memcpy(&v, buf_, sizeof v);
        return v;
    }
    // A value that owns what it holds, made in place.
    template <class T, class... A>
    void make(Tag t, A&&... a) {
        std::construct_at(reinterpret_cast<T*>(buf_), std::forward<A>(a)...);
        tag_ = t;
    }
    template <class T>
    T& owned() noexcept {
        return *std::launder(reinterpret_cast<T*>(buf_));
    }
    template <class T>
    const T& owned() const noexcept {
        return *std::launder(reinterpret_cast<const T*>(buf_));
    }
    // The target of this value, which must hold a value of kind `t` (else 13).
    const Variant& holding(Tag t) const;
    Variant& holding(Tag t);
    void copyBits(const Variant& o) noexcept {
        if (o.tag_ > Tag::Null) std::memcpy(buf_, o.buf_, kBits);  // Empty and Null hold no bytes
        tag_ = o.tag_;
    }
    void copyOwned(const Variant& o);
    // `o` keeps its kind, holding what a move leaves.
    void moveOwned(Variant&& o) noexcept {
        if (o.tag_ == Tag::String) make<std::string>(Tag::String, std::move(o.owned<std::string>()));
        else if (o.tag_ == Tag::Object) make<ObjectSlot>(Tag::Object, std::move(o.owned<ObjectSlot>()));
        else make<ArrayBox>(Tag::Array, std::move(o.owned<ArrayBox>()));
    }
    // Leaves Empty; texts and objects are let go here, an array out of line.
    void destroyOwned() noexcept {
        if (tag_ == Tag::String) std::destroy_at(&owned<std::string>());
        else if (tag_ == Tag::Object) std::destroy_at(&owned<ObjectSlot>());
        else destroyArray();
        tag_ = Tag::Empty;
    }
    void destroyArray() noexcept;

    static constexpr size_t kBits = 8;  // the widest value that owns nothing
    static constexpr size_t kSize = std::max({sizeof(std::string), sizeof(ObjectSlot), sizeof(ArrayBox), kBits});
    alignas(std::max({alignof(std::string), alignof(ObjectSlot), alignof(ArrayBox), alignof(double)}))
        unsigned char buf_[kSize];
    Tag tag_ = Tag::Empty;
};

// The two accessors every value test goes through, inline: a by-reference
// slot is followed to its target, and the kind is read off the stored index.
inline const Variant& Variant::deref() const noexcept {
    const Variant* p = this;
    while (p->tag_ == Tag::ByRef) p = p->bits<Variant*>();
    return *p;
}

inline Variant& Variant::deref() noexcept {
    Variant* p = this;
    while (p->tag_ == Tag::ByRef) p = p->bits<Variant*>();
    return *p;
}

inline VarType Variant::type() const noexcept {
    // In the order of the tags; a by-reference slot is never a target.
    constexpr VarType kinds[] = {VarType::Empty, VarType::Null,     VarType::Boolean, VarType::Integer,
                                 VarType::Long,  VarType::Double,   VarType::Currency, VarType::Date,
                                 VarType::Error, VarType::Empty,    VarType::String,  VarType::Object,
                                 VarType::Array};
    static_assert(std::size(kinds) == static_cast<size_t>(Tag::Array) + 1);
    return kinds[static_cast<size_t>(deref().tag_)];
}

}  // namespace orv

// Arrays are held by value, so every user of Variant sees SafeArray whole.
#include "safe_array.h"  // IWYU pragma: export
