// libORVBGGenGiroIva.so: the VAT giro posting job (its frame, end step, job
// correlation and multi-company runner) and the three exports that register them.
#include "batch/end_step.h"
#include "batch/job_frame.h"
#include "batch/vatgiro/giro_job.h"
#include "platform/com/module.h"

namespace {
using namespace orv::batch;
const orv::Module kModule{orv::classEntry<clsElabora<kGenGiroIva>>(), orv::classEntry<clsFineElabora<kGenGiroIva>>(),
                          orv::classEntry<clsCrGenGiroIva>(), orv::classEntry<clsMultiAzi>()};
}  // namespace

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* c, const orv::Guid* i, void** o) {
    return kModule.getClassObject(c, i, o);
}
