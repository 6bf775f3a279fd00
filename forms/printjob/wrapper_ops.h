// The control-wrapper operations that the print/processing template's units
// share: the form's wrapper array (slots from 0, an empty slot skipped), a
// wrapper's class, its value (Valore for text and combo, Value for check),
// the lock Bloccato, and a value set from code followed by the after-change
// actions the kind takes ((True, True) on a text wrapper, (True) otherwise).
#pragma once

#include <string>
#include <vector>

#include "platform/forms/field_wrapper.h"

namespace orv::printjob {

// i_arrClassiVisuali: one wrapper per slot, an empty Ref for an empty slot.
using WrapperSlots = std::vector<Ref<forms::FieldWrapper>>;

// "clsEdit", "clsCheck", "clsCombo" or "clsLabel".
std::string classOf(const forms::FieldWrapper& w);
bool isTextOrCombo(const forms::FieldWrapper& w);

// Valore for a text or combo wrapper, Value for a check wrapper; Empty for a label.
Variant valueOf(forms::FieldWrapper& w);

bool bloccato(forms::FieldWrapper& w);
void setBloccato(forms::FieldWrapper& w, bool v);

// Which member a value goes to and which after-change actions follow.
enum class ValueMember { Valore, Value };
// Sets the value (a check's Value from a number or from "1"/"0") and runs
// AzioniSuControlloModificato (True, True) when `textActions`, else (True).
void setAndAct(forms::FieldWrapper& w, ValueMember member, const Variant& v, bool textActions);

// The first non-empty slot whose wrapper's Name equals `name`, or nullptr.
forms::FieldWrapper* findWrapper(const WrapperSlots& slots, std::string_view name);

}  // namespace orv::printjob
