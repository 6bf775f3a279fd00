// clsGestStato: the form state manager. It keeps the record state (2 an
// existing record without changes, 1 with changes, 4 a new record without
// changes, 0 with changes), the pending-changes flag, the start mode, the
// rights object and the kind of a print/processing entry, answers whether an
// operation may run and is told which ran.
// Both answers come from the tables in gest_stato.cpp. Every change of the
// state raises AbilitaDisabilitaGestioniCorrelate. It keeps no reference to
// the form, toolbar or status bar that Init hands it (the form holds it).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/events.h"

namespace orv::forms {

namespace stato {
inline constexpr int16_t NuovoModificato = 0, EsistenteModificato = 1, Esistente = 2, Nuovo = 4;
}
namespace operazione {
inline constexpr int16_t Nuovo = 0, Salva = 1, Griglia = 2, Ritorno = 3, Campo = 4, Cancella = 6, Stampa = 7,
                         FineElaborazione = 8;
}

// The option object a state manager hands back (Opzioni): blnElaborazioneBase
// says that a print/processing entry is a processing without a report.
class clsOpzioniStato : public DispatchObject<clsOpzioniStato, IDispatch> {
public:
    static const ClassInfo& classInfo();
    bool blnElaborazioneBase = false;
};

class clsGestStato : public DispatchObject<clsGestStato, IDispatch> {
public:
    static constexpr Guid kClsid = guid("{0E6B2D94-51C7-4B8E-A3F0-9D2C7E1B5A40}");
    static constexpr Guid kIid = guid("{4CCD773A-3092-418F-8402-D417FE3A82B4}");
    static constexpr Guid iid = kIid;  // for query<clsGestStato>
    static constexpr DispId kAbilitaDisabilitaGestioniCorrelate = 1;
    static const ClassInfo& classInfo();
    static const ClassInfo& eventInfo();

    clsGestStato();

    // Keeps the run options and the rights object; the form, toolbar and status bar are not kept.
    void Init(Variant& form, Variant& toolbar, Variant& statusBar, Variant& options, Variant& rights);
    const Variant& Abilitazioni() const noexcept { return rights_; }

    int16_t Stato() const noexcept { return stato_; }
    void setStato(int16_t s);  // 380 for a value that is not a state
    bool Modificato() const noexcept { return modificato_; }
    void setModificato(bool v) { modificato_ = v; }
    bool InCaricamento() const noexcept { return inCaricamento_; }
    void setInCaricamento(bool v) { inCaricamento_ = v; }

    // Error 5 for an operation code that is not one.
    bool OperazioneConsentita(int16_t op) const;
    void OperazioneEseguita(int16_t op, Variant& flag);
    // The operations it was told were done, in order.
    const std::vector<int16_t>& eseguite() const noexcept { return eseguite_; }
    void StatoIniziale(Variant& existing);

    bool isNew() const noexcept { return stato_ == stato::Nuovo || stato_ == stato::NuovoModificato; }
    bool right(const char* name) const;  // a flag of the rights object; True without one

    EventSource& events() noexcept { return events_; }

    // Start mode and flags, kept as given.
    bool zoom = false, richiamata = false, richiamataDaToolbar = false, richiamataDaGriglia = false;
    bool opzioneIniziale = true, tipoElabV = false, tipoElabS = false, stampaAbilitata = false;
    bool archiviazioneSelezionata = false, archiviazioneAbilitata = false, archiviazioneInGestione = false;
    // The kind of a print/processing entry, kept as given: processing enabled,
    // printed with a report; the processing without a report lives in the option object.
    bool elaborazioneAbilitata = true, stampaConReport = false;
    clsOpzioniStato& Opzioni() noexcept { return *opzioniStato_; }
    const clsOpzioniStato& Opzioni() const noexcept { return *opzioniStato_; }

protected:
    void* queryMore(const Guid& i) noexcept override { return i == iid ? static_cast<clsGestStato*>(this) : nullptr; }

private:
    void change(int16_t to, bool modificato);
    int16_t stato_ = stato::Nuovo;
    bool modificato_ = false, inCaricamento_ = false;
    Variant rights_ = Variant::nothing(), options_ = Variant::nothing();
    Ref<clsOpzioniStato> opzioniStato_ = make<clsOpzioniStato>();
    std::vector<int16_t> eseguite_;
    EventSource events_;
};

}  // namespace orv::forms
