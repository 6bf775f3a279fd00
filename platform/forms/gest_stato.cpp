/*
 * Decides from two constant tables whether a form operation may run and which record state follows
 * once it has run. OperazioneConsentita answers the first question; OperazioneEseguita is told
 * afterwards what was done, looks up the next state and hands it to change(). Setting Stato and
 * calling StatoIniziale end in change() too, so a new state and its event are handled in one
 * place. The class tables offer the same methods and flags by name to late-bound callers.
 */
#include "platform/forms/gest_stato.h"

#include "platform/com/vb.h"

namespace orv::forms {

using namespace orv::vb;

namespace {

using VT = orv::VarType;
// Stands for every record state in the from field of a Transition. It must stay different from the
// real states 0, 1, 2 and 4.
constexpr int16_t kAny = -1;

// What an operation that was carried out does to the state. Field and grid
// edits count only outside a load (InCaricamento); operations without a row
// (3 a called program returned, 7 print, 8 end of a child processing) change nothing.
struct Transition {
    int16_t op, from, to;
    bool modificato;
    bool edit;  // ignored while a record is being loaded
};
// At most one row fits a given operation and state. Edits move 2 to 1 and 4 to 0; the rows that
// lead from 1 or 0 to themselves still set the flag again, for instance after
// setModificato(false). A save ends in 2 and a deletion in 4 from any state. Nuovo has no row
// either, so reporting it leaves the state alone.
constexpr Transition kTransitions[] = {
    {operazione::Griglia, stato::Esistente, stato::EsistenteModificato, true, true},
    {operazione::Griglia, stato::EsistenteModificato, stato::EsistenteModificato, true, true},
    {operazione::Griglia, stato::Nuovo, stato::NuovoModificato, true, true},
    {operazione::Griglia, stato::NuovoModificato, stato::NuovoModificato, true, true},
    {operazione::Campo, stato::Esistente, stato::EsistenteModificato, true, true},
    {operazione::Campo, stato::EsistenteModificato, stato::EsistenteModificato, true, true},
    {operazione::Campo, stato::Nuovo, stato::NuovoModificato, true, true},
    {operazione::Campo, stato::NuovoModificato, stato::NuovoModificato, true, true},
    {operazione::Salva, kAny, stato::Esistente, false, false},    // the record is saved
    {operazione::Cancella, kAny, stato::Nuovo, false, false},     // the record is gone: a new one is shown
};

// Whether an operation may run, from the state, the rights and the flags.
struct Permission {
    int16_t op;
    bool (*allowed)(const clsGestStato&);
};
// Doubles as the list of valid codes: 5 has no row and is refused, so an operation that needs no
// check still needs a row that returns true. Saving asks for Inserimento in states 0 and 4 and for
// Modifica in 1 and 2, and does not look at the pending-changes flag.
constexpr Permission kPermissions[] = {
    {operazione::Nuovo, [](const clsGestStato& s) { return s.right("Inserimento") && s.right("NuovoConsentito"); }},
    {operazione::Salva,
     [](const clsGestStato& s) { return s.right(s.isNew() ? "Inserimento" : "Modifica") && s.right("SalvataggioConsentito"); }},
    {operazione::Griglia, [](const clsGestStato& s) { return s.right(s.isNew() ? "Inserimento" : "Modifica"); }},
    {operazione::Ritorno, [](const clsGestStato&) { return true; }},
    {operazione::Campo, [](const clsGestStato&) { return true; }},
    {operazione::Cancella,
     [](const clsGestStato& s) { return !s.isNew() && s.right("Cancellazione") && s.right("CancellazioneConsentita"); }},
    {operazione::Stampa, [](const clsGestStato& s) { return s.stampaAbilitata; }},
    {operazione::FineElaborazione, [](const clsGestStato&) { return true; }},
};

const Permission& permission(int16_t op) {
    for (const auto& p : kPermissions)
        if (p.op == op) return p;
    // Throwing instead of returning null lets both callers use the row without a test.
    throw vbError(vberr::InvalidCall, "operation code " + std::to_string(op));
}


// Adds the property for one bool member. The member is a template argument, so the two lambdas
// capture nothing. With readable false the property gets a setter but no getter.
template <bool clsGestStato::*flag>
Members<clsGestStato>& flagRow(Members<clsGestStato>& m, const char* name, bool readable) {
    m.let(name, {param("v", VT::Boolean)}, [](clsGestStato& s, CallArgs& a) {
        s.*flag = a[0].asBool();
        return Variant();
    });
    if (readable) m.get(name, {}, VT::Boolean, [](clsGestStato& s, CallArgs&) { return Variant(s.*flag); });
    return m;
}

}  // namespace

const ClassInfo& clsGestStato::eventInfo() {
    static const ClassInfo info =
        Members<clsGestStato>("__clsGestStato", "", Guid{}, guid("{0E6B2D94-51C7-4B8E-A3F0-9D2C7E1B5A41}"))
            .method("AbilitaDisabilitaGestioniCorrelate", {}, VT::Empty, [](clsGestStato&, CallArgs&) { return Variant(); },
                    kAbilitaDisabilitaGestioniCorrelate)
            .build();
    return info;
}

const ClassInfo& clsOpzioniStato::classInfo() {
    static const ClassInfo info = Members<clsOpzioniStato>("clsOpzioniStato", "", Guid{}, Guid{})
                                      .get("blnElaborazioneBase", {}, VT::Boolean,
                                           [](clsOpzioniStato& o, CallArgs&) { return Variant(o.blnElaborazioneBase); })
                                      .let("blnElaborazioneBase", {param("v", VT::Boolean)},
                                           [](clsOpzioniStato& o, CallArgs& a) {
                                               o.blnElaborazioneBase = a[0].asBool();
                                               return Variant();
                                           })
                                      .build();
    return info;
}

const ClassInfo& clsGestStato::classInfo() {
    static const ClassInfo info = [] {
        Members<clsGestStato> m("clsGestStato", "orvstatusmanager.clsGestStato", kClsid, kIid);
        m.get("Abilitazioni", {}, VT::Object, [](clsGestStato& s, CallArgs&) { return s.rights_; });
        m.method("Init",
                 {byRefParam("a_frmForm", VT::Object), byRefParam("a_objToolbar", VT::Object),
                  byRefParam("a_objBarraStato", VT::Object), byRefParam("a_objOpzioni", VT::Object),
                  byRefParam("a_objAbilitazioni", VT::Object)},
                 VT::Empty, [](clsGestStato& s, CallArgs& a) {
                     s.Init(a[0], a[1], a[2], a[3], a[4]);
                     return Variant();
                 });
        flagRow<&clsGestStato::opzioneIniziale>(m, "OpzioneIniziale", false);
        // Two names for one flag: setting either changes what both return, and both suspend the
        // effect of field and grid edits.
        for (const char* name : {"InCaricamento", "AggiornamentoInCorso"}) {
            m.let(name, {param("v", VT::Boolean)}, [](clsGestStato& s, CallArgs& a) { s.setInCaricamento(a[0].asBool()); return Variant(); });
            m.get(name, {}, VT::Boolean, [](clsGestStato& s, CallArgs&) { return Variant(s.InCaricamento()); });
        }
        m.let("Stato", {param("v", VT::Integer)}, [](clsGestStato& s, CallArgs& a) { s.setStato(a[0].asInteger()); return Variant(); });
        m.get("Stato", {}, VT::Integer, [](clsGestStato& s, CallArgs&) { return Variant(s.Stato()); });
        // The same value as Stato, but as a Long and without a setter.
        m.get("StatoCorrente", {}, VT::Long, [](clsGestStato& s, CallArgs&) { return Variant(static_cast<int32_t>(s.Stato())); });
        m.let("Modificato", {param("v", VT::Boolean)}, [](clsGestStato& s, CallArgs& a) { s.setModificato(a[0].asBool()); return Variant(); });
        m.get("Modificato", {}, VT::Boolean, [](clsGestStato& s, CallArgs&) { return Variant(s.Modificato()); });
        flagRow<&clsGestStato::tipoElabV>(m, "TipoElabV", false);
        flagRow<&clsGestStato::tipoElabS>(m, "TipoElabS", false);
        flagRow<&clsGestStato::zoom>(m, "Zoom", true);
        flagRow<&clsGestStato::richiamata>(m, "Richiamata", true);
        flagRow<&clsGestStato::richiamataDaToolbar>(m, "RichiamataDaToolbar", true);
        flagRow<&clsGestStato::richiamataDaGriglia>(m, "RichiamataDaGriglia", true);
        flagRow<&clsGestStato::stampaAbilitata>(m, "StampaAbilitata", true);
        flagRow<&clsGestStato::elaborazioneAbilitata>(m, "ElaborazioneAbilitata", true);
        flagRow<&clsGestStato::stampaConReport>(m, "StampaConReport", true);
        // Hands out the option object the manager creates itself, not the a_objOpzioni that Init
        // received.
        m.get("Opzioni", {}, VT::Object, [](clsGestStato& s, CallArgs&) { return Variant(s.opzioniStato_); });
        flagRow<&clsGestStato::archiviazioneSelezionata>(m, "ArchiviazioneSelezionata", false);
        flagRow<&clsGestStato::archiviazioneAbilitata>(m, "ArchiviazioneAbilitata", false);
        flagRow<&clsGestStato::archiviazioneInGestione>(m, "ArchiviazioneInGestione", false);
        m.method("OperazioneConsentita", {param("a_enOperazione", VT::Long)}, VT::Boolean, [](clsGestStato& s, CallArgs& a) {
            return Variant(s.OperazioneConsentita(static_cast<int16_t>(a[0].asLong())));
        });
        m.method("OperazioneEseguita", {param("a_enOperazione", VT::Long), byRefParam("a_blnValore", VT::Boolean)},
                 VT::Empty, [](clsGestStato& s, CallArgs& a) {
                     s.OperazioneEseguita(static_cast<int16_t>(a[0].asLong()), a[1]);
                     return Variant();
                 });
        m.method("StatoIniziale", {byRefParam("a_blnEsistente", VT::Boolean)}, VT::Empty, [](clsGestStato& s, CallArgs& a) {
            s.StatoIniziale(a[0]);
            return Variant();
        });
        return m.build();
    }();
    return info;
}

clsGestStato::clsGestStato() : events_(&eventInfo()) {}

// Leaves the state and the flag as they are and raises nothing. Before this call the rights are
// Nothing, which right() takes as granted.
void clsGestStato::Init(Variant&, Variant&, Variant&, Variant& options, Variant& rights) {
    options_ = options.deref();
    rights_ = rights.deref();
}

bool clsGestStato::right(const char* name) const {
    // Without a rights object each right counts as granted, so deletion, for example, then depends
    // on isNew() alone.
    if (rights_.isNothing() || rights_.isEmpty()) return true;
    return CBool(getProperty(rights_, name));
}

// The flag is stored before the early return, so it changes even when the state does not: a save
// in state 2 still clears it. The new state is stored before the event is raised, so a handler
// that reads Stato or Modificato sees the new values.
void clsGestStato::change(int16_t to, bool modificato) {
    modificato_ = modificato;
    if (to == stato_) return;
    stato_ = to;
    events_.raise(kAbilitaDisabilitaGestioniCorrelate, {});
}

void clsGestStato::setStato(int16_t s) {
    if (s != stato::NuovoModificato && s != stato::EsistenteModificato && s != stato::Esistente && s != stato::Nuovo)
        throw vbError(vberr::InvalidPropertyValue, "Stato " + std::to_string(s));
    // Passes the current flag on: setting Stato to 1 does not by itself mark the record as
    // modified.
    change(s, modificato_);
}

bool clsGestStato::OperazioneConsentita(int16_t op) const { return permission(op).allowed(*this); }

// In state 2, a first Campo gives state 1, sets the flag and raises the event; a second finds the
// row from 1 to 1 and raises nothing.
void clsGestStato::OperazioneEseguita(int16_t op, Variant&) {
    permission(op);  // refuses a code that is not an operation
    // Recorded before the table is searched, so operations without a row and edits made during a
    // load are kept as well.
    eseguite_.push_back(op);
    for (const Transition& t : kTransitions) {
        if (t.op != op || (t.from != kAny && t.from != stato_)) continue;
        // Only edit rows stop here; a save or a deletion reported during a load still changes the
        // state.
        if (t.edit && inCaricamento_) return;
        change(t.to, t.modificato);
        return;
    }
}

// Clears the pending-changes flag in both cases. A new manager already stands at 4, so a first
// call with False raises no event, while True moves it to 2 and does.
void clsGestStato::StatoIniziale(Variant& existing) { change(CBool(existing) ? stato::Esistente : stato::Nuovo, false); }

}  // namespace orv::forms
