// Group processing, tab look-ups and the telephone call of a print/processing
// window. A window that drives a group processing keeps one group row
// (clsRigaElabGruppi) per member entry; a launch gathers the member bags of
// the ticked rows, in ascending order key, into the entry "objParmGruppo"
// (entry type 10) of its object-parameter bag, all or nothing. Tabs are
// found by their exact caption. The telephone call hands the value of the
// field that SY_VOIP names for the sub-item to ORVUrVoip.clsUrVoip with the
// window disabled; a call that fails gives the window back enabled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/printjob/combos.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/forms/form.h"
#include "platform/forms/tab_control.h"

namespace orv::printjob {

inline constexpr const char* kGruppo = "objParmGruppo";
inline constexpr int32_t kTipoGruppo = 10;
inline constexpr const char* kSqlVoip = "SELECT * FROM SY_VOIP WHERE cod_subvoce = ?";

// i_arrRigheElabGruppi: the group rows, i_intNumRigheElabGruppi of them.
using RigheElabGruppi = std::vector<Variant>;

// Creates a row with `creaRiga`, sets it up (number, check box, button, text
// box, form, Libraries, macro descriptor) and hands the controls back as the
// set-up left them; error 6 past 32,767 rows.
void AggiungiRigaElabGruppi(RigheElabGruppi& righe, const std::function<Variant()>& creaRiga, int32_t numero,
                            Variant& check, Variant& button, Variant& text, const Variant& form,
                            const Variant& libraries, const Variant& vbaGest);
// Sorts the rows by order key and adds the group of the ticked rows' bags to `objectParam`.
bool CreaParametriGruppo(RigheElabGruppi& righe, Variant& objectParam);

int16_t IndiceTab(const forms::TabControl& tabs, const std::string& caption);
bool TrovaTab(const forms::TabControl& tabs, const std::string& caption, int16_t& index, bool& visible);
bool TabVisibile(const forms::TabControl& tabs, const std::string& caption);

// What the telephone call reads: the SY_VOIP rows of the sub-item, the registered wrappers and their keys.
struct VoipContext {
    MenuQuery query;
    std::string codSubvoce;
    const WrapperSlots* wrappers = nullptr;
    const std::vector<std::string>* chiavi = nullptr;  // i_arrNomiClassiVisuali
    Variant libraries;
};
// Starts the call; the component is kept in `voip` until the next call replaces it.
void AvviaVoip(forms::Form& form, VoipContext& c, Variant& voip);

}  // namespace orv::printjob
