#include "suite/utilities/obsolete_code.h"

#include "platform/com/vb.h"

namespace orv::utilities {
int32_t obsoleteCode(const Variant& datObsoleto, const Variant& datRiferimento) {
    if (datObsoleto.isBlankOrEmpty()) return 0;
    const double obsolete = vb::DateValue(datObsoleto.deref()).serial;
    double reference = datRiferimento.isBlankOrEmpty() ? 0.0 : vb::DateValue(datRiferimento.deref()).serial;
    if (reference == 0.0) reference = vb::Today().serial;
    return obsolete <= reference ? 1 : 0;
}

}  // namespace orv::utilities
