#include "variant.h"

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

Variant::Variant(SafeArray a) : v_(ArrayBox{std::make_unique<SafeArray>(std::move(a))}) {}

// A copy is made in place by the kind's index: values are copied as they are,
// an array is copied whole (arrays are values), an object shares its reference.
Variant::Variant(const Variant& o) {
    const Storage& s = o.v_;
    static_assert(std::variant_size_v<Storage> == 13, "every kind has its case below");
    static_assert(std::is_same_v<std::variant_alternative_t<9, Storage>, ObjectSlot> &&
                  std::is_same_v<std::variant_alternative_t<11, Storage>, ArrayBox>);
    switch (s.index()) {
    case 0: return;
    case 1: v_.emplace<1>(); return;
    case 2: v_.emplace<2>(*std::get_if<2>(&s)); return;
    case 3: v_.emplace<3>(*std::get_if<3>(&s)); return;
    case 4: v_.emplace<4>(*std::get_if<4>(&s)); return;
    case 5: v_.emplace<5>(*std::get_if<5>(&s)); return;
    case 6: v_.emplace<6>(*std::get_if<6>(&s)); return;
    case 7: v_.emplace<7>(*std::get_if<7>(&s)); return;
    case 8: v_.emplace<8>(*std::get_if<8>(&s)); return;
    case 9: v_.emplace<9>(ObjectSlot{std::get_if<9>(&s)->p}); return;
    case 10: v_.emplace<10>(*std::get_if<10>(&s)); return;
    case 11: {
        const ArrayBox& box = *std::get_if<11>(&s);
        v_.emplace<11>(ArrayBox{box.a ? std::make_unique<SafeArray>(*box.a) : std::make_unique<SafeArray>()});
        return;
    }
    case 12: v_.emplace<12>(*std::get_if<12>(&s)); return;
    default: return;  // valueless: stays Empty
    }
}

Variant& Variant::operator=(const Variant& o) {
    if (this != &o) {
        Variant copy(o);
        v_ = std::move(copy.v_);
    }
    return *this;
}

Variant::~Variant() = default;

Variant Variant::byRef(Variant& target) noexcept {
    Variant v;
    v.v_ = &target.deref();  // a slot always names a value, never another slot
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
        const auto& box = std::get<ArrayBox>(deref().v_);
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
    auto* e = std::get_if<ErrorValue>(&deref().v_);
    return e && e->scode == kParamNotFound;
}

bool Variant::isNothing() const noexcept {
    auto* o = std::get_if<ObjectSlot>(&deref().v_);
    return o && !o->p;
}

namespace {
template <class T, class S>
const T& getOr13(const S& storage) {
    if (auto* p = std::get_if<T>(&storage)) return *p;
    throw vbError(vberr::TypeMismatch);
}
}  // namespace

bool Variant::asBool() const { return getOr13<bool>(deref().v_); }
int16_t Variant::asInteger() const { return getOr13<int16_t>(deref().v_); }
int32_t Variant::asLong() const { return getOr13<int32_t>(deref().v_); }
double Variant::asDouble() const { return getOr13<double>(deref().v_); }
Currency Variant::asCurrency() const { return getOr13<Currency>(deref().v_); }
Date Variant::asDate() const { return getOr13<Date>(deref().v_); }
const std::string& Variant::asString() const { return getOr13<std::string>(deref().v_); }
ErrorValue Variant::asError() const { return getOr13<ErrorValue>(deref().v_); }

const SafeArray& Variant::asArray() const {
    const auto& box = getOr13<ArrayBox>(deref().v_);
    static const SafeArray empty;
    return box.a ? *box.a : empty;
}

SafeArray& Variant::asArray() {
    auto* box = std::get_if<ArrayBox>(&deref().v_);
    if (!box) throw vbError(vberr::TypeMismatch);
    if (!box->a) box->a = std::make_unique<SafeArray>();
    return *box->a;
}

Ref<IUnknown> Variant::asUnknown() const { return getOr13<ObjectSlot>(deref().v_).p; }

bool Variant::identical(const Variant& o) const {
    const Storage& a = deref().v_;
    const Storage& b = o.deref().v_;
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<ArrayBox>(a)) return asArray() == o.asArray();
    if (auto* x = std::get_if<ObjectSlot>(&a)) return identity(x->p.get()) == identity(std::get<ObjectSlot>(b).p.get());
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, ArrayBox> || std::is_same_v<T, ObjectSlot>) return false;
            else return x == std::get<T>(b);
        },
        a);
}

std::string Variant::debugString() const {
    const Storage& s = deref().v_;
    std::string prefix = isByRef() ? "ByRef " : "";
    char buf[64];
    switch (type()) {
    case VarType::Empty: return prefix + "Empty";
    case VarType::Null: return prefix + "Null";
    case VarType::Boolean: return prefix + (std::get<bool>(s) ? "Boolean(True)" : "Boolean(False)");
    case VarType::Integer: return prefix + "Integer(" + std::to_string(std::get<int16_t>(s)) + ")";
    case VarType::Long: return prefix + "Long(" + std::to_string(std::get<int32_t>(s)) + ")";
    case VarType::Double:
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(s));
        return prefix + "Double(" + buf + ")";
    case VarType::Currency:
        std::snprintf(buf, sizeof buf, "%.4f", std::get<Currency>(s).toDouble());
        return prefix + "Currency(" + buf + ")";
    case VarType::Date:
        std::snprintf(buf, sizeof buf, "%.10g", std::get<Date>(s).serial);
        return prefix + "Date(" + buf + ")";
    case VarType::String: return prefix + "String(\"" + std::get<std::string>(s) + "\")";
    case VarType::Object: return prefix + (isNothing() ? "Nothing" : "Object(" + typeName() + ")");
    case VarType::Error:
        return prefix + (isMissing() ? "Missing" : "Error(" + hexNumber(std::get<ErrorValue>(s).scode) + ")");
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
