// The stand-ins behind the VAT-code form's field rules, one list for the
// suite's module: code decoding, indicator lists and free-indicator
// definitions, the domains' parameter service and the field lookup.
#pragma once

#include <vector>

#include "platform/com/module.h"

namespace orv::vat {

std::vector<ClassEntry> fieldServiceEntries();

}  // namespace orv::vat
