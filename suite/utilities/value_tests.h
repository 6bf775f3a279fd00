// The two emptiness rules the utilities share: a value is blank when it is
// Missing, Empty, Null or the empty text (the emptiness tests of the callers),
// and an object argument is absent when it is Missing, Empty, Null or Nothing.
#pragma once

#include "platform/com/variant.h"

namespace orv::utilities {

inline bool isBlank(const Variant& v) {
    const Variant& d = v.deref();
    return d.isMissing() || d.isEmpty() || d.isNull() || (d.isString() && d.asString().empty());
}

inline bool isAbsent(const Variant& v) {
    const Variant& d = v.deref();
    return d.isMissing() || d.isEmpty() || d.isNull() || d.isNothing();
}

}  // namespace orv::utilities
