// The component category "record rights": every correlation registers it,
// the default value of its category key naming the function codes its rights
// are merged over ("CAGSSEDI|CAGSSEDI_PV"), as its descriptor lists them. A
// host that sets up a user finds there what each record kind needs without
// loading a library; the first code of the list is the record kind's own.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/guid.h"

namespace orv::framework {

inline constexpr Guid kRecordRightsCategory = guid("{8D67F2DB-CDCB-45A8-84F1-6094F3D219B5}");

// The record kind's own function code: the first of the list ("" for none).
inline std::string ownFunction(std::string_view functions) {
    return std::string(functions.substr(0, functions.find('|')));
}

}  // namespace orv::framework
