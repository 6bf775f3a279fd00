// The saved job settings of a print/processing entry: one XML file per entry
// and user query (or per test case) in a folder per company, written by the
// background-run utilities (ORVUtilitaBKG.clsUtilitaBKG) from what the form
// hands them, read and deleted here. The reading puts the saved values on the
// field wrappers that are visible, enabled and not locked (two passes, so
// that a value that a later field's after-change actions overwrote comes
// back), and the saved rows into the parameter grid, selection grid,
// selection list and detail grids. Reading and writing run only while the
// user's switch "salva_impostazioni_stampe_elab" is "1".
// A file that is too large, does not parse (no DTD or external entity is ever
// read), names another user or would lie outside its folder is not applied:
// the form stays as it was and the outcome says why.
#pragma once

#include <string>

#include "forms/printjob/wrapper_ops.h"
#include "platform/com/safe_array.h"
#include "platform/forms/form.h"

namespace orv::printjob {

inline constexpr const char* kOpzioneSalvaImpostazioni = "salva_impostazioni_stampe_elab";

// What places the file: the elaboration-system object (PathExport,
// PathExportLIC), the system information (the company sub-folder, the user)
// and the entry.
struct SavedSettingsEntry {
    Variant elabSystem, infoSystem = Variant::nothing();
    std::string subVoce;
    int32_t codQuery = 0;
    std::string nomeTestCase;
};

// Why a file that is there was refused: the message the form shows, by its number in the
// message catalogue, and the detail that follows its text (the file, and what is wrong with it).
namespace impostazioni {
inline constexpr int32_t NonLeggibili = static_cast<int32_t>(0x80042A01);
inline constexpr int32_t TroppoGrandi = static_cast<int32_t>(0x80042A02);
inline constexpr int32_t Danneggiate = static_cast<int32_t>(0x80042A03);
inline constexpr int32_t AltroUtente = static_cast<int32_t>(0x80042A04);
}  // namespace impostazioni

struct LoadOutcome {
    bool applied = false;  // a file was found and applied
    int32_t problema = 0;  // the refusal's message; 0 when nothing was refused
    std::string dettaglio;
};

LoadOutcome Load_Xml_Default_Stampe_Elab(bool switchOn, const SavedSettingsEntry& entry, const WrapperSlots& wrappers,
                                         forms::Form& form);
// Hands the background-run utilities the ten arguments of the writing; their errors reach the caller.
void Save_Xml_Default_Stampe_Elab(bool switchOn, const SavedSettingsEntry& entry, const WrapperSlots& wrappers,
                                  forms::Form& form);
// Removes the file where the reading finds it, and one of the same name
// directly in the base folder; every failure is skipped.
void Delete_Xml_Default_Stampe_Elab(const SavedSettingsEntry& entry);

// Grows an array of object references by one slot at the top (0 to 1 when it had no dimensions).
void EstendiArray(SafeArray& a);

}  // namespace orv::printjob
