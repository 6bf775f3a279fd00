// The obsolete-code check the table objects ask before they accept a code:
// a code whose obsolescence date falls on or before the reference day
// (today when the reference is 0) answers 1, any other 0. Dates are compared
// by day; an empty obsolescence date is never obsolete.
#pragma once

#include <cstdint>

#include "platform/com/variant.h"

namespace orv::utilities {

int32_t obsoleteCode(const Variant& datObsoleto, const Variant& datRiferimento);

}  // namespace orv::utilities
