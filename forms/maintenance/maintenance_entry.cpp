/*
 * Opens, recalls and closes one maintenance form for callers that reach it by late binding. A
 * start creates the form, takes the user's rights into it, connects the macro binding and raises a
 * start event that may cancel or swap the form; it then loads the form, synchronises it with a key
 * or a new record, and shows it. The entry holds the form and the macro objects between calls, so
 * the order of these steps matters: rights are read back from the form, and the macro checks read
 * fields set just before. Refusals and failed starts leave as ComError. The member table at the
 * end maps positional arguments to these methods.
 */
#include "forms/maintenance/maintenance_entry.h"

#include <algorithm>

#include "forms/maintenance/error_array.h"
#include "forms/common/late_binding.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::vb;

namespace {

using VT = orv::VarType;

// The message text is best effort: without libraries or without the message service it stays
// empty, and the error is still thrown with its number. The number sits in a local variant because
// the service takes it by reference.
[[noreturn]] void refuse(int32_t numero, const Variant& libraries) {
    std::string testo;
    if (libraries.holdsObject()) {
        Variant svc = callWith(libraries, "Item", {Variant("ORVMsgAppMTS_clsMsgAppMTS")});
        if (svc.holdsObject()) {
            Variant n(numero);
            std::vector<Variant> args{byRef(n), Variant(""), Variant(""), Variant(""), Variant("")};
            testo = CStr(call(svc, "TestoMessaggio", args));
        }
    }
    throw ComError(numero, testo, "");
}

// A missing recordset or a field the recordset lacks gives an empty string instead of an error, so
// optional columns of a menu row need no test at the call.
std::string column(const Ref<ado::Recordset>& rs, const char* name) {
    return rs && rs->fieldIndex(name) >= 0 ? vb::textOf(rs->Fields(Variant(name)).Value()) : std::string();
}

}  // namespace

// Without a libraries object the result is Nothing, so callers can test holdsObject instead of
// guarding the lookup itself.
Variant MaintenanceEntry::member(const Variant& libraries, std::string_view key) const {
    if (!libraries.holdsObject()) return Variant::nothing();
    return callWith(libraries, "Item", {Variant(std::string(key))});
}

// The utility gets the sub-item by reference and may rewrite it. The new value is copied back only
// after the check passes, and the starts then use it for the rights and for loading the form, so
// this has to run before both.
void MaintenanceEntry::checkSubVoce(const Variant& libraries, std::string& subVoce) {
    Variant util = member(libraries, "ORVUtilitaMTS_clsUtilitaMTS");
    Variant sub(subVoce), info = member(libraries, "ORVSystem_clsInfoSystem"), tr = member(libraries, "ORVTransazione_clsTransazione");
    std::vector<Variant> args{byRef(sub), Variant(std::string(form->descriptor().component)), info, byRef(tr)};
    if (!CBool(call(util, "ControllaCoerenzaSubVoceUser", args))) refuse(entryerr::SubVoceEstranea, libraries);
    subVoce = CStr(sub);
}

// The rights object is stored on the form, not in the entry. Every call of right reads it from
// there, so this must come first, and with the sub-item already checked where the start checks it.
void MaintenanceEntry::takeRights(const Variant& libraries, const std::string& subVoce) {
    Variant profiles(CreateObject("ORVProfiliUtenti.clsProfiliUtenti"));
    Variant tr = member(libraries, "ORVTransazione_clsTransazione"), info = member(libraries, "ORVSystem_clsInfoSystem");
    std::vector<Variant> args{byRef(tr), byRef(info), Variant(subVoce)};
    form->setAbilitazioniProfiliUtenti(call(profiles, "AbilitazioniUtente", args));
}

bool MaintenanceEntry::right(const char* name) const { return CBool(getProperty(form->AbilitazioniProfiliUtenti(), name)); }

// Macros run only with every condition: the gate, the login's permission, a
// descriptor with a name and a macro system.
bool MaintenanceEntry::VerificaVBAAbilitato(const Variant& info) const {
    // The conditions go from cheap to dependent: the name of the macro descriptor is read last,
    // once both macro objects are known to be there. A name made only of blanks counts as no name.
    if (!gate_) return false;
    if (!CBool(optional(info, "VBAAbilitato", Variant(false)))) return false;
    if (!vbaGest_.holdsObject() || !vbaSystem_.holdsObject()) return false;
    return !Trim(vb::textOf(getProperty(vbaGest_, "Name"))).empty();
}

