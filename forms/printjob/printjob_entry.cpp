/*
 * Turns late-bound calls into work on one print form. The member table at the end unpacks each
 * call's arguments into references and plain values; Avvia then creates the form, fills in its
 * state, loads it and branches on the execution mode in the run options. The form reference is the
 * shared state: closing, minimising, raising and the final-print flag act on it, and Termina drops
 * it. The form's state has to be set before the load, because loading decides by the caller kind,
 * the run options and the session services.
 */
#include "forms/printjob/printjob_entry.h"

#include "forms/common/late_binding.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::asVariant;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

namespace {
using VT = orv::VarType;
}

// Looks a session service up by key through the collection's Item. Without a library object the
// answer is Nothing, so callers get an empty service here and not an error.
Variant PrintJobEntry::member(const Variant& libraries, std::string_view key) const {
    if (!libraries.holdsObject()) return Variant::nothing();
    return callWith(libraries, "Item", {Variant(std::string(key))});
}

void PrintJobEntry::Avvia(AvviaArgs& a) {
    // Created before the caller's window is disabled: if the class cannot be created, the error
    // leaves with nothing to undo.
    Variant util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
    Variant& callback = a.callback.deref();
    // Remembered for the error path, which must re-enable only a window that this start switched
    // off.
    const bool disabled = a.tipoChiamante == "P" && callback.holdsObject();
    if (disabled) letProperty(callback, "Enabled", Variant(false));
    // A start that fails gives the caller its window back and leaves no form loaded.
    try {
        // The member and the local reference both hold the form. The local one keeps it alive to
        // the end of the start even if a call that comes in meanwhile, such as Termina, clears the
        // member.
        form = d_.newForm();
        Ref<PrintJobForm> f = form;
        f->i_blnUsaUltimeImpoStampa = a.usaUltimeImpoStampa;
        f->i_intIndElab = CInt(a.indElab.deref());
        vbaGest_ = a.vbaGest.deref();
        vbaSystem_ = member(a.libraries, "ORVSystem_clsVbaSystem");
        f->DefaultOutputMultipli = a.defaultOutputMultipli;
        f->VBAEnabled = false;
        f->TipoChiamante = a.tipoChiamante;
        Variant vba = Variant::nothing();
        f->Inizializza(a.libraries, a.opzioni, a.parametriUs, vbaGest_, vba, a.pianifica);
        // Inizializza leaves the caller's variable alone even when it creates a fresh option set;
        // this assignment hands the form's options back. It comes before the load, so the caller
        // has them even if the load fails.
        a.opzioni.deref().assign(f->ElabOpzioni());
        {
            // Has to follow Inizializza, since the sub-item code is read from the form's run
            // options.
            Variant profiles(CreateObject("ORVProfiliUtenti.clsProfiliUtenti"));
            Variant tr = member(a.libraries, "ORVTransazione_clsTransazione"), info = member(a.libraries, "ORVSystem_clsInfoSystem");
            f->AbilitazioniProfiliUtenti = callWith(profiles, "AbilitazioniUtente", {byRef(tr), byRef(info), Variant(f->CodSubvoce())});
        }
        f->setUserCallBack(callback);
        f->CodQuery = a.codQuery;
        // Read as text and written back, so the option is given a string whatever type the caller
        // had put there.
        f->setNomeReport(vb::textOf(f->opt("NomeReport")));
        f->WhereReportFissa = a.whereFissa;
        f->ParametriReport = a.parametriReport;
        f->ParametriUs = a.parametriUs;
        f->StampaDefinitiva = a.stampaDefinitiva;
        f->DefaultBKG = a.defaultBKG;
        f->CodMetaQuery = a.codMetaQuery;
        const std::string tipo = f->IndTipoElab();
        const bool vuoto = CBool(callWith(util, "StringaNulla", {Variant(Trim(f->NomeReport()))}));
        // Three cases follow from the type and the report name. Type "B" with a blank name is a
        // base run: no report, printing off. Type "B" with a name is an ordinary report run with
        // printing on. Another type with a blank name still counts as a report run, but with
        // printing off.
        f->ElaborazioneBase = (tipo == "B" || tipo == "Z") && vuoto;
        f->StampaConReport = !f->ElaborazioneBase;
        f->StampaAbilitata = !vuoto;
        f->Load();
        // Can only be asked after the load, which sets MultiAzi from the job's descriptor. A True
        // from VerificaMultiAzienda refuses the start, and the handler below then unloads the form
        // that is already loaded.
        if (f->MultiAzi()) {
            Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
            Variant tr = member(a.libraries, "ORVTransazione_clsTransazione"), info = member(a.libraries, "ORVSystem_clsInfoSystem");
            if (CBool(callWith(menu, "VerificaMultiAzienda", {byRef(tr), byRef(info)}))) {
                throw ComError(msg::MultiAziendaRifiutata, "", "");
            }
        }
        f->setCaption(f->startCaption());
        // In a start whose RuoloElabGruppi is 2 this registers the form with the callback again,
        // now loaded and with its start caption.
        f->setUserCallBack(callback);
        switch (CLng(f->opt("ModalitaEsecuzioneForm"))) {
        case mef::Interattiva:
            // Reusing the last print settings launches the print straight away: this path neither
            // shows the form nor loads the stored defaults.
            if (f->i_blnUsaUltimeImpoStampa) {
                Variant none = Variant::nothing();
                f->LanciaStampa(CLng(f->opt("ModalitaEsecuzioneStampa")), none);
                break;
            }
            if (CBool(optional(member(a.libraries, "ORVSystem_clsInfoSystem"), "WrapperEnvironment", Variant(false)))) {
                // In a wrapper environment the show is also queued as a window call, and the
                // window is then raised by its handle.
                forms::windowCalls().push_back({f->hWnd(), "show"});
                f->Show();
                PortaInPrimoPiano(f->hWnd());
            } else {
                f->Show();
            }
            f->SalvaStatoControlli();
            f->ImpostaDefaultUtente(false);
            f->Load_Xml_Default_Stampe_Elab();
            break;
        case mef::TestCase:
            f->Show();
            f->SalvaStatoControlli();
            f->ImpostaDefaultUtente(false);
            // Set before the defaults are loaded, so that the test-case name is already in place
            // during that step; the background mode keeps the same order.
            f->NomeTestCase = vb::textOf(f->opt("NomeTestCase"));
            f->Load_Xml_Default_Stampe_Elab();
            f->Save_Xml_Default_Stampe_Elab();
            f->Lancia_Form_Unload();
            break;
        case mef::Background: {
            // Created before the form is shown, so a class that cannot be created ends the start
            // without a window on screen.
            Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
            f->Show();
            f->SalvaStatoControlli();
            f->ImpostaDefaultUtente(false);
            f->NomeTestCase = vb::textOf(f->opt("NomeTestCase"));
            f->Load_Xml_Default_Stampe_Elab();
            // Background, print mode 0 and deferred execution are written after the stored
            // defaults are loaded, so they hold for the launch whatever the defaults brought.
            f->setBKG(true);
            f->setOpt("ModalitaEsecuzioneStampa", Variant(int32_t{0}));
            f->setOpt("Esecuzione", Variant(esecuzione::Differita));
            f->LanciaStampa(0, bag);
            f->Lancia_Form_Unload();
            break;
        }
        default:
            break;
        }
    } catch (...) {
        if (form && form->loaded()) {
            try {
                form->Unload();
            } catch (...) {  // the start's own error is the one to report
            }
        }
        // The unload re-enables a "P" caller; a form that never loaded did not.
        if (disabled && CBool(getProperty(callback, "Enabled")) == false) letProperty(callback, "Enabled", Variant(true));
        throw;
    }
}

