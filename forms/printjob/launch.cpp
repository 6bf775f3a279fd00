// LanciaStampa: the one road by which a print/processing form runs its job.
// Rights, re-entry guard, mirror confirmation, company check, bag defaults,
// grid validations, the instance's confirmation, where clause and formulas,
// schedule, phase 0, action word, export and group parameters, the run
// (multi-company object or the client framework), the queue message and
// phase 2; then one end that shows the findings, gives the tools back, writes
// the closing trace lines and restores the run options. A failure goes
// through the same end, which undoes only what this launch set. However the
// launch ends, the status bar and the notice line say how (launch_outcome.h):
// only a run that was done says that it ended.
#include "forms/common/late_binding.h"
#include "forms/maintenance/error_array.h"
#include "forms/printjob/launch_outcome.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

namespace {
constexpr int32_t kStampaExport = 0x20;
constexpr int32_t kModoElabora = 6;  // LanciaStampa's mode of a processing run
constexpr int32_t kFormScaricata = 364, kDialogoAnnullato = 32755;

Variant emptyList() { return Variant(SafeArray(VarType::Variant)); }

// An error of a launch through the libraries' message display, in an error
// box; the form's unload under way and a cancelled dialog are not worth a word.
void showError(const Variant& display, const ComError& e) {
    if (e.number() == kFormScaricata || e.number() == kDialogoAnnullato) return;
    Variant n(e.number()), d(e.description());
    callWith(display, "VisualizzaMessaggio", {byRef(n), byRef(d), Variant(int32_t{forms::mb::OKOnly | forms::mb::Critical})});
}
}  // namespace

struct PrintJobForm::Launch {
    int32_t modo = 0;
    Variant& bag;
    Variant copia = Variant::nothing(), menuDb = Variant::nothing();
    Variant formule = emptyList(), parametri = emptyList();
    Variant where = Variant(""), orderBy = Variant(""), sql = Variant("");
    Variant azione = Variant(int32_t{0}), errori, warning, aziende = Variant::nothing();
    Variant elabSystem = Variant::nothing(), bkg = Variant::nothing(), puntatore = Variant::nothing();
    Variant transazioneAttiva = Variant(false), warningBloccanti = Variant(false);
    bool begun = false;      // the BEGIN line was written
    bool owns = false;       // this launch set the in-progress flag and took the print tools
    bool reached = false;    // the launch passed its guards: the end shows, saves and restores
    bool postFase0 = true;
    bool risultato = false;
    bool conErrori = false;            // the error list held errors at the end
    Esito esito = Esito::NonEseguita;  // how the launch ended, set where it ends
    std::string motivo;                // the message that refused it, or the error that broke it
    // The launch ends on the message just shown (a refusal's box): it is the reason.
    void rifiutata(std::string testo) {
        esito = Esito::Rifiutata;
        motivo = std::move(testo);
    }
};

void PrintJobForm::LanciaStampa(int32_t modo, Variant& objectParam) {
    Launch l{.modo = modo, .bag = objectParam};
    l.copia = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
    callWith(l.copia, "ImpostaDaXml", {Variant(FotografiaOpzioni())});
    try {
        const std::string tipo = IndTipoElab();
        const int32_t diritto = tipo == "B" && !CBool(getProperty(AbilitazioniProfiliUtenti, "ElaborazioneConsentita")) ? msg::NoElaborazione
                                : tipo == "R" && !CBool(getProperty(AbilitazioniProfiliUtenti, "StampaConsentita"))  ? msg::NoStampa
                                                                                                                   : 0;
        if (diritto != 0) {
            ask(diritto, forms::mb::OKOnly | forms::mb::Critical);
            l.rifiutata(ultimoMessaggio_);
            tellOutcome(l.modo, l.esito, l.motivo);
            return;
        }
        l.menuDb = Variant(CreateObject("ORVMenuDB.clsMenuDB"));
        trace(l.menuDb, "FWK_STAMPE | BEGIN | LanciaStampa");
        l.begun = true;
        if (i_blnLancioInCorso) return;
        i_blnLancioInCorso = true;
        l.owns = true;
        tellStatus("");
        DisabilitaStrumentiStampa();
        launchSteps(l);
        endOfLaunch(l, false);
    } catch (const ComError& e) {
        l.esito = Esito::Interrotta;
        l.motivo = e.description();
        if (!l.owns) {
            // Nothing of the form's was taken yet: the error is this launch's alone.
            showError(service("ORVMsgMTS_clsMsgMTS"), e);
            if (l.begun) trace(l.menuDb, "FWK_STAMPE | END | LanciaStampa");
            tellOutcome(l.modo, l.esito, l.motivo);
            return;
        }
        pointer(1);
        showError(service("ORVMsgMTS_clsMsgMTS"), e);
        endOfLaunch(l, true);
    }
}