// Both macro fields are set before the test because VerificaVBAAbilitato reads them. When the test
// fails no binding object is created here, and raiseStart does nothing while the entry has none.
// The tolerate flag is only handed on to Connetti: false for a plain or new start, true for a zoom
// or a called start.
void MaintenanceEntry::InizializzaVBA(const Variant& libraries, const Variant& vbaGest, bool tolerate) {
    vbaGest_ = vbaGest.deref().isObject() ? vbaGest.deref() : Variant::nothing();
    vbaSystem_ = member(libraries, "ORVSystem_clsVbaSystem");
    const Variant info = member(libraries, "ORVSystem_clsInfoSystem");
    if (!VerificaVBAAbilitato(info)) return;
    // The activator is created only outside IDE mode; in IDE mode Connetti receives the field as
    // it stands.
    if (!CBool(optional(vbaSystem_, "ModalitaIDE", Variant(false))))
        activator_ = Variant(CreateObject("ORVVBAIdeManager.clsVBA_Activator"));
    binding_ = Variant(CreateObject("ORVURIva.clsVBIva"));
    // The descriptor must carry its form and class names before Connetti, which receives it by
    // reference.
    letProperty(vbaGest_, "NomeForm", Variant(std::string(form->descriptor().macroFormName)));
    letProperty(vbaGest_, "ClasseMacro", Variant("ORVURIva.clsVBIva"));
    std::vector<Variant> args{byRef(activator_), byRef(vbaSystem_), byRef(vbaGest_), Variant(tolerate)};
    call(binding_, "Connetti", args);
    setProperty(binding_, "Transazione", member(libraries, "ORVTransazione_clsTransazione"));
    setProperty(binding_, "Infosystem", info);
    setProperty(binding_, "FormUser", asVariant(form.get()));
}

// Called from load once the form is loaded. It repeats the full macro test, so a form without
// macros passes through untouched and binding_ is used only when the conditions under which it is
// created hold.
void MaintenanceEntry::AgganciaControlliVBA(const Variant& info) {
    if (!VerificaVBAAbilitato(info)) return;
    // Every field wrapper of the form; the binding object keeps those it knows.
    for (const fields::Field& s : form->descriptor().fields) {
        // Labels and fields without a wrapper have nothing to hand to the binding object.
        if (s.kind == fields::Kind::Label || !s.hasWrapper()) continue;
        Variant wv(Ref<IUnknown>(query<IUnknown>(form->wrapper(s.control).get())));
        std::vector<Variant> args{byRef(wv)};
        call(binding_, "AgganciaControllo", args);
    }
    setProperty(binding_, "GestStato", Variant(form->stato()));
    // The form's currency data, where it keeps one.
    setProperty(binding_, "GestValuta", optional(asVariant(form.get()), "i_clsDatiValuta", Variant::nothing()));
    setProperty(binding_, "GestAbilProfiliUtenti", form->AbilitazioniProfiliUtenti());
}

// The start event, with the start's own arguments, then the form and the
// cancel flag. The callback and the libraries go by reference as the caller's
// own variables; a form the handler put in place of the entry's goes on as the
// entry's form. A cancel refuses the start.
void MaintenanceEntry::raiseStart(std::string_view event, std::vector<Variant> args) {
    // The event name is built from the start's name: "VBAAvvia" calls Fire_VBAAvvia. The form and
    // the cancel flag are appended last, so a handler finds them after all the arguments of the
    // start.
    if (!binding_.holdsObject() || !form->VBAEnabled) return;
    Variant cancel(false), f = asVariant(form.get());
    args.push_back(byRef(f));
    args.push_back(byRef(cancel));
    call(binding_, "Fire_" + std::string(event), args);
    // A handler can overwrite the form variable. A value that is no object and an object variable
    // set to Nothing are told apart, each with its own error number.
    if (!f.deref().isObject()) throw vbError(vberr::TypeMismatch, "l'evento di avvio non ha lasciato alcuna finestra");
    if (f.deref().isNothing()) throw vbError(vberr::ObjectVariableNotSet, "l'evento di avvio non ha lasciato alcuna finestra");
    // Identity is compared through IUnknown, since COM guarantees one IUnknown pointer per object
    // while its other interface pointers may differ. Only a truly different object goes on to the
    // cast.
    if (f.deref().asUnknown().get() != asVariant(form.get()).asUnknown().get()) {
        // The entry works with the C++ class and not just with the dispatch interface, so a
        // replacement must be a MaintenanceForm of this program; any other object is refused.
        auto* replacement = dynamic_cast<MaintenanceForm*>(query<IDispatch>(f.deref().asUnknown()).get());
        if (!replacement) throw vbError(vberr::TypeMismatch, "l'evento di avvio ha lasciato un oggetto che non e' una finestra di questo programma");
        form = Ref<MaintenanceForm>(replacement);
    }
    // The cancel is looked at after the replacement, so a cancelled start already has the
    // handler's form as its own. The error carries no text, only the number for a cancelled start.
    if (CBool(cancel)) throw ComError(entryerr::Annullato, "", "");
}

// The order is fixed: Inizializza hands the form its libraries and macro objects, Load follows,
// and only then are the control wrappers passed to the macros. The event has been raised before
// this, so a form put in place by a handler is the one loaded.
void MaintenanceEntry::load(const std::string& subVoce, Variant& libraries, Variant& parUs) {
    form->Inizializza(subVoce, libraries, parUs, vbaGest_, binding_);
    form->Load();
    AgganciaControlliVBA(member(libraries, "ORVSystem_clsInfoSystem"));
}

// For the plain, new and zoom starts, whose caller passes these values as arguments.
// AvviaRichiamata sets the same properties from the columns of the menu row instead.
void MaintenanceEntry::startProperties(const std::string& tipoElab, const std::string& report, const std::string& where,
                                       const Variant& parRpt, const Variant& parUs) {
    form->setIndTipoElab(tipoElab);
    form->setNomeReport(report);
    form->WhereFissa = where;
    form->ParametriReport = parRpt;
    form->ParametriUs = parUs;
}

