// The print/processing form's state manager (i_Stato): initialised at load,
// before the form's wrappers are made, with the form, the toolbar, the
// status-bar wrapper, the run options and the user's rights; handed to every
// wrapper and put in its initial state once they exist; then told what the
// programs the form started did: an operation done, the window enabled again,
// and a close after a print (operation 8, when the manager allows it).
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/class_registry.h"

namespace orv::printjob {

using latebound::asVariant;
using latebound::callWith;
namespace operazione = forms::operazione;

void PrintJobForm::ImpostaStato() {
    Variant form = asVariant(this), bar = asVariant(&control("ActGestione"));
    Variant barraStato = cvstaBarraStato ? asVariant(cvstaBarraStato.get()) : Variant::nothing();
    i_Stato->Init(form, bar, barraStato, opzioni_, AbilitazioniProfiliUtenti);
}

void PrintJobForm::collegaStato() {
    for (const Ref<forms::FieldWrapper>& w : classiVisuali())
        if (w) w->setGestoreStato(i_Stato);
    for (const CampoRegistrato& c : campiRegistrati())
        if (c.wrapper) c.wrapper->setGestoreStato(i_Stato);
    Variant esistente(true);
    i_Stato->StatoIniziale(esistente);
}

void PrintJobForm::StatoChiamanteZoom(int16_t op) {
    Variant done(true);
    i_Stato->OperazioneEseguita(op, done);
}

void PrintJobForm::AbilChiamanteZoom(bool abilita) {
    setEnabled(abilita);
    if (abilita) forms::windowCalls().push_back({hWnd(), "front"});
}

void PrintJobForm::ChiusuraUser(int16_t indElab) {
    if (!i_colGestCollAttive.holdsObject()) return;
    forms::windowCalls().push_back({hWnd(), "front"});
    if (indElab == -1 && i_Stato->OperazioneConsentita(operazione::FineElaborazione)) {
        Variant done(true);
        i_Stato->OperazioneEseguita(operazione::FineElaborazione, done);
    }
    if (i_objVoip.holdsObject()) {
        callWith(i_objVoip, "Chiusura", {});
        i_objVoip = Variant::nothing();
    }
}

}  // namespace orv::printjob
