// Exports of libORVTestComponent.so.
#include "platform/com/module.h"
#include "tests/component/echo.h"
#include "tests/component/test_plugin.h"

namespace {
const orv::Module kModule{orv::classEntry<orv::test::clsEcho>(), orv::classEntry<orv::test::clsRotto>(),
                          orv::classEntry<orv::test::clsPlugIn>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