void MaintenanceEntry::show(const Variant& libraries) {
    // In the wrapper environment the show is also recorded in the window calls and the window is
    // brought to the front, which stores its handle in hwnd. Elsewhere the form is simply shown
    // and hwnd is left as it was.
    if (CBool(optional(member(libraries, "ORVSystem_clsInfoSystem"), "WrapperEnvironment", Variant(false)))) {
        forms::windowCalls().push_back({form->hWnd(), "show"});
        form->Show();
        PortaInPrimoPiano(form->hWnd());
    } else {
        form->Show();
    }
}

// A form that was created but never loaded is released without Unload. Calling this with no form
// does no harm, so error paths may reach it twice.
void MaintenanceEntry::drop() {
    if (form && form->loaded()) form->Unload();
    form = {};
}

void MaintenanceEntry::failWith(const Variant& errori, bool joined) {
    // Number, source and text are taken before the form is dropped. Number and source come from
    // the first entry; with joined set, the text gathers the descriptions of the whole array
    // instead of the first one alone.
    const ErrorEntry e = entryAt(errori, 0);
    const std::string text = joined ? joinedDescriptions(errori) : e.description;
    drop();
    throw ComError(e.number, text, e.source);
}

// The start's first steps: a new form, the sub-item check, the rights and the
// one a start needs, the macro connection.
void MaintenanceEntry::begin(const Variant& libraries, std::string& subVoce, bool check, const char* needed, int32_t refusal,
                             const Variant& vbaGest, bool tolerate) {
    form = d_.newForm();
    // The gate has to be open before InizializzaVBA, because VerificaVBAAbilitato answers false
    // while it is closed and the macros would never be connected.
    gate_ = true;
    if (check) checkSubVoce(libraries, subVoce);
    takeRights(libraries, subVoce);
    // The right is tested before the macros are connected, so a refused user triggers neither the
    // connection nor the start event.
    if (!right(needed)) refuse(refusal, libraries);
    InizializzaVBA(libraries, vbaGest, tolerate);
    // Set before the caller raises its start event: raiseStart skips the event when this flag is
    // false.
    form->VBAEnabled = VerificaVBAAbilitato(member(libraries, "ORVSystem_clsInfoSystem"));
}

// ---------------------------------------------------------------------------------------------

void MaintenanceEntry::Avvia(Variant& callback, Variant& chiavi, const Variant& bookmark, std::string subVoce,
                             const std::string& tipoElab, Variant& libraries, const std::string& report, const std::string& where,
                             const Variant& parRpt, Variant parUs, Variant& bag, const Variant& vbaGest) {
    // subVoce is this method's own copy, so a value rewritten by the check reaches the event and
    // the load but not the caller.
    begin(libraries, subVoce, true, "Lettura", entryerr::NoLettura, vbaGest, false);
    // Callback, keys, libraries and bag go by reference, so what a handler stores in them is what
    // the following steps use. The other arguments are passed as copies, and changes to them are
    // lost.
    raiseStart("VBAAvvia", {byRef(callback), byRef(chiavi), bookmark, Variant(subVoce), Variant(tipoElab), byRef(libraries),
                            Variant(report), Variant(where), parRpt, parUs, byRef(bag)});
    load(subVoce, libraries, parUs);
    startProperties(tipoElab, report, where, parRpt, parUs);
    // Both flags are cleared before Sincronizza runs, so the form synchronises as a plainly
    // started one.
    form->stato()->zoom = form->stato()->richiamata = false;
    Variant errori, warning;
    // A false result has two meanings. With entries in errori the start fails with all their
    // descriptions joined; with none it ends quietly, and the caller gets neither an error nor a
    // window.
    if (!form->Sincronizza(chiavi, &errori, &warning, true, bag)) {
        if (entryCount(errori) > 0) failWith(errori, true);
        // A form that will not be shown is not left loaded.
        drop();
        return;
    }
    // Bookmark and callback are handed over only after the synchronisation has succeeded, and
    // before PostLoad.
    form->i_vntBookmark = bookmark;
    form->i_objUserCallBack = callback.deref();
    form->PostLoad();
    show(libraries);
}

void MaintenanceEntry::AvviaNuovo(Variant& callback, std::string subVoce, const std::string& tipoElab, Variant& libraries,
                                  const std::string& report, const std::string& where, const Variant& parRpt, Variant parUs,
                                  Variant& bag, const Variant& vbaGest) {
    // The trace is optional: without a client object in the libraries the start goes on without
    // it.
    if (Variant client = member(libraries, "ORVClient_clsClient"); client.holdsObject()) {
        Variant tr = member(libraries, "ORVTransazione_clsTransazione");
        std::vector<Variant> args{Variant("FWK_TRACE_AVVIO_US | BEGIN | Avvio User"), byRef(tr)};
        call(client, "ScriviTrace", args);
    }
    begin(libraries, subVoce, true, "Inserimento", entryerr::NoInserimento, vbaGest, false);
    raiseStart("VBAAvviaNuovo", {byRef(callback), Variant(subVoce), Variant(tipoElab), byRef(libraries), Variant(report),
                                 Variant(where), parRpt, parUs, byRef(bag)});
    load(subVoce, libraries, parUs);
    startProperties(tipoElab, report, where, parRpt, parUs);
    // Marked as a new start before Nuovo is called, so the form can already see it there.
    form->AvvioNuovo = true;
    form->i_objUserCallBack = callback.deref();
    form->stato()->zoom = false;
    Variant errori, warning;
    if (!form->Nuovo(&errori, &warning, true, bag)) {
        // The errors are counted before the form goes. If there are some, the caller receives the
        // cancelled-start number with an empty text, not the entries themselves; if there are
        // none, the start ends without an error.
        const bool errors = entryCount(errori) > 0;
        drop();
        if (errors) throw ComError(entryerr::Annullato, "", "");
        return;
    }
    form->PostLoad();
    show(libraries);
    // The sub-item defaults are applied last, on a form that already holds its new record and is
    // shown.
    form->ApplicaDefaultSY_DEFUTE_SUBVOCE();
}

