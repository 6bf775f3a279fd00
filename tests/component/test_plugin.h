// ORVTest.clsPlugIn: a plug-in of the correlations' plug-in manager for the
// tests. Every hook writes its name into the bag's entry "PlugInChiamate"
// ("|"-separated, in call order); the before-save hook adds a warning, the
// before-delete hook an error, and the after-new hook writes "dal plug-in"
// into the first field of recordset 0's current row, each through the
// caller's by-reference arguments.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::test {

class clsPlugIn : public DispatchObject<clsPlugIn, IDispatch> {
public:
    static constexpr Guid kClsid = guid("{2F6C8B14-7E3A-4D59-A1C0-9B5E3D7F2A86}");
    static constexpr Guid kIid = guid("{63D1A9E7-4B2C-4F85-8E06-C7A4B1D95E30}");
    static constexpr int32_t kWarning = 7001;
    static constexpr int32_t kErrore = 7002;
    static const ClassInfo& classInfo();
};

}  // namespace orv::test
