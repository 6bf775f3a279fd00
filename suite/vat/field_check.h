// ValidaCampo of the VAT-code validator ORVVAIva.clsVcIva: one field's value
// judged before it reaches the record. A value that cannot stand in its column
// is refused by a raised error (a text longer than the column, a number or
// date that is not one, a percentage outside -100..100, a number with more
// integer digits than the column holds); a value that breaks a rule of
// SY_REGOLE_VALIDAZIONE on that column, tried on a copy of the record's current
// row with the value in place, gives a finding (number and text) that the
// form asks the user about. The result is the value fit for the column.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace orv::vat {

inline constexpr int32_t kMsgNonNumerico = static_cast<int32_t>(0x8004FA04);
inline constexpr int32_t kMsgFuoriIntervallo = static_cast<int32_t>(0x8004FA05);
inline constexpr int32_t kMsgDataNonValida = static_cast<int32_t>(0x8004FA06);

// The fifteen arguments as the form passes them (table, column, value, findings by reference, …).
Variant ValidaCampo(CallArgs& a);
std::vector<ParamInfo> validaCampoParams();

}  // namespace orv::vat