void MaintenanceEntry::AvviaZoom(Variant& callback, Variant& chiavi, const Variant& bookmark, Variant& recordsets, std::string subVoce,
                                 const std::string& griglia, const std::string& tipoElab, Variant& libraries, const std::string& report,
                                 const std::string& where, const Variant& parRpt, Variant parUs, Variant& bag, const Variant& vbaGest) {
    // A zoom skips the sub-item check, so the code given by the caller is used unchanged, and it
    // connects the macros with the tolerate flag on.
    begin(libraries, subVoce, false, "Lettura", entryerr::NoLettura, vbaGest, true);
    raiseStart("VBAAvviaZoom", {byRef(callback), byRef(chiavi), bookmark, byRef(recordsets), Variant(subVoce), Variant(griglia),
                                Variant(tipoElab), byRef(libraries), Variant(report), Variant(where), parRpt, parUs, byRef(bag)});
    // The calling window is disabled before the form loads. This comes after the event, so a
    // callback replaced by the handler is the one addressed.
    if (callback.holdsObject()) callWith(callback, "AbilChiamanteZoom", {Variant(false), Variant::missing()});
    load(subVoce, libraries, parUs);
    startProperties(tipoElab, report, where, parRpt, parUs);
    form->stato()->zoom = true;
    form->GrigliaZoom = griglia;
    form->SincronizzaZoom(recordsets, chiavi, bag, true);
    form->i_vntBookmark = bookmark;
    form->i_objUserCallBack = callback.deref();
    form->PostLoad();
    // When the first recordset is missing or has no current row there is no record to show, so the
    // form opens on a new one. The caller's bag is not passed on in that case.
    Ref<ado::Recordset> rs = first(recordsets);
    if (!rs || rs->Eof() || rs->Bof()) {
        Variant noBag = Variant::nothing();
        form->Nuovo(nullptr, nullptr, true, noBag);
    }
    show(libraries);
}

