// The printer-settings object ORVClientApp.clsImpostazioniStampa: the printer
// of a report key, its set-up window, and a readable text for a network
// printer name. A key's printer is the one last chosen for it in its set-up
// window, kept per user (section "Stampanti" under "ORV Software\ORVClientApp",
// one value per key), while the machine still has that printer; otherwise the
// machine's default printer. The machine's printers are the setting
// ORV_STAMPANTI, names separated by ";", the first the default; unset, the
// machine has one printer, "Stampante predefinita"; set and empty, none. On a
// machine without printers the answer is "" and the printer-available flag
// the caller hands by reference turns False. A status bar given with the
// key shows the printer's text in its fourth panel, when it has one.
// The set-up window (FinestraImpostazioni) takes the object's name and key
// (NomeOggetto, ChiaveOggetto); its Show opens the printer dialog of the
// answer source on the key's printer and keeps the printer chosen there for
// the key; a cancelled dialog keeps the old one, a printer the machine lacks
// is refused with error 5. Every set-up call is recorded in the class's call
// list (ChiamateDellaClasse on any instance).
#pragma once

#include <string>
#include <vector>

#include "platform/com/module.h"
#include "suite/interfaces/printer_settings.h"

namespace orv::client::printers {

// Where the printers chosen per key are kept (per-user settings).
inline constexpr const char* kAppKey = "ORV Software\\ORVClientApp";
inline constexpr const char* kSection = "Stampanti";

// The machine's printers, the default first; empty when it has none.
std::vector<std::string> machinePrinters();
// The printer of a key: the one kept for it when the machine has it, else the default; "" without printers.
std::string printerOf(const std::string& key);
// "\\server\name" reads "name su server"; any other name comes back unchanged.
std::string networkText(const std::string& name);

ClassEntry classEntry();

}  // namespace orv::client::printers
