// The printer-settings object as the forms create it: by its ProgID, every
// call late-bound (the printer of a report key and its set-up window).
#pragma once

namespace orv::client::printers {

inline constexpr const char* kProgId = "ORVClientApp.clsImpostazioniStampa";

}  // namespace orv::client::printers