// The common start for a form called from a lookup field, a grid or a toolbar band. The menu row
// rsMenu supplies the sub-item, the report settings and the coded parameters. The mode decides
// when the event is raised, what an empty key means, which right is asked for and when the caller
// is disabled. It repeats the steps of begin itself, because for lookup and grid the right needed
// is known only after the record has been searched.
void MaintenanceEntry::AvviaRichiamata(Caller mode, Variant& callback, const std::string& desQuery, Variant& rsMenu,
                                       const Variant& origin, Variant& chiavi, Variant& libraries, Variant parUs, Variant& collAttive,
                                       Variant& bag, const Variant& vbaGest, std::vector<Variant> eventArgs) {
    Ref<ado::Recordset> row = rsMenu.deref().asObject<ado::Recordset>();
    Variant util = member(libraries, mode == Caller::Band ? "ORVUtilitaAppMTS_clsUtilitaAppMTS" : "ORVUtilitaMTS_clsUtilitaMTS");
    // Turns a column of coded parameters into a parameter object: the text is formatted first if
    // the libraries hold a formatter, and passed on raw otherwise, then decoded by the utility
    // chosen above.
    auto decode = [&](const char* col) {
        Variant fmt = member(libraries, "ORVFormattazioni_clsFormattazioni");
        Variant t(column(row, col));
        if (fmt.holdsObject()) t = callWith(fmt, "FormattazioneStatica", {byRef(t), Variant(int16_t{0})});
        return callWith(util, "DecodificaParametri", {t});
    };
    bool sincrono = false;
    if (mode == Caller::Band && parUs.holdsObject()) {
        std::vector<Variant> k{Variant("FW_PROGRAMMA_CORRELATO_SINCRONO")};
        if (CBool(call(parUs, "Esiste", k))) {
            // Parameters are stored as name and value pairs, so the value is the element after the
            // lower bound: index 1 in an array from 0 to 1. An item that is not an array leaves
            // the start not synchronous.
            const Variant item = call(parUs, "Item", k);
            sincrono = item.isArray() && CBool(item.asArray().at(item.asArray().lbound() + 1));
        }
    }
    std::string subVoce = column(row, "cod_subvoce");
    form = d_.newForm();
    gate_ = true;
    checkSubVoce(libraries, subVoce);
    takeRights(libraries, subVoce);
    // Only a band start can be refused here, since it never opens a new record. The other two are
    // tested further down, when it is known whether they read or insert.
    if (mode == Caller::Band && !right("Lettura")) refuse(entryerr::NoLettura, libraries);
    InizializzaVBA(libraries, vbaGest, true);
    form->VBAEnabled = VerificaVBAAbilitato(member(libraries, "ORVSystem_clsInfoSystem"));
    const char* event = mode == Caller::Lookup ? "VBAAvviagestioneRichiamata"
                        : mode == Caller::Grid ? "VBAAvviaGestioneRichiamataDaGriglia"
                                               : "VBAAvviaGestioneRichiamataDaToolbar";
    // The grid and band starts raise their event before the key test, the lookup start after it.
    if (mode != Caller::Lookup) raiseStart(event, std::move(eventArgs));
    // The key test: an empty value opens a new record (a band start ends quietly instead).
    bool complete = true;
    // Grid and band handlers have already run, so keys they changed are the ones tested. For a
    // lookup the test comes before its event, and a key changed by that handler does not alter the
    // result.
    const Variant& k = chiavi.deref();
    if (k.isArray() && k.asArray().allocated()) {
        for (int32_t i = k.asArray().lbound(); i <= k.asArray().ubound() && complete; ++i) {
            // One empty element makes the whole key incomplete: with "10" followed by Empty the
            // loop stops at the second. For a band only an Empty variant counts, so a zero-length
            // string passes; lookup and grid also ask StringaNulla. A value that is no array, or
            // an array not allocated, is incomplete too.
            const Variant& v = k.asArray().at(i).deref();
            if (v.isEmpty() || (mode != Caller::Band && CBool(callWith(util, "StringaNulla", {v})))) complete = false;
        }
    } else {
        complete = false;
    }
    if (mode == Caller::Lookup) raiseStart(event, std::move(eventArgs));
    if (mode == Caller::Band && !complete) {
        // The message goes through the answer source, as every question of the forms does.
        std::string testo = "Chiave vuota";
        // The built-in text is used when there is no message service, and is also given to the
        // service as an argument.
        if (Variant svc = member(libraries, "ORVMsgAppMTS_clsMsgAppMTS"); svc.holdsObject()) {
            Variant n(entryerr::ChiaveVuota);
            testo = CStr(callWith(svc, "TestoMessaggio", {byRef(n), Variant(testo), Variant(""), Variant(""), Variant("")}));
        }
        forms::MsgBox(testo, forms::mb::OKOnly | forms::mb::Exclamation, form->caption());
        return;
    }
    // Only a lookup disables its caller before loading. The flag is kept so that the handler below
    // re-enables exactly what was disabled here.
    const bool disabled = mode == Caller::Lookup && callback.holdsObject();
    if (disabled) callWith(callback, "AbilChiamanteZoom", {Variant(false), Variant::missing()});
    Variant usInit = parUs;
    if (mode == Caller::Grid) {
        // A grid start passes no parameters of its own, so they are decoded from the row and the
        // menu query and its parameters are added. Each is a name and value pair, keyed by its own
        // name.
        usInit = decode("des_parametri_us");
        SafeArray a(0, 1), b(0, 1);
        a.set(0, Variant("FWK_MENU_QUERY"));
        a.set(1, Variant(column(row, "cdn_query")));
        b.set(0, Variant("FWK_MENU_QUERY_PARAMETRI"));
        b.set(1, Variant(column(row, "des_parametri_us_query")));
        callWith(usInit, "Add", {Variant(std::move(a)), Variant("FWK_MENU_QUERY")});
        callWith(usInit, "Add", {Variant(std::move(b)), Variant("FWK_MENU_QUERY_PARAMETRI")});
    }
    // A start that fails after the caller was disabled gives the caller back its window.
    try {
        load(subVoce, libraries, usInit);
        form->setIndTipoElab(column(row, "ind_tipo_elab"));
        form->setNomeReport(column(row, "des_rpt"));
        form->WhereFissa = column(row, "txt_where_rpt");
        form->ParametriReport = decode("des_parametri_rpt");
        // Decoded from the row again, so for a grid this does not take over usInit with the two
        // query entries added above.
        form->ParametriUs = decode("des_parametri_us");
        form->stato()->zoom = false;
        if (mode == Caller::Lookup) form->stato()->richiamata = true;
        if (mode == Caller::Grid) form->stato()->richiamataDaGriglia = true;
        if (mode == Caller::Band) form->stato()->richiamataDaToolbar = true;
        if (mode == Caller::Grid)
            form->GrigliaChiamante = origin.deref();
        else
            form->CampoChiamante = origin.deref();
        if (mode != Caller::Band) form->ValoriChiave = chiavi.deref();
        Variant errori, warning;
        bool found = false;
        // With an incomplete key nothing is searched: found stays false, errori stays empty, and a
        // lookup or grid start moves on to a new record. A band start gets here only with a
        // complete key.
        if (mode == Caller::Band || complete) found = form->Sincronizza(chiavi, &errori, &warning, true, bag);
        if (mode == Caller::Band) {
            // failWith has already dropped the form when its error reaches the handler below,
            // which is why that handler tests form first.
            if (entryCount(errori) > 0) failWith(errori, false);
            form->PostLoad();
            form->setCaption(form->caption() + " collegata con " + desQuery);
            form->i_objUserCallBack = callback.deref();
            // The open form is registered in the caller's collection under the name of the band
            // tool that started it.
            callWith(collAttive, "Add", {asVariant(form.get()), getProperty(origin, "Name")});
            show(libraries);
            // A synchronous program disables its caller only once its own window is shown, so a
            // band start that fails earlier has nothing to undo.
            if (sincrono && callback.holdsObject()) callWith(callback, "AbilChiamanteZoom", {Variant(false), Variant::missing()});
            return;
        }
        form->PostLoad();
        form->setCaption(form->caption() + " richiamata da " + desQuery);
        // A missing record opens a new one; the start's other errors still refuse it.
        dropNumber(errori, msg::NonTrovato);
        if (entryCount(errori) == 0 && !found) {
            form->AvvioNuovo = true;
            form->Nuovo(&errori, &warning, true, bag);
        }
        // Covers what is left from the search as well as errors just added by Nuovo.
        if (entryCount(errori) > 0) {
            const ErrorEntry e = entryAt(errori, 0);
            throw ComError(e.number, e.description, e.source);
        }
        // An existing record needs the reading right, a new one the inserting right. The test
        // stands before the show, so a refused user never sees the window, and its error passes
        // through the handler below like the others.
        if (!right(found ? "Lettura" : "Inserimento")) refuse(found ? entryerr::NoLettura : entryerr::NoInserimento, libraries);
        form->i_objUserCallBack = callback.deref();
        show(libraries);
    } catch (const ComError&) {
        if (form) {
            // Callback and flags are cleared before drop unloads the form, so whatever runs during
            // the unload finds no callback to notify.
            form->i_objUserCallBack = Variant::nothing();
            form->stato()->richiamata = form->stato()->richiamataDaGriglia = false;
            drop();
        }
        // Gives a lookup caller its window back, after the failed form is gone and before the
        // error travels on.
        if (disabled) callWith(callback, "AbilChiamanteZoom", {Variant(true), Variant::missing()});
        throw;
    }
}

