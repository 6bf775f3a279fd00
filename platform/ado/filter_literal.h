// Literals of filter criteria: a text stands in single quotes with its own
// quotes doubled, so that no value can end the literal and change the criterion.
#pragma once

#include <string>
#include <string_view>

namespace orv::ado {

std::string filterLiteral(std::string_view text);

}  // namespace orv::ado
