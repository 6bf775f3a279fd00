/*
 * Gives the form one way to handle edit, check, combo and label wrappers: the wrapper's kind
 * decides which value is read, while writing a value also runs the wrapper's change actions.
 * Nothing is kept between calls.
 */
#include "forms/printjob/wrapper_ops.h"

#include "platform/com/vb.h"

namespace orv::printjob {

using forms::FieldWrapper;
using forms::WrapperKind;

std::string classOf(const FieldWrapper& w) {
    switch (w.kind()) {
    case WrapperKind::Edit: return "clsEdit";
    case WrapperKind::Check: return "clsCheck";
    case WrapperKind::Combo: return "clsCombo";
    case WrapperKind::Label: return "clsLabel";
    }
    return {};
}

bool isTextOrCombo(const FieldWrapper& w) { return w.kind() == WrapperKind::Edit || w.kind() == WrapperKind::Combo; }

Variant valueOf(FieldWrapper& w) {
    if (isTextOrCombo(w)) return w.Valore();
    if (w.kind() == WrapperKind::Check) return Variant(w.Value());
    // A label has no value to read and gives an Empty variant.
    return {};
}

bool bloccato(FieldWrapper& w) {
    Variant v = w.setting("Bloccato");
    // Empty and Null count as unlocked and are tested first, since CBool raises an error on Null.
    return !v.isEmpty() && !v.isNull() && vb::CBool(v);
}

void setBloccato(FieldWrapper& w, bool v) { letProperty(Variant(Ref<FieldWrapper>(&w)), "Bloccato", Variant(v)); }

void setAndAct(FieldWrapper& w, ValueMember member, const Variant& v, bool textActions) {
    if (member == ValueMember::Valore) {
        w.setValore(v);
    } else if (v.deref().type() == VarType::String) {
        // Text goes in unconverted; other types pass through CInt, which can raise an error.
        w.ValoreTesto(v.deref().asString());
    } else {
        w.setValue(vb::CInt(v));
    }
    // A combo or check wrapper's one-argument form validates nothing.
    w.AzioniSuControlloModificato(true, textActions);
}

FieldWrapper* findWrapper(const WrapperSlots& slots, std::string_view name) {
    // Slots may be null; the slot keeps ownership of the wrapper returned.
    for (const auto& w : slots)
        if (w && w->Name() == name) return w.get();
    return nullptr;
}

}  // namespace orv::printjob
