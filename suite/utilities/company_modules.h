// The application modules active for a company. SY_MODULI_ATTIVI holds one
// row per module (flg_attivo "1": active); a system information built from a
// transaction carries them as a "|"-list, and the module test asks that list.
// A "|"-list of codes passes when any of its codes is active; codes are
// trimmed and compared without regard to case.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace orv::utilities {

// The "|"-list of the codes the company database of `transazione` marks
// active, in code order.
std::string activeModules(Variant& transazione);

// True when any code of the "|"-list `moduli` is among the "|"-list `attivi`.
bool anyActive(std::string_view moduli, std::string_view attivi);

// Fills the system information for a transaction (its active modules); a
// Nothing, Empty or Missing `info` first becomes a new ORVSystem.clsInfoSystem.
void fillInfoSystem(Variant& info, Variant& transazione);

// The module test: the modules the system information carries; without one,
// a system information is built from the company database in force and
// handed back through `info`. A missing SQLite file is not created: 5.
bool moduleActive(const std::string& moduli, Variant& info);

}  // namespace orv::utilities
