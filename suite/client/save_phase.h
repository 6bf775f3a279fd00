// The client framework's second save phase checks that the record the
// business save handed back was written: a recordset of the result array
// that still holds pending rows (new, changed or deleted) was not, as when a
// macro turned the save into checks only. Each such recordset leaves one
// error entry, so that the form keeps the record and reports no save.
#pragma once

#include <cstdint>

#include "platform/com/variant.h"

namespace orv::client {

inline constexpr int32_t kRecordNonScritto = static_cast<int32_t>(0x80042001);

void verificaScrittura(const Variant& recordsets, Variant& errori);

}  // namespace orv::client
