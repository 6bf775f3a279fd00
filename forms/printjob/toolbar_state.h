// The enabled and visible state of the thirteen run tools of the band
// "tlbStandard", from what the menu entry is and how the run is set up.
// AbilitaToolbar keeps nothing: each call reads every input afresh (the
// caller gathers them into ToolbarInputs) and sets both states of every tool
// of the table, top to bottom, enabled before visible. A tool missing from
// the band raises error 5 there; the tools before it keep their new states.
#pragma once

#include <span>

#include "platform/forms/toolbar.h"

namespace orv::printjob {

inline constexpr const char* kBandStandard = "tlbStandard";
// The grid menu: the current grid's row, export and layout commands.
inline constexpr const char* kBandGriglia = "mnbGriglia";

struct ToolbarInputs {
    bool reportEntry = false;      // StampaAbilitata: the entry has a report name
    bool groupDriver = false;      // ElabGruppi
    bool groupMember = false;      // ChiamataDaElabGruppi
    bool background = false;       // BKG
    bool multiCompany = false;     // MultiAzi
    bool multipleOutput = false;   // the run options' multiple-output flag
    bool unattended = false;       // ModalitaEsecuzioneForm = 2
    bool printerAvailable = true;  // i_blnStampanteDisponibile
    bool sendTextEmpty = true;     // the system information's send text is empty
    bool faxAllowed = false;       // FlgAbilFax of the elaboration system
    bool processingRight = false;  // ElaborazioneConsentita
    bool baseProcessing = false;   // blnElaborazioneBase of the state manager's options
    bool outputChoice = false;     // DefaultOutputMultipli <> 0
    bool archiving = false;        // ArchiviazioneGestitaEAbilitata
};

// One row of the table: the tool and its two conditions.
struct ToolRule {
    const char* tool;
    bool (*enabled)(const ToolbarInputs&);
    bool (*visible)(const ToolbarInputs&);
    bool keptInUnattendedRun;  // both states stay as they were while the run is unattended
};

// The rows in the order they are applied.
std::span<const ToolRule> toolRules();

void AbilitaToolbar(forms::Toolbar& toolbar, const ToolbarInputs& in);

}  // namespace orv::printjob
