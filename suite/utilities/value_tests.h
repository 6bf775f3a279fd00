// The absence rule of the utilities' object arguments: Missing, Empty, Null or
// Nothing. (A blank value, the callers' emptiness test, is Variant::isBlankOrEmpty.)
#pragma once

#include "platform/com/variant.h"

namespace orv::utilities {

inline bool isAbsent(const Variant& v) { return v.isBlank() || v.isNothing(); }

}  // namespace orv::utilities