void PrintJobForm::launchSteps(Launch& l) {
    setOpt("UsaUltimeImpoStampa", Variant(i_blnUsaUltimeImpoStampa));
    callWith(opzioni_, "PreparaLancio", {Variant(i_blnUsaUltimeImpoStampa), Variant(TipoChiamante == "P")});
    l.reached = true;
    if ((CLng(opt("Esecuzione")) & esecuzione::Mirror) != 0) {
        const std::string server = vb::textOf(optional(tr_, "NomeServerConnessioneMirror", Variant("")));
        if (ask(msg::ConfermaMirror, forms::mb::YesNo | forms::mb::Question, server) == forms::mb::No) {
            l.esito = Esito::Annullata;
            return;
        }
    }
    ultimoMessaggio_.clear();
    if (!ControllaAziende(l.aziende)) {
        l.rifiutata(ultimoMessaggio_);
        return;
    }
    pointer(11);
    if (!l.bag.holdsObject()) {
        Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
        Variant defaults = MultiAzi()
                               ? callWith(i_objMultiAzi, "TornaParametriMultiAzi", {byRef(tr_), byRef(info_), byRef(opzioni_)})
                               : callWith(i_objCorrelazione, "TornaParametri", {byRef(tr_), byRef(info_)});
        if (defaults.holdsObject()) callWith(bag, "AcquisisciParametri", {defaults});
        l.bag.assign(bag);
    }
    if (usrGrigliaParametri1.holdsObject() && CBool(getProperty(usrGrigliaParametri1, "Visible"))) {
        Variant t("");
        if (!CBool(callWith(usrGrigliaParametri1, "ValidaParametri", {byRef(t)}))) {
            ask(msg::ParametriErrati, forms::mb::OKOnly | forms::mb::Critical, vb::textOf(t));
            l.rifiutata(ultimoMessaggio_);
            return;
        }
    }
    if (usrGrigliaSelezioni1.holdsObject() && CBool(getProperty(usrGrigliaSelezioni1, "Visible"))) {
        Variant t("");
        if (!CBool(callWith(usrGrigliaSelezioni1, "ValidaSelezioni", {byRef(t)}))) {
            ask(msg::SelezioniErrate, forms::mb::OKOnly | forms::mb::Critical, vb::textOf(t));
            l.rifiutata(ultimoMessaggio_);
            return;
        }
        t = Variant("");
        if (!CBool(callWith(usrGrigliaSelezioni1, "ValidaParametri", {byRef(t)}))) {
            ask(msg::ParametriErrati, forms::mb::OKOnly | forms::mb::Critical, vb::textOf(t));
            l.rifiutata(ultimoMessaggio_);
            return;
        }
    }
    l.elabSystem = service("ORVSystem_clsElabSystem");
    l.bkg = Variant(CreateObject("ORVUtilitaBKG.clsUtilitaBKG"));
    ControlliToParametri();
    l.orderBy = Variant(OrderBySelezioni);
    if (TipoChiamante != "P") callWith(opzioni_, "PreparaLancioElaborazione", {});
    setOpt("ModalitaEsecuzioneStampa", Variant(l.modo));
    if (!ConfermaLancio()) {
        pointer(0);
        l.esito = Esito::Annullata;
        return;
    }
    if (TipoChiamante != "P") CaricaWhereParametri(l.where, l.orderBy, l.parametri);
    else CaricaWhereGestioni(l.where, l.orderBy, l.parametri);
    // The formulas: of the report, or of a processing without one; the parameter grid
    // loads the query's report parameters again, and without any its formulas stand.
    const bool senzaReport = Trim(NomeReport()).empty();
    const bool griglia = usrGrigliaParametri1.holdsObject();
    auto ricarica = [&] {
        Variant cod(CodQuery);
        return CBool(callWith(usrGrigliaParametri1, "CaricaParametriReport", {byRef(cod)}));
    };
    if (TipoChiamante != "P" && !senzaReport) {
        CaricaFormuleParametri(l.formule, l.parametri);
        if (griglia && !ricarica()) l.formule = getProperty(usrGrigliaParametri1, "Formule");
    }
    if ((IndTipoElab() == "B" || IndTipoElab() == "Z") && senzaReport) {
        if (griglia) callWith(usrGrigliaParametri1, "Inizializza", {byRef(libraries_)});
        if (!griglia || ricarica()) CaricaFormuleParametri(l.formule, l.parametri);
        else l.formule = getProperty(usrGrigliaParametri1, "Formule");
    }
    if (Variant sqlSvc = service("ORVClientApp_clsClientApp"); sqlSvc.holdsObject())
        l.where = callWith(sqlSvc, "ParseSQLPerdataObsoleto", {byRef(l.where)});
    if (d_.puntatoreMouse) {
        l.puntatore = Variant(CreateObject("ORVClientApp.clsPuntatoreMouse"));
        callWith(l.puntatore, "ImpostaPuntatore", {latebound::asVariant(this), Variant(int16_t{11})});
    }
    if (!i_blnUsaUltimeImpoStampa) {
        if (BKG()) {
            const auto& combo = control<forms::Toolbar>("ActGestione").tool("tlbStandard", "mnuModoEsecuzione");
            const std::string scelta =
                combo.listIndex >= 0 && combo.listIndex < static_cast<int32_t>(combo.list.size())
                    ? combo.list[static_cast<size_t>(combo.listIndex)].text
                    : std::string();
            if (scelta == "Pianificata" || scelta == "Pianificata/Mirror") {
                pianifica_ = Variant(CreateObject("ORVSystem.clsElabPianifica"));
                Variant editor(CreateObject("ORVSystem.clsEditorPianifica"));
                callWith(editor, "Modifica", {byRef(pianifica_), Variant(int32_t{0})});
                if (!pianifica_.holdsObject()) {
                    l.esito = Esito::Annullata;
                    return;
                }
            } else {
                pianifica_ = Variant::nothing();
            }
            Variant valore(int32_t{0});
            if (!CBool(callWith(l.bkg, "PreparaPianificazione", {byRef(pianifica_), byRef(valore), byRef(l.errori)}))) return;
            setOpt("ValorePreparazione", valore);
        } else {
            pianifica_ = Variant::nothing();
        }
        if (TipoChiamante == "P" && callback_.holdsObject()) setProperty(callback_, "ElabPianifica", pianifica_);
        if (!EseguiFase0()) {
            l.postFase0 = false;
            return;
        }
    }
    trace(l.menuDb, "FWK_STAMPE | BEGIN | LanciaStampa - post Fase0");
    if (!RecuperaElabActionBKG(IndTipoElab(), NomeReport(), BKG(), l.azione)) return;
    if ((CLng(l.azione) & kStampaExport) != 0 && !CaricaParametriEsporta(vb::textOf(l.orderBy), opzioni_, l.errori)) return;
    if (ElabGruppi() && !CreaParametriGruppo(l.bag)) return;
    callWith(l.copia, "ImpostaDaXml", {Variant(FotografiaOpzioni())});
    if (MultiAzi()) {
        l.risultato = CBool(callWith(i_objMultiAzi, "AvviaElaboraMultiAzi",
                                     {byRef(controlli_), byRef(l.formule), byRef(l.parametri), byRef(tr_), byRef(l.azione),
                                      byRef(l.errori), byRef(l.warning), byRef(l.where), i_clsDatiValuta, byRef(info_),
                                      byRef(opzioni_), byRef(l.elabSystem), byRef(l.aziende), byRef(l.sql),
                                      byRef(l.transazioneAttiva), byRef(l.warningBloccanti), byRef(l.bag),
                                      byRef(pianifica_)}));
    } else {
        Variant app = service("ORVClientApp_clsClientApp");
        l.risultato = CBool(callWith(app, "AvviaElaboraRicorsivaBKG",
                                     {byRef(i_objElabora), byRef(controlli_), byRef(l.formule), byRef(l.parametri),
                                      byRef(tr_), byRef(l.azione), byRef(l.errori), byRef(l.warning), byRef(l.where),
                                      byRef(i_clsDatiValuta), byRef(info_), byRef(opzioni_), byRef(l.elabSystem), byRef(l.sql),
                                      Variant(false), byRef(l.warningBloccanti), byRef(l.bag), byRef(pianifica_),
                                      byRef(vba_)}));
    }
    if (l.puntatore.holdsObject()) callWith(l.puntatore, "Ripristina", {});
    if (!l.risultato) return;
    l.esito = Esito::Eseguita;
    if (BKG() && !i_blnUsaUltimeImpoStampa && NomeTestCase.empty()) {
        // Only an information: a notice, nothing waits for it.
        ask(msg::Accodata, forms::mb::OKOnly | forms::mb::Information);
        l.esito = Esito::Accodata;
        l.motivo = ultimoMessaggio_;
    }
    if (!BKG() && !MultiAzi()) EseguiFase2(opzioni_, l.parametri, l.errori, CLng(l.azione));
}

