#include "platform/ado/filter_literal.h"

#include "platform/com/vb.h"

namespace orv::ado {

std::string filterLiteral(std::string_view text) { return "'" + vb::Replace(text, "'", "''") + "'"; }

}  // namespace orv::ado