// Reuses the form already open: no new form, rights check or start event. A synchronisation that
// returns false without errors still shows the form; one with errors drops it and throws the
// first.
void MaintenanceEntry::Richiama(Variant& callback, Variant& chiavi, const Variant& bookmark, Variant& bag) {
    if (!form) throw vbError(vberr::ObjectVariableNotSet, "nessuna finestra aperta");
    form->i_objUserCallBack = callback.deref();
    Variant errori;
    if (!form->Sincronizza(chiavi, &errori, nullptr, true, bag) && entryCount(errori) > 0) failWith(errori, false);
    form->i_vntBookmark = bookmark;
    show(form->Libraries());
}

// The unload can be refused. If the form is still loaded afterwards, the caller's cancel variable
// is set to true and the form is kept; otherwise the entry lets it go. With no form the variable
// is left untouched.
void MaintenanceEntry::Termina(Variant& annulla) {
    if (!form) return;
    if (form->i_blnUserLoaded) form->Unload();
    if (form->loaded())
        annulla.deref().assign(Variant(true));
    else
        form = {};
}

// Answers whether the user form is closed, so an entry without a form says true. The form object
// stays with the entry even after a successful unload, unlike in Termina.
bool MaintenanceEntry::ChiudiUserForm() {
    if (!form) return true;
    form->Unload();
    return !form->i_blnUserLoaded;
}

// Releases the form whatever the outcome of the unload, and reports nothing back.
void MaintenanceEntry::ChiusuraUserForm(bool forza) {
    if (!form) return;
    form->Lancia_Form_Unload(forza);
    form = {};
}

void MaintenanceEntry::PortaInPrimoPiano(int32_t h) {
    // Making a window topmost and at once not topmost lifts it above the others without pinning it
    // there.
    forms::windowCalls().push_back({h, "topmost"});
    forms::windowCalls().push_back({h, "notopmost"});
    if (form && form->windowState() == forms::winstate::Minimized) form->setWindowState(forms::winstate::Normal);
    // Remembered for the read-only Hwnd property. The handle is taken as given, even when the
    // entry has no form.
    hwnd = h;
}

void MaintenanceEntry::Minimizza() {
    if (form) form->setWindowState(forms::winstate::Minimized);
}

int16_t MaintenanceEntry::GetStatoForm() const {
    if (!form) throw vbError(vberr::ObjectVariableNotSet, "nessuna finestra aperta");
    return form->stato()->Stato();
}

Variant MaintenanceEntry::UserForm() const { return form ? asVariant(form.get()) : Variant::nothing(); }

// ---------------------------------------------------------------------------------------------
// IUserObject by late binding.

DispId MaintenanceEntry::getIdOfName(std::string_view name) {
    DispId id = info().idOfName(name);
    // An unknown name becomes an error that carries the name, so a late-bound caller learns which
    // member is not supported.
    if (id == kDispIdUnknown) throw vbError(vberr::MemberNotSupported, std::string(name), info().progId());
    return id;
}

Variant MaintenanceEntry::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    const MemberInfo* m = info().find(id, kind);
    if (!m) throw vbError(vberr::MemberNotSupported, {}, info().progId());
    // Holds a reference for the length of the call, since the member may run code that releases
    // the caller's last reference to this entry.
    Ref<MaintenanceEntry> keep(this);
    return info().call(this, *m, args);
}

