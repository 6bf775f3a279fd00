// The Italian text of a syntax error the XML parser reports: one row per
// kind of error, with the names the parser gives filled in; a kind without a
// row of its own is named by the parser's number.
#pragma once

#include <libxml/xmlerror.h>

#include <string>

namespace orv::xml::detail {

std::string parseReason(const xmlError& e);

}  // namespace orv::xml::detail
