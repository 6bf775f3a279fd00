// Reading the suite's error and warning lists in tests: the entries lie along
// the second dimension, the attributes (0 number, 1 text, 2 source, 3 field,
// 4 and 5 the append call's last two) along the first.
#pragma once

#include <cstdint>

#include "platform/com/safe_array.h"

namespace orv::test {

inline int32_t entryCount(const Variant& list) {
    const Variant& l = list.deref();
    if (!l.isArray() || !l.asArray().allocated() || l.asArray().dims() < 2) return 0;
    return l.asArray().ubound(2) - l.asArray().lbound(2) + 1;
}

inline Variant entryValue(const Variant& list, int32_t attribute, int32_t i) {
    const SafeArray& a = list.deref().asArray();
    return a.at(a.lbound(1) + attribute, a.lbound(2) + i);
}

}  // namespace orv::test
