// The form's calls into the template's run-time units: each step hands its
// unit what it takes from the form. The steps whose unit is not wired in yet
// (combos, saved settings, control snapshot, company list,
// group processing) do the least a launch needs.
#include "forms/maintenance/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "forms/printjob/toolbar_state.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/toolbar.h"

namespace orv::printjob {

using maintenance::byRef;
using maintenance::callWith;
using maintenance::isObject;
using maintenance::text;

namespace {
// The session's services, as the phases take them.
PhaseContext phases(const PrintJobForm& f, const std::string& stampante) {
    return PhaseContext{f.Libraries(), f.service("ORVTransazione_clsTransazione"), f.service("ORVSystem_clsInfoSystem"),
                        stampante};
}
}  // namespace

bool PrintJobForm::EseguiFase0() {
    PhaseContext c = phases(*this, stampanteScelta_);
    return printjob::EseguiFase0(c, opzioni_);
}

bool PrintJobForm::RecuperaElabActionBKG(const std::string& indTipoElab, const std::string& nomeReport, bool bkg,
                                          Variant& azione) {
    return printjob::RecuperaElabActionBKG(indTipoElab, nomeReport, bkg, azione);
}

bool PrintJobForm::CaricaParametriEsporta(const std::string& orderBy, Variant& opzioni, Variant& errori) {
    PhaseContext c = phases(*this, stampanteScelta_);
    return printjob::CaricaParametriEsporta(c, NomeReport(), orderBy, opzioni, errori);
}

bool PrintJobForm::EseguiFase2(Variant& opzioni, Variant& parametri, Variant& errori, int32_t azione) {
    PhaseContext c = phases(*this, stampanteScelta_);
    PreviewContext p{TipoChiamante, NomeReport(), DesProgramma(), ElabGUID(), IndTipoElab(), text(opt("NomeStampante")),
                     static_cast<int16_t>(vb::CInt(opt("NumeroCopie"))), NumeroCopieDefault, &chiaveAnteprima_,
                     maintenance::asVariant(this), i_colAnteprime};
    return printjob::EseguiFase2(c, p, opzioni, parametri, errori, azione);
}

void PrintJobForm::DisabilitaStrumentiStampa() {
    printjob::DisabilitaStrumentiStampa(control<forms::Toolbar>("ActGestione"), statiStrumenti_);
}
void PrintJobForm::RiabilitaStrumentiStampa() {
    printjob::RiabilitaStrumentiStampa(control<forms::Toolbar>("ActGestione"), statiStrumenti_);
}

bool PrintJobForm::CreaParametriGruppo(Variant&) { return true; }
void PrintJobForm::Save_Xml_Default_Stampe_Elab() {}
void PrintJobForm::Load_Xml_Default_Stampe_Elab() {}
void PrintJobForm::SalvaStatoControlli() {}
void PrintJobForm::ImpostaDefaultUtente(bool) {}
void PrintJobForm::CaricaComboToolbar() {}
void PrintJobForm::AggiornaIndiceComboToolbar() {}
void PrintJobForm::AbilitaToolbar() {
    ToolbarInputs in;
    in.reportEntry = StampaAbilitata;
    in.groupDriver = ElabGruppi();
    in.groupMember = ChiamataDaElabGruppi();
    in.background = BKG();
    in.multiCompany = MultiAzi();
    in.multipleOutput = vb::CBool(opt("OutputMultipli"));
    in.unattended = vb::CLng(opt("ModalitaEsecuzioneForm")) == mef::Background;
    in.processingRight = isObject(AbilitazioniProfiliUtenti) &&
                         vb::CBool(maintenance::optional(AbilitazioniProfiliUtenti, "ElaborazioneConsentita", Variant(false)));
    in.baseProcessing = ElaborazioneBase;
    in.outputChoice = DefaultOutputMultipli != 0;
    in.archiving = ArchiviazioneGestitaEAbilitata();
    printjob::AbilitaToolbar(control<forms::Toolbar>("ActGestione"), in);
}
// Without a company list the current company is the only one, and it is eligible.
bool PrintJobForm::TornaAziendeSelezionate(Variant&) { return !MultiAzi(); }

}  // namespace orv::printjob
