// The entry numbers the tests expect in error lists: the rights the suite
// refuses (no read, no insert), and the number the tests give the validation
// rules they plant.
#pragma once

#include <cstdint>

namespace orv::test {

inline constexpr int32_t kNoRead = static_cast<int32_t>(0x80041DB9);
inline constexpr int32_t kNoInsert = static_cast<int32_t>(0x80041DB7);
inline constexpr int32_t kRule = static_cast<int32_t>(0x8004A001);

}  // namespace orv::test
