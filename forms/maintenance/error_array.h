// The suite's error array as the forms read and write it: two dimensions,
// the item of an entry first (0 number, 1 description, 2 source, 3 field,
// 4 flag, 5 row), the entry second, so that ReDim Preserve can append.
// Anything that is not such an array holds no entries.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"

namespace orv::maintenance {

struct ErrorEntry {
    int32_t number = 0;
    std::string description, source, field;
};

int32_t entryCount(const Variant& list);
ErrorEntry entryAt(const Variant& list, int32_t i);
bool holdsNumber(const Variant& list, int32_t number);
void append(Variant& list, const ErrorEntry& e);
// Drops the entries of one number; a list left without entries becomes Empty.
void dropNumber(Variant& list, int32_t number);
// Every description, each followed by CR LF, in entry order.
std::string joinedDescriptions(const Variant& list);

}  // namespace orv::maintenance