bool PrintJobForm::showFindings(Launch& l, bool failed) {
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    auto test = [&](const char* name, std::vector<Variant> args) { return util.holdsObject() && CBool(callWith(util, name, std::move(args))); };
    const bool e = test("EsistonoErrori", {byRef(l.errori)});
    const bool w1 = test("EsistonoWarningTipo", {byRef(l.warning), Variant(int16_t{1})});
    const bool w2 = test("EsistonoWarningTipo", {byRef(l.warning), Variant(int16_t{2})});
    const bool w3 = test("EsistonoWarningTipo", {byRef(l.warning), Variant(int16_t{3})});
    Variant app = service("ORVClientApp_clsClientApp");
    auto list = [&] {
        callWith(app, "VisualizzaErrori", {byRef(l.errori), Variant(caption()), latebound::asVariant(this), Variant(true), byRef(l.warning)});
        if (e) {
            // The form's wrapper array and, in step with it, each wrapper's parameter name.
            const WrapperSlots slots = classiVisuali();
            const std::vector<std::string> chiavi = nomiClassiVisuali();
            Variant wrappers = emptyList(), nomi = emptyList(), nessuno = Variant::nothing();
            if (!slots.empty()) {
                SafeArray w(0, static_cast<int32_t>(slots.size()) - 1), n(0, static_cast<int32_t>(slots.size()) - 1);
                for (size_t i = 0; i < slots.size(); ++i) {
                    const auto at = static_cast<int32_t>(i);
                    w.set(at, slots[i] ? latebound::asVariant(slots[i].get()) : Variant::nothing());
                    n.set(at, Variant(i < chiavi.size() ? chiavi[i] : std::string()));
                }
                wrappers = Variant(std::move(w));
                nomi = Variant(std::move(n));
            }
            callWith(util, "SegnalaCampiErrati", {byRef(l.errori), byRef(wrappers), nomi, nessuno});
        }
    };
    const std::string tipo = IndTipoElab();
    l.conErrori = e;
    if (BKG()) {
        if (e || w1 || w2 || w3) list();
        return e || w1 || w2 || w3;
    }
    bool shown = false;
    if (tipo == "R" || tipo == "Z" || (tipo == "B" && ElabGUID().empty())) {
        if ((shown = e || w2 || w3 || (failed && w1))) list();
    } else if (tipo == "B") {
        if ((shown = l.modo != 0 || e || w1 || w2 || w3)) {
            Variant no(false), si(true), vuoto(""), f = latebound::asVariant(this);
            callWith(app, "ReportFineElaborazione",
                     {byRef(l.errori), byRef(l.warning), Variant(ElabGUID()), Variant(caption()), byRef(f), byRef(no), byRef(si), byRef(vuoto)});
        }
    }
    return shown;
}

