#include "variant.h"

#include <utility>
#include <cmath>
#include <cstdio>

#include "dispatch.h"
#include "safe_array.h"

namespace orv {

Currency Currency::fromDouble(double d) {
    double scaled = std::nearbyint(d * 10000.0);  // round half to even, as VB's CCur
    if (!std::isfinite(scaled) || scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0)
        throw vbError(vberr::Overflow);
    return Currency{static_cast<int64_t>(scaled)};
}

Variant::Variant(SafeArray a) { make<ArrayBox>(Tag::Array, ArrayBox{std::make_unique<SafeArray>(std::move(a))}); }

// An array is copied whole (arrays are values); an object shares its reference.
void Variant::copyOwned(const Variant& o) {
    switch (o.tag_) {
    case Tag::String: make<std::string>(Tag::String, o.owned<std::string>()); return;
    case Tag::Object: make<ObjectSlot>(Tag::Object, ObjectSlot{o.owned<ObjectSlot>().p}); return;
    case Tag::Array: {
        const ArrayBox& box = o.owned<ArrayBox>();
        make<ArrayBox>(Tag::Array,
                       ArrayBox{box.a ? std::make_unique<SafeArray>(*box.a) : std::make_unique<SafeArray>()});
        return;
    }
    default: copyBits(o); return;
    }
}

void Variant::destroyArray() noexcept { std::destroy_at(&owned<ArrayBox>()); }

Variant& Variant::operator=(const Variant& o) {
    if (this != &o) {
        Variant copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Variant Variant::byRef(Variant& target) noexcept {
    Variant v;
    v.put(Tag::ByRef, &target.deref());  // a slot always names a value, never another slot
    return v;
}

void Variant::assign(Variant v) {
    Variant& target = deref();
    if (v.isByRef()) {
        Variant value(v.deref());
        target = std::move(value);
    } else {
        target = std::move(v);
    }
}

int Variant::vbVarType() const noexcept {
    if (isArray()) {
        const auto& box = deref().owned<ArrayBox>();
        VarType el = box.a ? box.a->elementType() : VarType::Variant;
        return static_cast<int>(VarType::Array) + static_cast<int>(el);
    }
    return static_cast<int>(type());
}

const char* varTypeName(VarType t) {
    switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Object: return "Object";
    case VarType::Error: return "Error";
    case VarType::Boolean: return "Boolean";
    case VarType::Variant: return "Variant";
    case VarType::Unknown: return "Unknown";
    case VarType::Decimal: return "Decimal";
    case VarType::Byte: return "Byte";
    case VarType::Array: return "Array";
    }
    return "Unknown";
}

std::string Variant::typeName() const {
    VarType t = type();
    if (t == VarType::Array) return std::string(varTypeName(asArray().elementType())) + "()";
    if (t == VarType::Object) {
        auto u = asUnknown();
        if (!u) return "Nothing";
        auto d = query<IDispatch>(u);
        if (!d) return "Unknown";
        const ClassInfo* ci = d->typeInfo();
        return ci && !ci->className().empty() ? ci->className() : "Object";
    }
    return varTypeName(t);
}

bool Variant::isMissing() const noexcept {
    const Variant& d = deref();
    return d.tag_ == Tag::Error && d.bits<ErrorValue>().scode == kParamNotFound;
}

bool Variant::isNothing() const noexcept {
    const Variant& d = deref();
    return d.tag_ == Tag::Object && !d.owned<ObjectSlot>().p;
}

const Variant& Variant::holding(Tag t) const {
    const Variant& d = deref();
    if (d.tag_ != t) throw vbError(vberr::TypeMismatch);
    return d;
}

Variant& Variant::holding(Tag t) { return const_cast<Variant&>(std::as_const(*this).holding(t)); }

bool Variant::asBool() const { return holding(Tag::Boolean).bits<bool>(); }
int16_t Variant::asInteger() const { return holding(Tag::Integer).bits<int16_t>(); }
int32_t Variant::asLong() const { return holding(Tag::Long).bits<int32_t>(); }
double Variant::asDouble() const { return holding(Tag::Double).bits<double>(); }
Currency Variant::asCurrency() const { return holding(Tag::Currency).bits<Currency>(); }
Date Variant::asDate() const { return holding(Tag::Date).bits<Date>(); }
const std::string& Variant::asString() const { return holding(Tag::String).owned<std::string>(); }
ErrorValue Variant::asError() const { return holding(Tag::Error).bits<ErrorValue>(); }

const SafeArray& Variant::asArray() const {
    static const SafeArray empty;
    const ArrayBox& box = holding(Tag::Array).owned<ArrayBox>();
    return box.a ? *box.a : empty;
}

SafeArray& Variant::asArray() {
    ArrayBox& box = holding(Tag::Array).owned<ArrayBox>();
    if (!box.a) box.a = std::make_unique<SafeArray>();
    return *box.a;
}

Ref<IUnknown> Variant::asUnknown() const { return holding(Tag::Object).owned<ObjectSlot>().p; }

bool Variant::identical(const Variant& o) const {
    const Variant& a = deref();
    const Variant& b = o.deref();
    if (a.tag_ != b.tag_) return false;
    switch (a.tag_) {
    case Tag::Empty: case Tag::Null: return true;
    case Tag::Boolean: return a.bits<bool>() == b.bits<bool>();
    case Tag::Integer: return a.bits<int16_t>() == b.bits<int16_t>();
    case Tag::Long: return a.bits<int32_t>() == b.bits<int32_t>();
    case Tag::Double: return a.bits<double>() == b.bits<double>();
    case Tag::Currency: return a.bits<Currency>() == b.bits<Currency>();
    case Tag::Date: return a.bits<Date>() == b.bits<Date>();
    case Tag::Error: return a.bits<ErrorValue>() == b.bits<ErrorValue>();
    case Tag::ByRef: return false;  // never a target
    case Tag::String: return a.owned<std::string>() == b.owned<std::string>();
    case Tag::Object: return identity(a.owned<ObjectSlot>().p.get()) == identity(b.owned<ObjectSlot>().p.get());
    case Tag::Array: return a.asArray() == b.asArray();
    }
    return false;
}

std::string Variant::debugString() const {
    const Variant& s = deref();
    std::string prefix = isByRef() ? "ByRef " : "";
    char buf[64];
    switch (type()) {
    case VarType::Empty: return prefix + "Empty";
    case VarType::Null: return prefix + "Null";
    case VarType::Boolean: return prefix + (s.bits<bool>() ? "Boolean(True)" : "Boolean(False)");
    case VarType::Integer: return prefix + "Integer(" + std::to_string(s.bits<int16_t>()) + ")";
    case VarType::Long: return prefix + "Long(" + std::to_string(s.bits<int32_t>()) + ")";
    case VarType::Double:
        std::snprintf(buf, sizeof buf, "%.17g", s.bits<double>());
        return prefix + "Double(" + buf + ")";
    case VarType::Currency:
        std::snprintf(buf, sizeof buf, "%.4f", s.bits<Currency>().toDouble());
        return prefix + "Currency(" + buf + ")";
    case VarType::Date:
        std::snprintf(buf, sizeof buf, "%.10g", s.bits<Date>().serial);
        return prefix + "Date(" + buf + ")";
    case VarType::String: return prefix + "String(\"" + s.owned<std::string>() + "\")";
    case VarType::Object: return prefix + (isNothing() ? "Nothing" : "Object(" + typeName() + ")");
    case VarType::Error:
        return prefix + (isMissing() ? "Missing" : "Error(" + hexNumber(s.bits<ErrorValue>().scode) + ")");
    case VarType::Array: {
        const SafeArray& a = asArray();
        std::string out = prefix + typeName() + "{";
        for (size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + a.data()[i].debugString();
        return out + "}";
    }
    default: return prefix + "?";
    }
}

}  // namespace orv
