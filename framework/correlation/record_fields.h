// A field of a record's current row by name, read and changed as
// Fields(name).Value does (3265 for a name the recordset lacks); a field
// copied from another row keeps it unset when nothing had set it.
#pragma once

#include <span>
#include <string_view>

#include "platform/ado/recordset.h"

namespace orv::framework {

inline Variant field(ado::Recordset& rs, std::string_view name) { return rs.value(name); }
inline void setField(ado::Recordset& rs, std::string_view name, const Variant& v) { rs.setValue(name, v); }
// The field `from` of `source`'s current row into the field `to` of this row, cell to cell.
inline void copyField(ado::Recordset& rs, std::string_view to, ado::Recordset& source, std::string_view from) {
    const int t = rs.fieldIndex(to), f = source.fieldIndex(from);
    if (t < 0 || f < 0) return setField(rs, to, field(source, from));  // raises 3265 for the missing name
    rs.copyValues(source, std::span<const int>(&f, 1), std::span<const int>(&t, 1));
}

}  // namespace orv::framework