// How the launch ended, in the notice line and in the status bar. A run that
// was done and listed its findings has told the person already; a queued run
// has its own notice, which the status bar repeats.
void PrintJobForm::tellOutcome(int32_t modo, Esito esito, const std::string& motivo, bool elencato) {
    const std::string text = testoEsito(modo == kModoElabora, esito, motivo);
    if (esito == Esito::Eseguita && elencato) return;
    if (esito != Esito::Accodata) forms::Notice(text, caption());
    tellStatus(text);
}

void PrintJobForm::tellStatus(const std::string& text) {
    // The third panel: the first holds the company, the second the report, the fourth the printer.
    if (auto* bar = dynamic_cast<forms::StatusBar*>(find("staBarraStato")); bar && bar->panels() >= 3) bar->setPanelText(3, text);
}

void PrintJobForm::endOfLaunch(Launch& l, bool failed) {
    // Each closing step runs even when one before it fails; the first failure is shown.
    std::optional<ComError> first;
    auto step = [&](auto&& f) {
        try {
            f();
        } catch (const ComError& e) {
            if (!first) first = e;
        }
    };
    bool elencato = false;
    if (l.reached) {
        if (!failed) step([&] { Save_Xml_Default_Stampe_Elab(); });
        pointer(1);
        step([&] { elencato = showFindings(l, failed); });
    }
    if (l.esito == Esito::NonEseguita && l.conErrori && l.motivo.empty()) l.motivo = kVedereErrori;
    // A run done whose informations were not listed tells them with its end (what it did).
    if (l.esito == Esito::Eseguita && !elencato)
        for (int32_t i = 0, n = maintenance::entryCount(l.warning); i < n; ++i)
            l.motivo += (l.motivo.empty() ? "" : "; ") + maintenance::entryAt(l.warning, i).description;
    step([&] { tellOutcome(l.modo, l.esito, l.motivo, elencato); });
    l.formule = l.parametri = Variant::nothing();
    l.elabSystem = l.bkg = l.aziende = l.puntatore = Variant::nothing();
    if (l.owns) {
        i_blnLancioInCorso = false;
        step([&] { RiabilitaStrumentiStampa(); });
    }
    step([&] {
        if (l.postFase0) trace(l.menuDb, "FWK_STAMPE | END | LanciaStampa - post Fase0");
        trace(l.menuDb, "FWK_STAMPE | END | LanciaStampa");
    });
    l.menuDb = Variant::nothing();
    if (failed || TipoChiamante != "P") step([&] { callWith(opzioni_, "ImpostaDaXml", {getProperty(l.copia, "XmlElabOpzioni")}); });
    if (TipoChiamante == "P") step([&] { Unload(forms::unload::FormCode); });
    if (first) {
        try {
            showError(service("ORVMsgMTS_clsMsgMTS"), *first);
        } catch (const ComError&) {  // nothing left to tell the user with
        }
    }
}

}  // namespace orv::printjob
