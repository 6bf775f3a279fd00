// Variant to parameter forms.
#include "suite/db/binding.h"

#include "suite/db/value_codec.h"

namespace orv::db {

// Picks a parameter's form from the type of the dereferenced Variant. Empty, Null and omitted
// values return the default BoundValue, whose kind is Null. Boolean, Integer and Long break out of
// the switch to share the text step at the end; the other bindable types return from their own
// case.
BoundValue bindValue(const Variant& raw, int marker, bool textForms) {
    const Variant& v = raw.deref();
    BoundValue b;
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            return b;
        case VarType::Boolean:
            b.kind = BindKind::Integer;
            b.integer = v.asBool() ? 1 : 0;
            break;
        case VarType::Integer:
            b.kind = BindKind::Integer;
            b.integer = v.asInteger();
            break;
        case VarType::Long:
            b.kind = BindKind::Integer;
            b.integer = v.asLong();
            break;
        case VarType::Double:
            b.kind = BindKind::Double;
            b.real = v.asDouble();
            if (textForms) b.text = doubleText(b.real);
            return b;
        case VarType::Currency: {
            Currency c = v.asCurrency();
            if (textForms) b.text = currencyText(c);
            // Currency counts ten-thousandths: scaled 30000 is 3 and binds as Integer, 125000 is
            // 12.5 and binds as Double.
            if (c.scaled % 10000 == 0) {
                b.kind = BindKind::Integer;
                b.integer = c.scaled / 10000;
            } else {
                b.kind = BindKind::Double;
                b.real = c.toDouble();
            }
            return b;
        }
        case VarType::Date:
            b.kind = BindKind::Text;
            b.text = dateText(v.asDate());
            return b;
        case VarType::String:
            b.kind = BindKind::Text;
            // Points into the Variant's own string, so that Variant must outlive the BoundValue
            // unchanged.
            b.ref = &v.asString();
            return b;
        case VarType::Error:
            if (v.isMissing()) return b;  // an omitted value binds as Null
            [[fallthrough]];
        default:
            throw vbError(vberr::TypeMismatch, "parameter " + std::to_string(marker) + " is of type " + v.typeName() +
                                                   ", which cannot be bound to a statement");
    }
    // Only the integer kinds get here, so True gives "1".
    if (textForms) b.text = std::to_string(b.integer);
    return b;
}

}  // namespace orv::db
