// Exports of libORVURIva.so: the VAT-code maintenance's entry class and its macro binding.
#include "forms/vatcodes/macro_binding.h"
#include "forms/vatcodes/vat_form.h"
#include "platform/com/module.h"

namespace {
const orv::Module kModule{orv::classEntry<orv::vatcodes::clsURIva>(), orv::classEntry<orv::vatcodes::clsVBIva>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
