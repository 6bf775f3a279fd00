// The system information of a session that orvhost opens, as the suite's
// login gives it: the user, company and modules of the environment
// (ORV_UTENTE, ORV_AZIENDA, ORV_MODULI_ATTIVI, ...); without ORV_AZIENDA the
// one company the user may work on (SY_UTEAZI), none when the user has no
// company or several to choose from; without ORV_MODULI_ATTIVI the modules of
// that company (SY_MODULAZI), so that every module test of the session reads
// the company's own modules.
#pragma once

#include "platform/com/variant.h"

namespace orv::host {

// A new ORVSystem.clsInfoSystem for the session, read through `transazione`.
Variant sessionInfo(Variant& transazione);

}  // namespace orv::host
