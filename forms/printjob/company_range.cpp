// The lookups of the company range of a multi-company form (the fields
// txtcod_azienda_da and txtcod_azienda_a): the lookup returns the subject
// code, filters on the company and is limited to the companies of the current
// user and those of no user; a chosen row becomes the field's value, decoded
// at once, the state manager learns of the change, and the focus goes back to
// the field. The user's code reaches the lookup as a value with its quotes
// doubled, so that it cannot change the lookup's condition. A failing handler
// shows the error by its number and returns; the lookup goes on with what was
// set before it.
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/ado/filter_literal.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

namespace {
constexpr const char* kColonnaRitorno = "cod_anagra";
constexpr const char* kColonnaFiltro = "cod_azienda";
constexpr const char* kColonnaUtente = "cod_utente";

// The companies of the user and those of no user, the user's code a quoted value.
std::string filtroUtente(const std::string& utente) { return "=" + ado::filterLiteral(utente) + " Or cod_utente Is Null"; }
}  // namespace


// Runs one step of a lookup handler; an error is shown by its number through the message display.
template <class Step>
void PrintJobForm::lookupStep(Step&& step) {
    try {
        step();
    } catch (const ComError& e) {
        Variant n(e.number());
        callWith(service("ORVMsgMTS_clsMsgMTS"), "VisualizzaMessaggio", {byRef(n)});
    }
}

void PrintJobForm::collegaRicercaAzienda(const Ref<forms::FieldWrapper>& w) {
    using forms::WrapperEvent;
    forms::FieldWrapper* campo = w.get();
    auto sink = make<HandlerSink>();
    sink->on(w->numbers(WrapperEvent::EventoLookUpInizializza).own, "EventoLookUpInizializza",
             [this](std::span<Variant> a) { EventoLookUpInizializzaAzienda(a[0]); });
    sink->on(w->numbers(WrapperEvent::EventoLookUpImpostaFiltro).own, "EventoLookUpImpostaFiltro",
             [this, campo](std::span<Variant> a) { EventoLookUpImpostaFiltroAzienda(*campo, a[0]); });
    sink->on(w->numbers(WrapperEvent::EventoLookUpFine).own, "EventoLookUpFine",
             [this, campo](std::span<Variant> a) { EventoLookUpFineAzienda(*campo, a[0], CInt(a[1])); });
    w->events().connect(query<IUnknown>(sink));
}

void PrintJobForm::EventoLookUpInizializzaAzienda(Variant& lookUp) {
    lookupStep([&] {
        callWith(lookUp, "ClearColonneRitorno", {});
        callWith(lookUp, "ImpostaColRitorno", {Variant(kColonnaRitorno)});
        callWith(lookUp, "ClearColonneFiltro", {});
        callWith(lookUp, "ImpostaColFiltro", {Variant(kColonnaFiltro)});
        callWith(lookUp, "ImpostaFiltroObbligatorio", {Variant(kColonnaUtente)});
    });
}

void PrintJobForm::EventoLookUpImpostaFiltroAzienda(forms::FieldWrapper& w, Variant& lookUp) {
    lookupStep([&] {
        callWith(lookUp, "ClearValoriColonneFiltro", {});
        callWith(lookUp, "ImpostaValoreColFiltro", {Variant(kColonnaRitorno), w.Valore()});
        const std::string utente = vb::textOf(optional(service("ORVSystem_clsInfoSystem"), "CodUtente", Variant("")));
        callWith(lookUp, "ImpostaValoreColFiltro", {Variant(kColonnaUtente), Variant(filtroUtente(utente))});
    });
}

void PrintJobForm::EventoLookUpFineAzienda(forms::FieldWrapper& w, Variant& lookUp, int16_t risultato) {
    if (risultato != 1) return;
    lookupStep([&] {
        std::vector<Variant> colonna{Variant(kColonnaRitorno)};
        w.setValore(getProperty(lookUp, "ValoreColSel", colonna));
        w.AzioniSuControlloModificato(false, true);
        // An entry shown without changes now has one, through a field.
        if (i_Stato->Stato() == forms::stato::Esistente) {
            Variant done(true);
            i_Stato->OperazioneEseguita(forms::operazione::Griglia, done);
            i_Stato->OperazioneEseguita(forms::operazione::Campo, done);
        }
        if (w.control().available()) setFocus(w.control());
    });
}

}  // namespace orv::printjob