// The member is cleared before the unload, so a call that comes back meanwhile, such as a second
// Termina, finds no form and returns. The local reference keeps the form alive until the unload is
// over, and Terminato is already true while it runs.
void PrintJobEntry::Termina() {
    if (!form) return;
    form->Terminato = true;
    Ref<PrintJobForm> f = form;
    form = {};
    if (f->loaded()) f->Unload();
}

// Keeps the reference, unlike Termina, so the page count and the form object can still be read
// after the window has closed.
void PrintJobEntry::Chiusura() {
    if (form && form->loaded()) form->Unload();
}

void PrintJobEntry::Minimizza() {
    if (form) form->setWindowState(forms::winstate::Minimized);
}

// Topmost followed by not-topmost brings the window to the front without pinning it there, so the
// order of the two calls matters. The handle given here is the one that Hwnd returns afterwards;
// it starts as 0.
void PrintJobEntry::PortaInPrimoPiano(int32_t h) {
    forms::windowCalls().push_back({h, "topmost"});
    forms::windowCalls().push_back({h, "notopmost"});
    if (form && form->windowState() == forms::winstate::Minimized) form->setWindowState(forms::winstate::Normal);
    hwnd_ = h;
}

// Only the change from False to True reaches the form. Without a form that change raises an error
// before the flag is stored, so the flag stays False; setting False, or True again, needs no form.
void PrintJobEntry::setStampaDefinitiva(bool v) {
    if (v != stampaDefinitiva_ && v) {
        if (!form) throw vbError(vberr::ObjectVariableNotSet, "nessuna finestra aperta");
        form->TrovataStampaDefinitiva();
    }
    stampaDefinitiva_ = v;
}

