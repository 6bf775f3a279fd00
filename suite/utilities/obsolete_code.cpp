#include "suite/utilities/obsolete_code.h"

#include "platform/com/vb.h"

namespace orv::utilities {
namespace {

bool empty(const Variant& v) {
    const Variant& d = v.deref();
    return d.isMissing() || d.isEmpty() || d.isNull() || (d.isString() && d.asString().empty());
}

}  // namespace

int32_t obsoleteCode(const Variant& datObsoleto, const Variant& datRiferimento) {
    if (empty(datObsoleto)) return 0;
    const double obsolete = vb::DateValue(datObsoleto.deref()).serial;
    double reference = empty(datRiferimento) ? 0.0 : vb::DateValue(datRiferimento.deref()).serial;
    if (reference == 0.0) reference = vb::Today().serial;
    return obsolete <= reference ? 1 : 0;
}

}  // namespace orv::utilities
