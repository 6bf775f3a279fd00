// libORVURGenGiroIva.so: the VAT giro posting form's entry class and the three exports that register it.
#include "forms/vatgiro/giro_form.h"
#include "platform/com/module.h"

namespace {
const orv::Module kModule{orv::classEntry<orv::vatgiro::clsUrGenGiroIva>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* c, const orv::Guid* i, void** o) {
    return kModule.getClassObject(c, i, o);
}
