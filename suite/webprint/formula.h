// ORVStampeWeb.clsFormula: one formula of a report, a name and a text value.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace orv {

class clsFormula final : public DispatchObject<clsFormula, IDispatch> {
public:
    static const ClassInfo& classInfo();
    std::string name, value;
};

}  // namespace orv
