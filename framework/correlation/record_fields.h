// A field of a record's current row by name, read and changed as
// Fields(name).Value does (3265 for a name the recordset lacks).
#pragma once

#include <string_view>

#include "platform/ado/recordset.h"

namespace orv::framework {

inline Variant field(ado::Recordset& rs, std::string_view name) { return rs.value(name); }
inline void setField(ado::Recordset& rs, std::string_view name, const Variant& v) { rs.setValue(name, v); }

}  // namespace orv::framework
