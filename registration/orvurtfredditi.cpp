// libORVURTfRedditi.so: the income-data transfer window's entry class and the
// three exports that register it.
#include "forms/incometransfer/tf_form.h"
#include "platform/com/module.h"

namespace {
const orv::Module kModule{orv::classEntry<orv::incometransfer::clsUrTfRedditi>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
