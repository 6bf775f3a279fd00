// The action words the table-object tests save with: the write alone, the
// write with the re-read of the rows, the checks without the write.
#pragma once

#include <cstdint>

namespace orv::test {

inline constexpr int32_t kWrite = 0x800, kRequery = 0x1000, kCheckOnly = 12286;

}  // namespace orv::test
