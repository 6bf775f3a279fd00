// The saved-settings writer of the background-run utilities: one XML
// document per print/processing entry (and user query, or test case) with the
// values of the form's field wrappers (CLASSI_VISUALI: one element per
// wrapper, named after it, with "Tipo" and "Valore") and the contents of its
// parameter grid, selection grid, selection list and detail grids (CONTROLLI),
// at the place saved_settings_location.h gives. The root names the user who
// wrote it ("Utente"). The file is written whole or not at all: a temporary
// file in the same folder replaces the old one once it is complete.
#pragma once

#include <span>

#include "platform/com/variant.h"

namespace orv::background {

// The ten arguments: sub-item, query code, test case, elaboration system,
// wrapper array, parameter grid, selection grid, selection list, detail-grid
// array, system information.
void writeSavedSettings(std::span<Variant> args);

}  // namespace orv::background
