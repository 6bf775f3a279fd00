#include "data_type.h"

#include <cmath>

#include "ado_error.h"
#include "platform/com/vb.h"

namespace orv::ado {

bool isTextType(DataType t) {
    switch (t) {
    case DataType::BSTR: case DataType::Char: case DataType::WChar: case DataType::VarChar:
    case DataType::LongVarChar: case DataType::VarWChar: case DataType::LongVarWChar: case DataType::GUID:
        return true;
    default: return false;
    }
}

bool isKnownType(int32_t t) {
    switch (static_cast<DataType>(t)) {
    case DataType::Empty: case DataType::SmallInt: case DataType::Integer: case DataType::Single:
    case DataType::Double: case DataType::Currency: case DataType::Date: case DataType::BSTR:
    case DataType::Boolean: case DataType::Variant: case DataType::Decimal: case DataType::TinyInt:
    case DataType::UnsignedTinyInt: case DataType::BigInt: case DataType::GUID: case DataType::Binary:
    case DataType::Char: case DataType::WChar: case DataType::Numeric: case DataType::DBDate:
    case DataType::DBTime: case DataType::DBTimeStamp: case DataType::VarChar: case DataType::LongVarChar:
    case DataType::VarWChar: case DataType::LongVarWChar: case DataType::VarBinary:
    case DataType::LongVarBinary:
        return true;
    }
    return false;
}

namespace {
// A field's value is a stored value: a text becomes a number in the fixed form
// ("22.5"), and a number becomes text the same way.
Variant convert(const Variant& v, DataType t) {
    const vb::FixedForm fixed;
    switch (t) {
    case DataType::SmallInt:
    case DataType::TinyInt:
    case DataType::UnsignedTinyInt: return Variant(vb::CInt(v));
    case DataType::Integer: return Variant(vb::CLng(v));
    case DataType::Single:
    case DataType::Double: return Variant(vb::CDbl(v));
    case DataType::Currency: return Variant(vb::CCur(v));
    case DataType::Date:
    case DataType::DBDate:
    case DataType::DBTime:
    case DataType::DBTimeStamp: return Variant(vb::CDate(v));
    case DataType::Boolean: return Variant(vb::CBool(v));
    case DataType::BigInt: {
        double d = vb::CDbl(v);
        if (std::nearbyint(d) != d || std::fabs(d) > 2147483647.0) return Variant(d);
        return Variant(static_cast<int32_t>(d));
    }
    case DataType::Decimal:
    case DataType::Numeric:
        // Exact kinds stay as they are; text becomes a number.
        switch (v.type()) {
        case VarType::Integer: case VarType::Long: case VarType::Double: case VarType::Currency: return v.deref();
        default: return Variant(vb::CDbl(v));
        }
    case DataType::Variant:
    case DataType::Empty:
    case DataType::Binary:
    case DataType::VarBinary:
    case DataType::LongVarBinary: return v.deref();
    default:  // the character types: a text stays as it is (one copy, where CStr would make two)
        if (v.isString()) return v.deref();
        return Variant(vb::CStr(v));
    }
}

int asciiCaseCompare(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool plainNumber(VarType k, double& out, const Variant& v) {
    switch (k) {
    case VarType::Integer: out = v.asInteger(); return true;
    case VarType::Long: out = v.asLong(); return true;
    case VarType::Double: out = v.asDouble(); return true;
    case VarType::Currency: out = v.asCurrency().toDouble(); return true;
    case VarType::Date: out = v.asDate().serial; return true;
    case VarType::Boolean: out = v.asBool() ? -1 : 0; return true;
    default: return false;
    }
}
}  // namespace

Variant coerce(const Variant& v, DataType t) {
    const Variant& x = v.deref();
    if (x.isNull()) return Variant(Null{});
    if (x.isObject() || x.isArray()) {
        if (t == DataType::Variant) return x;
        throw adoError(err::ConversionFailed, "a " + x.typeName() + " cannot be stored in this field",
                       "ADODB.Field");
    }
    try {
        return convert(x, t);
    } catch (const ComError& e) {
        throw adoError(err::ConversionFailed, e.description(), "ADODB.Field");
    }
}

int compareValues(const Variant& a, const Variant& b) {
    const Variant& x = a.deref();
    const Variant& y = b.deref();
    VarType kx = x.type(), ky = y.type();
    bool nx = kx == VarType::Null || kx == VarType::Empty;
    bool ny = ky == VarType::Null || ky == VarType::Empty;
    if (nx || ny) return nx == ny ? 0 : (nx ? -1 : 1);
    if (kx == VarType::String && ky == VarType::String) return asciiCaseCompare(x.asString(), y.asString());
    double dx = 0, dy = 0;
    if (plainNumber(kx, dx, x) && plainNumber(ky, dy, y)) return dx < dy ? -1 : (dx > dy ? 1 : 0);
    try {
        return vb::compare(x, y, true);
    } catch (const ComError&) {
        return kx < ky ? -1 : (kx > ky ? 1 : 0);  // objects and arrays: by kind, never equal to a value
    }
}

int compareValues(const Cell& a, const Cell& b) {
    if (a.kind() != Cell::Kind::Boxed && b.kind() != Cell::Kind::Boxed) {
        bool na = a.isNullish(), nb = b.isNullish();
        if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
        if (a.isText() && b.isText()) return asciiCaseCompare(a.text(), b.text());
        double x = 0, y = 0;
        if (a.number(x) && b.number(y)) return x < y ? -1 : (x > y ? 1 : 0);
    }
    return compareValues(a.value(), b.value());
}

int compareValues(const Cell& a, const Variant& b) {
    const Variant& y = b.deref();
    if (a.kind() != Cell::Kind::Boxed) {
        VarType ky = y.type();
        bool na = a.isNullish(), ny = ky == VarType::Null || ky == VarType::Empty;
        if (na || ny) return na == ny ? 0 : (na ? -1 : 1);
        if (a.isText() && ky == VarType::String) return asciiCaseCompare(a.text(), y.asString());
        double dx = 0, dy = 0;
        if (a.number(dx) && plainNumber(ky, dy, y)) return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
    return compareValues(a.value(), y);
}

}  // namespace orv::ado
