// libORVURUtilitaAzi.so: the company-utilities window's entry class and the
// three exports that register it.
#include "forms/utilities/utilities_form.h"
#include "platform/com/module.h"

namespace {
const orv::Module kModule{orv::classEntry<orv::companyutilities::clsUrUtilitaAzi>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
