// The plain form of the template steps whose own units (run phases, toolbar
// state, saved settings, company list, group processing) are still to come:
// each does the least a launch needs. A unit that defines one of them takes
// its definition out of this file.
#include "forms/maintenance/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using maintenance::byRef;
using maintenance::callWith;
using maintenance::isObject;

namespace {
// The batch action word of a run: validation, run, print of a report, end step
// (the client framework queues a background run with this word).
constexpr int32_t kValida = 0x2, kElabora = 0x10, kStampa = 0x20, kFine = 0x40;
}  // namespace

bool PrintJobForm::EseguiFase0() {
    try {
        Variant printer(CreateObject("ORVClient.clsUtilitaStampe"));
        callWith(printer, "Inizializza", {byRef(libraries_)});
        return vb::CBool(callWith(printer, "PreparaStampa", {byRef(opzioni_)}));
    } catch (const ComError&) {
        return false;
    }
}

bool PrintJobForm::RecuperaElabActionBKG(const std::string& /*indTipoElab*/, const std::string& nomeReport, bool /*bkg*/,
                                          Variant& azione) {
    int32_t a = kValida | kElabora | kFine;
    if (!vb::Trim(nomeReport).empty()) a |= kStampa;
    azione.deref().assign(Variant(a));
    return true;
}

bool PrintJobForm::CaricaParametriEsporta(const std::string&, Variant&, Variant&) { return true; }
// The job frame printed the report itself: nothing is left for phase 2.
bool PrintJobForm::EseguiFase2(Variant&, Variant&, Variant&, int32_t) { return true; }
bool PrintJobForm::CreaParametriGruppo(Variant&) { return true; }
void PrintJobForm::DisabilitaStrumentiStampa() {}
void PrintJobForm::RiabilitaStrumentiStampa() {}
void PrintJobForm::Save_Xml_Default_Stampe_Elab() {}
void PrintJobForm::Load_Xml_Default_Stampe_Elab() {}
void PrintJobForm::SalvaStatoControlli() {}
void PrintJobForm::ImpostaDefaultUtente(bool) {}
void PrintJobForm::CaricaComboToolbar() {}
void PrintJobForm::AggiornaIndiceComboToolbar() {}
void PrintJobForm::AbilitaToolbar() {}
// Without a company list the current company is the only one, and it is eligible.
bool PrintJobForm::TornaAziendeSelezionate(Variant&) { return !MultiAzi(); }

}  // namespace orv::printjob