// Builds the late-binding table. Handlers read their arguments by position, so the order of each
// parameter list and the indexes in its handler must change together. Inserting a parameter shifts
// every later index, including those given to eventArgs.
ClassInfo MaintenanceEntry::buildInfo(const EntryDescriptor& d) {
    using E = MaintenanceEntry;
    Members<E> m(std::string(d.className), std::string(d.progId), d.clsid, d.dispIid);
    auto nothing = [] { return Variant::nothing(); };
    // The six optional arguments shared by the starts that use it. They follow the start's own
    // parameters: Avvia has six of its own, so the report name is a[6], the bag a[10] and the
    // macro descriptor a[11].
    auto tail = [&] {
        return std::vector<ParamInfo>{optParam("a_strNomeReport", VT::String, Variant("")), optParam("a_strWhereReportFissa", VT::String, Variant("")),
                                      optParam("a_colParametriReport", VT::Variant, nothing()), optParam("a_colParametriUs", VT::Variant, nothing()),
                                      optByRefParam("a_objObjectParam", VT::Variant, nothing()), optParam("a_objVbaGest", VT::Variant, nothing())};
    };
    auto join = [](std::vector<ParamInfo> a, std::vector<ParamInfo> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Accepted for callers that initialise the object first; it does nothing, as each start sets
    // up its own form.
    m.method("Inizializza", {optParam("a_objObjectParam")}, VT::Empty, [](E&, CallArgs&) { return Variant(); });
    auto termina = [](E& o, CallArgs& a) {
        o.Termina(a[0]);
        return Variant();
    };
    m.method("Termina", {optByRefParam("a_blnAnnulla", VT::Boolean, Variant(false)), optParam("a_objObjectParam")}, VT::Empty, termina);
    m.method("Avvia",
             join({byRefParam("a_objUserCallBack"), byRefParam("a_avntValoriChiave"), param("a_vntBookmark"), param("a_strSubVoce", VT::String),
                   param("a_strIndTipoElab", VT::String), byRefParam("a_objLibraries")},
                  tail()),
             VT::Empty, [](E& o, CallArgs& a) {
                 o.Avvia(a[0], a[1], a[2].deref(), CStr(a[3]), CStr(a[4]), a[5], CStr(a[6]), CStr(a[7]), a[8].deref(), a[9].deref(), a[10], a[11].deref());
                 return Variant();
             });
    m.method("AvviaNuovo",
             join({byRefParam("a_objUserCallBack"), param("a_strSubVoce", VT::String), param("a_strIndTipoElab", VT::String),
                   byRefParam("a_objLibraries")},
                  tail()),
             VT::Empty, [](E& o, CallArgs& a) {
                 o.AvviaNuovo(a[0], CStr(a[1]), CStr(a[2]), a[3], CStr(a[4]), CStr(a[5]), a[6].deref(), a[7].deref(), a[8], a[9].deref());
                 return Variant();
             });
    m.method("AvviaZoom",
             join({byRefParam("a_objUserCallBack"), byRefParam("a_avntValoriChiave"), param("a_vntBookmark"), byRefParam("a_avntRecordset"),
                   param("a_strSubVoce", VT::String), param("a_strCvGriglia", VT::String), param("a_strIndTipoElab", VT::String),
                   byRefParam("a_objLibraries")},
                  tail()),
             VT::Empty, [](E& o, CallArgs& a) {
                 o.AvviaZoom(a[0], a[1], a[2].deref(), a[3], CStr(a[4]), CStr(a[5]), CStr(a[6]), a[7], CStr(a[8]), CStr(a[9]), a[10].deref(),
                             a[11].deref(), a[12], a[13].deref());
                 return Variant();
             });
    // The start events take the start's arguments as the caller gave them (the
    // by-reference ones as the caller's variables), before the form and the cancel flag.
    auto eventArgs = [](CallArgs& a, std::initializer_list<size_t> byReference, size_t count) {
        // count cuts off the macro descriptor, which is the last parameter and no argument of the
        // event. A lookup has thirteen parameters, 0 to 12, and passes 12, so the event gets 0 to
        // 11. Positions in byReference stay tied to the caller's variables, the rest are copies.
        std::vector<Variant> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(std::find(byReference.begin(), byReference.end(), i) != byReference.end() ? byRef(a[i]) : Variant(a[i].deref()));
        return out;
    };
    auto lookup = [eventArgs](E& o, CallArgs& a) {
        Variant none = Variant::nothing();
        // The elaboration type, report name, fixed condition and report parameters, a[4] and a[7]
        // to a[9], reach only the event; the form takes these values from the menu row.
        o.AvviaRichiamata(Caller::Lookup, a[0], CStr(a[1]), a[2], a[3].deref(), a[5], a[6], a[10].deref(), none, a[11], a[12].deref(),
                          eventArgs(a, {0, 2, 5, 6, 11}, 12));
        return Variant();
    };
    m.method("AvviaGestioneRichiamata",
             join({byRefParam("a_objUserCallBack"), param("a_strDesQueryUte", VT::String), byRefParam("a_objRsQueryLookup"), param("a_clsEdit"),
                   param("a_strIndTipoElab", VT::String), byRefParam("a_avntValoriChiave"), byRefParam("a_objLibraries")},
                  tail()),
             VT::Empty, lookup);
    std::vector<ParamInfo> grid{byRefParam("a_objUserCallBack"), param("a_strDesQueryUte", VT::String), byRefParam("a_objRsQueryLookup"),
                                byRefParam("a_clsGrid"), byRefParam("a_avntValoriChiave"), param("a_strFormDaCreare", VT::String),
                                byRefParam("a_objLibraries"), optByRefParam("a_objObjectParam", VT::Variant, nothing()),
                                optParam("a_objVbaGest", VT::Variant, nothing())};
    auto gridStart = [eventArgs](E& o, CallArgs& a) {
        Variant none = Variant::nothing();
        // A grid has no user parameters and no collection of open forms, so Nothing stands in for
        // both.
        o.AvviaRichiamata(Caller::Grid, a[0], CStr(a[1]), a[2], a[3].deref(), a[4], a[6], Variant::nothing(), none, a[7], a[8].deref(),
                          eventArgs(a, {0, 2, 3, 4, 6, 7}, 8));
        return Variant();
    };
    std::vector<ParamInfo> band = join({byRefParam("a_objUserCallBack"), param("a_strDesQueryUte", VT::String), byRefParam("a_objRsSYSubVoce"),
                                        param("a_objBandTool"), byRefParam("a_avntValoriChiave"), byRefParam("a_ColGestCollAttive"),
                                        byRefParam("a_objLibraries")},
                                       tail());
    auto bandStart = [eventArgs](E& o, CallArgs& a) {
        o.AvviaRichiamata(Caller::Band, a[0], CStr(a[1]), a[2], a[3].deref(), a[4], a[6], a[10].deref(), a[5], a[11], a[12].deref(),
                          eventArgs(a, {0, 2, 4, 5, 6, 11}, 12));
        return Variant();
    };
    m.method("AvviaGestioneRichiamataDaGriglia", grid, VT::Empty, gridStart);
    m.method("AvviaGestioneRichiamataDaToolbar", band, VT::Empty, bandStart);
    auto userForm = [](E& o, CallArgs&) { return o.UserForm(); };
    auto stato = [](E& o, CallArgs&) { return Variant(o.GetStatoForm()); };
    auto chiudi = [](E& o, CallArgs&) { return Variant(o.ChiudiUserForm()); };
    auto session = [](E& o, CallArgs& a) {
        // Without an open form the session numbers are dropped silently.
        if (o.form) {
            o.form->i_iGrigliaCorrente = CInt(a[0]);
            o.form->i_iFormCorrente = CInt(a[1]);
        }
        return Variant();
    };
    auto richiama = [](E& o, CallArgs& a) {
        o.Richiama(a[0], a[1], a[2].deref(), a[10]);
        return Variant();
    };
    std::vector<ParamInfo> richiamaParams = join({optByRefParam("a_objUserCallBack", VT::Variant, nothing()), optByRefParam("a_avntValoriChiave"),
                                                  optParam("a_vntBookmark"), optParam("a_strSubVoce", VT::String, Variant("")),
                                                  optParam("a_strIndTipoElab", VT::String, Variant(""))},
                                                 tail());
    std::vector<ParamInfo> sessionParams{param("a_intTabGriglia", VT::Integer), param("a_intSessioneUser", VT::Integer)};
    m.method("UserForm", {}, VT::Variant, userForm);
    m.method("GetStatoForm", {}, VT::Integer, stato);
    m.method("ChiudiUserForm", {}, VT::Boolean, chiudi);
    m.method("PortaInPrimoPiano", {param("Hwnd", VT::Long)}, VT::Empty, [](E& o, CallArgs& a) { o.PortaInPrimoPiano(CLng(a[0])); return Variant(); });
    m.get("Hwnd", {}, VT::Long, [](E& o, CallArgs&) { return Variant(o.hwnd); });
    m.method("Minimizza", {}, VT::Empty, [](E& o, CallArgs&) { o.Minimizza(); return Variant(); });
    m.method("Richiama", richiamaParams, VT::Empty, richiama);
    m.method("AssegnaSessioneUser", sessionParams, VT::Empty, session);
    // The same operations under their interface-prefixed names.
    m.method("IUserObject_AvviaGestioneRichiamataDaGriglia", grid, VT::Empty, gridStart);
    m.method("IUserObject_AvviaGestioneRichiamataDaToolbar", band, VT::Empty, bandStart);
    m.method("IUserObject_UserForm", {}, VT::Variant, userForm);
    m.method("IUserObject_AssegnaSessioneUser", sessionParams, VT::Empty, session);
    m.method("IUserObject_GetStatoForm", {}, VT::Integer, stato);
    m.method("IUserObject_ChiudiUserForm", {}, VT::Boolean, chiudi);
    m.method("IUserObject_Richiama", richiamaParams, VT::Empty, richiama);
    m.method("ChiusuraUserForm", {optParam("a_blnForzaChiusuraSenzaAggiornamento", VT::Boolean, Variant(false))}, VT::Empty,
             [](E& o, CallArgs& a) { o.ChiusuraUserForm(CBool(a[0])); return Variant(); });
    return m.build();
}

}  // namespace orv::maintenance