// An unknown name raises an error and does not come back as an unknown id.
DispId PrintJobEntry::getIdOfName(std::string_view name) {
    DispId id = info().idOfName(name);
    if (id == kDispIdUnknown) throw vbError(vberr::MemberNotSupported, std::string(name), info().progId());
    return id;
}

Variant PrintJobEntry::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    // Looked up by id and kind together, because a property's get and let share one DISPID.
    const MemberInfo* m = info().find(id, kind);
    if (!m) throw vbError(vberr::MemberNotSupported, {}, info().progId());
    // Holds the object for the length of the call, in case the called member releases the last
    // outside reference to it.
    Ref<PrintJobEntry> keep(this);
    return info().call(this, *m, args);
}

ClassInfo PrintJobEntry::buildInfo(const EntryDescriptor& d) {
    using E = PrintJobEntry;
    Members<E> m(std::string(d.className), std::string(d.progId), d.clsid, d.dispIid);
    const Variant nothing = Variant::nothing();
    // The order of this list fixes the indexes that the function below uses: the callback is 0,
    // the processing index 10, the plan 11. Moving a parameter means renumbering there.
    std::vector<ParamInfo> avvia{
        byRefParam("a_objUserCallBack"), param("a_lngCodQuery", VT::Long), param("a_strTipoChiamante", VT::String),
        optParam("a_strWhereReportFissa", VT::String, Variant("")), optParam("a_colParametriReport", VT::Variant, nothing),
        optParam("a_colParametriUs", VT::Variant, nothing), byRefParam("a_objLibraries"), byRefParam("a_objElabOpzioni"),
        optParam("a_flgStampaDefinitiva", VT::Boolean, Variant(false)), optParam("a_objVbaGest", VT::Variant, nothing),
        optByRefParam("a_intIndElab", VT::Variant, Variant(int16_t{0})), optByRefParam("a_objElabPianifica", VT::Variant, nothing),
        optParam("a_blnUsaUltimeImpoStampa", VT::Boolean, Variant(false)), optParam("a_strDefaultBKG", VT::String, Variant("")),
        optParam("a_lngCodMetaQuery", VT::Long, Variant(int32_t{0})),
        optParam("a_enDefaultOutputMultipli", VT::Long, Variant(int32_t{0}))};
    // AvviaArgs holds references, so an omitted index or plan needs a variable that lasts through
    // the call. The two locals serve as 0 and Nothing, and what the start writes into them is
    // dropped.
    auto start = [](E& o, CallArgs& a) {
        Variant idx = Variant(int16_t{0}), pian = Variant::nothing();
        Variant& indElab = a.given(10) ? a[10].deref() : idx;
        Variant& pianifica = a.given(11) ? a[11].deref() : pian;
        E::AvviaArgs args{a[0].deref(), CLng(a[1]), CStr(a[2]), vb::textOf(a[3]), a[4].deref(), a[5].deref(), a[6].deref(),
                          a[7].deref(), CBool(a[8]), a[9].deref(), indElab, pianifica, CBool(a[12]), vb::textOf(a[13]),
                          CLng(a[14]), CLng(a[15])};
        o.Avvia(args);
        return Variant();
    };
    // Both names share one parameter list and one function, so a start through the suite's
    // interface runs exactly as one through the class's own.
    m.method("Avvia", avvia, VT::Empty, start);
    m.method("IUserStampaElabBKG_Avvia", avvia, VT::Empty, start);
    m.method("Termina", {optParam("a_blnAnnulla", VT::Boolean, Variant(false))}, VT::Empty, [](E& o, CallArgs&) {
        o.Termina();
        return Variant();
    });
    m.method("Minimizza", {}, VT::Empty, [](E& o, CallArgs&) {
        o.Minimizza();
        return Variant();
    });
    m.method("PortaInPrimoPiano", {param("Hwnd", VT::Long)}, VT::Empty, [](E& o, CallArgs& a) {
        o.PortaInPrimoPiano(CLng(a[0]));
        return Variant();
    });
    m.get("Hwnd", {}, VT::Long, [](E& o, CallArgs&) { return Variant(o.Hwnd()); });
    m.get("i_blnUsaUltimeImpoStampa", {}, VT::Boolean, [](E& o, CallArgs&) { return Variant(o.i_blnUsaUltimeImpoStampa); },
          dispid::UsaUltimeImpoStampa);
    m.let("i_blnUsaUltimeImpoStampa", {param("v", VT::Boolean)}, [](E& o, CallArgs& a) {
        o.i_blnUsaUltimeImpoStampa = CBool(a[0]);
        return Variant();
    }, dispid::UsaUltimeImpoStampa);
    m.method("NumeroPagineStampate", {}, VT::Long, [](E& o, CallArgs&) { return Variant(o.NumeroPagineStampate()); },
             dispid::NumeroPagineStampate);
    m.get("StampaDefinitiva", {}, VT::Boolean, [](E& o, CallArgs&) { return Variant(o.StampaDefinitiva()); },
          dispid::StampaDefinitiva);
    m.let("StampaDefinitiva", {param("a_vntNewValue", VT::Boolean)}, [](E& o, CallArgs& a) {
        o.setStampaDefinitiva(CBool(a[0]));
        return Variant();
    }, dispid::StampaDefinitiva);
    m.method("Chiusura", {}, VT::Empty, [](E& o, CallArgs&) {
        o.Chiusura();
        return Variant();
    }, dispid::Chiusura);
    m.method("IUserObjectApplElab_AvviaElaborazioneRichiamataAppl",
             {byRefParam("a_objUserCallBack"), param("a_strSubVoce_DaChiamare", VT::String),
              param("a_strSubVoce_Chiamante", VT::String), byRefParam("a_objLibraries"), optByRefParam("a_vntErrori"),
              optByRefParam("a_vntWarning"), byRefParam("a_objTransazione"), byRefParam("a_objUtilitaAppMTS"),
              optByRefParam("a_objInfoSystem"), optByRefParam("a_objElabPianifica", VT::Variant, nothing),
              optByRefParam("a_strNomiCampiUserElab", VT::Variant, Variant("")),
              optByRefParam("a_strValoriCampiUserElab", VT::Variant, Variant("")),
              optParam("a_strNomeReport", VT::String, Variant("")),
              optByRefParam("a_objObjectParam", VT::Variant, nothing), optByRefParam("a_objElabOpzioni", VT::Variant, nothing),
              optParam("a_blnLanciaGestione", VT::Variant, Variant(true))},
             VT::Empty,
             [](E& o, CallArgs& a) {
                 // An omitted by-reference argument gets a slot of its own.
                 Variant pian = Variant::nothing(), nomi(""), valori(""), bag = Variant::nothing(), opz = Variant::nothing();
                 // Indexes follow the parameter list above: libraries 3, transaction 6, plan 9,
                 // run options 14.
                 auto slot = [&a](size_t i, Variant& local) -> Variant& { return a.given(i) ? a[i].deref() : local; };
                 // Only a real Boolean True counts. A Long of -1, which a VB conversion would take
                 // as true, gives False here.
                 const Variant& lancia = a[15].deref();
                 E::ApplStartArgs args{a[0].deref(), CStr(a[1]), CStr(a[2]), a[3].deref(), a[6].deref(), a[7].deref(),
                                       slot(9, pian), slot(10, nomi), slot(11, valori), vb::textOf(a[12]), slot(13, bag),
                                       slot(14, opz), lancia.type() == VT::Boolean && lancia.asBool()};
                 o.IUserObjectApplElab_AvviaElaborazioneRichiamataAppl(args);
                 return Variant();
             },
             dispid::AvviaElaborazioneRichiamataAppl);
    m.method("frmAvvioStampaElab", {}, VT::Object,
             [](E& o, CallArgs&) { return o.form ? asVariant(o.form.get()) : Variant::nothing(); }, dispid::frmAvvioStampaElab);
    return m.build();
}

}  // namespace orv::printjob
