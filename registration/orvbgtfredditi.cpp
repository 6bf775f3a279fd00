// libORVBGTfRedditi.so: the income-data transfer job (its frame, end step and
// job correlation and multi-company object) and the three exports that register them.
#include "batch/end_step.h"
#include "batch/incometransfer/tf_job.h"
#include "batch/job_frame.h"
#include "platform/com/module.h"

namespace {
using namespace orv::batch;
const orv::Module kModule{orv::classEntry<clsElabora<kTfRedditi>>(), orv::classEntry<clsFineElabora<kTfRedditi>>(),
                          orv::classEntry<clsCrTfRedditi>(), orv::classEntry<clsMultiAziRedditi>()};
}  // namespace

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* c, const orv::Guid* i, void** o) {
    return kModule.getClassObject(c, i, o);
}
