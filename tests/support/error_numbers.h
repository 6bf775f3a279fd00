// The entry numbers the tests expect in error lists: the rights the suite
// refuses (none at all, no read, no insert), the warning of a site's delete
// that a prospect is linked to it, and the number the tests give the
// validation rules they plant.
#pragma once

#include <cstdint>

namespace orv::test {

inline constexpr int32_t kNoRight = static_cast<int32_t>(0x80041DB4);
inline constexpr int32_t kNoRead = static_cast<int32_t>(0x80041DB9);
inline constexpr int32_t kNoInsert = static_cast<int32_t>(0x80041DB7);
inline constexpr int32_t kLinkedProspect = static_cast<int32_t>(0x8004256C);
inline constexpr int32_t kRule = static_cast<int32_t>(0x8004A001);

}  // namespace orv::test
