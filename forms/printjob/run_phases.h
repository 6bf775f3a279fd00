// The phases around a launch of a print/processing window: the ten print
// tools switched off for the launch and given back their states afterwards;
// phase 0 (in "print at once" mode the printer chosen for the entry becomes
// the run's; the run takes the application parameters' two print settings,
// the first 0 for a background run; the printing utilities prepare printer
// and tray); the batch
// action word and the export parameters from the background-run utilities
// (the form computes no bit itself); phase 2 after a run in the window (a
// preview through the printing utilities, any other output through the
// background-run utilities); and the close query, which refuses to close
// while a launch runs. The phases trap every error of their own and answer
// False; the tools and the close query trap nothing.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/forms/toolbar.h"

namespace orv::printjob {

inline constexpr std::array<const char*, 10> kStrumentiStampa{
    "mnuStampa",       "mnuEseguiStampa", "mnuAnteprimaStampa", "mnuSalvaStampa",    "mnuQueryEsporta",
    "mnuInviaReport",  "mnuInviaFax",     "mnuModoEsecuzione",  "mnuOutputMultipli", "mnuArchivia"};
inline constexpr int32_t kElabStampa = 0x20;
inline constexpr int32_t kMsgLancioInCorso = static_cast<int32_t>(0x80041D69);
inline constexpr int32_t kModoAnteprima = 0, kModoEseguiStampa = 3;

// The enabled states that DisabilitaStrumentiStampa remembered; all False until then.
using StatiStrumenti = std::array<bool, kStrumentiStampa.size()>;

void DisabilitaStrumentiStampa(forms::Toolbar& toolbar, StatiStrumenti& stati);
void RiabilitaStrumentiStampa(forms::Toolbar& toolbar, const StatiStrumenti& stati);

// What the phases take from the form.
struct PhaseContext {
    Variant libraries;               // the session's Libraries
    Variant transazione, infoSystem;  // the form's own references, handed by reference and kept as they come back
    std::string stampanteScelta;     // i_strStampanteScelta
};

bool EseguiFase0(PhaseContext& c, Variant& opzioni);
bool RecuperaElabActionBKG(const std::string& indTipoElab, const std::string& nomeReport, bool bkg, Variant& azione);
bool CaricaParametriEsporta(PhaseContext& c, const std::string& nomeReport, const std::string& orderBy, Variant& opzioni,
                            Variant& errori);

// What the preview of phase 2 hands the printing utilities besides the run options.
struct PreviewContext {
    std::string tipoChiamante, nomeReport, desProgramma, elabGUID, indTipoElab, nomeStampante;
    int16_t numeroCopie = 1, numeroCopieDefault = 1;
    int32_t* chiaveAnteprima = nullptr;  // i_intChiaveAnteprima, raised by one before each tracked preview
    Variant form = Variant::nothing();   // the form, which the preview reports to when it closes
    Variant anteprime = Variant::nothing();  // i_colAnteprime
};

bool EseguiStampaReport(PhaseContext& c, PreviewContext& p, Variant& opzioni, Variant& parametri, Variant& errori);
bool EseguiFase2(PhaseContext& c, PreviewContext& p, Variant& opzioni, Variant& parametri, Variant& errori,
                 int32_t azione);

// The close query's inputs, in the order they are tested.
struct CloseQuery {
    bool closeGuard = false;    // the system information's close-guard flag
    bool formEnabled = true;
    bool lancioInCorso = false;
    bool chiamataDaElabGruppi = false, elabGruppiFormInvisibile = false;
    Variant rigaGruppo = Variant::nothing();  // the caller's group row
    bool vbaEnabled = false;
    Variant vba = Variant::nothing();  // the macro object
    std::function<void(int32_t)> messaggio;
};
void Form_QueryUnload(const CloseQuery& q, int16_t& Cancel, int16_t& UnloadMode);

}  // namespace orv::printjob
