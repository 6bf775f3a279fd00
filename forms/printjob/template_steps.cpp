// The form's calls into the template's run-time units: each step hands its
// unit what it takes from the form (the session's services, the wrappers,
// the toolbar and tabs, the menu database's reads with bound values), and the
// template's commands that reach those units: the test-case commands, the
// output and archive combos, the restore of the selection, the telephone
// call and the printer set-up.
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "forms/printjob/saved_settings.h"
#include "forms/printjob/toolbar_state.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/control.h"
#include "platform/forms/toolbar.h"
#include "suite/interfaces/printer_settings.h"

namespace orv::printjob {

using latebound::byRef;
using latebound::callWith;
using latebound::optional;

namespace {
constexpr const char* kSqlOpzioneUtente =
    "SELECT des_valore FROM SY_OPZIONI_UTENTE WHERE cod_utente = ? AND cod_opzione = ?";
constexpr const char* kSqlOpzioneGenerale = "SELECT des_valore FROM SY_OPZIONI_GENERALI WHERE cod_opzione = ?";

// The session's services, as the phases take them.
PhaseContext phases(const PrintJobForm& f, const std::string& stampante) {
    return PhaseContext{f.Libraries(), f.service("ORVTransazione_clsTransazione"), f.service("ORVSystem_clsInfoSystem"),
                        stampante};
}

// A read of the menu database with the transaction by reference and the values bound to the "?" markers.
Ref<ado::Recordset> menuRead(Variant& tr, const std::string& sql, const std::vector<Variant>& values) {
    Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
    std::vector<Variant> args{byRef(tr), Variant(sql)};
    if (!values.empty()) {
        SafeArray bound(0, static_cast<int32_t>(values.size()) - 1);
        for (size_t i = 0; i < values.size(); ++i) bound.at(static_cast<int32_t>(i)) = values[i];
        args.emplace_back(std::move(bound));
    }
    return callWith(menu, "ApriRsSistema", std::move(args)).asObject<ado::Recordset>();
}

// The first column of the first row, as text; "" when there is none or it is Null.
std::string firstValue(const Ref<ado::Recordset>& rs) {
    if (!rs || rs->RecordCount() == 0) return {};
    rs->MoveFirst();
    return vb::textOf(rs->Fields(Variant(int32_t{0})).Value());
}

// The text of the chosen entry of a combo tool; "" without a choice.
std::string chosenText(const forms::Tool& t) {
    if (t.listIndex < 0 || t.listIndex >= static_cast<int32_t>(t.list.size())) return {};
    return t.list[static_cast<size_t>(t.listIndex)].text;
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
    PreviewContext p{TipoChiamante, NomeReport(), DesProgramma(), ElabGUID(), IndTipoElab(), vb::textOf(opt("NomeStampante")),
                     static_cast<int16_t>(vb::CInt(opt("NumeroCopie"))), NumeroCopieDefault, &chiaveAnteprima_,
                     latebound::asVariant(this), i_colAnteprime};
    return printjob::EseguiFase2(c, p, opzioni, parametri, errori, azione);
}

void PrintJobForm::DisabilitaStrumentiStampa() {
    printjob::DisabilitaStrumentiStampa(control<forms::Toolbar>("ActGestione"), statiStrumenti_);
}
void PrintJobForm::RiabilitaStrumentiStampa() {
    printjob::RiabilitaStrumentiStampa(control<forms::Toolbar>("ActGestione"), statiStrumenti_);
}

bool PrintJobForm::CreaParametriGruppo(Variant& objectParam) {
    return printjob::CreaParametriGruppo(i_arrRigheElabGruppi, objectParam);
}

// ---- Saved job settings ------------------------------------------------------------------------

namespace {
// Where the entry's settings are kept; and the user's switch, read anew at every reading and writing.
SavedSettingsEntry savedEntry(const PrintJobForm& f, const Variant& info) {
    return SavedSettingsEntry{f.service("ORVSystem_clsElabSystem"), info, f.SubVoceGestione(), f.CodQuery, f.NomeTestCase};
}
bool savedSwitch(Variant& tr, const Variant& info) {
    const std::string user = vb::textOf(optional(info, "CodUtente", Variant("")));
    return firstValue(menuRead(tr, kSqlOpzioneUtente, {Variant(user), Variant(kOpzioneSalvaImpostazioni)})) == "1";
}
}  // namespace

void PrintJobForm::Save_Xml_Default_Stampe_Elab() {
    printjob::Save_Xml_Default_Stampe_Elab(savedSwitch(tr_, info_), savedEntry(*this, info_), classiVisuali(), *this);
}

// A file that is there but refused says why; the form stays as it was.
void PrintJobForm::Load_Xml_Default_Stampe_Elab() {
    const LoadOutcome out =
        printjob::Load_Xml_Default_Stampe_Elab(savedSwitch(tr_, info_), savedEntry(*this, info_), classiVisuali(), *this);
    if (out.problema) ask(out.problema, forms::mb::OKOnly | forms::mb::Exclamation, out.dettaglio);
}

void PrintJobForm::Delete_Xml_Default_Stampe_Elab() { printjob::Delete_Xml_Default_Stampe_Elab(savedEntry(*this, info_)); }

// ---- Control snapshot and the user's layout --------------------------------------------------------

void PrintJobForm::SalvaStatoControlli() { printjob::SalvaStatoControlli(classiVisuali(), i_snapshot); }

void PrintJobForm::ImpostaDefaultUtente(bool inizializzaControlli) {
    LayoutSource source;
    source.loading = i_blnCaricamento;
    source.rows = [this] {
        Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
        Variant documento = opt("DocumentoArchivio");
        return callWith(util, "TornaLayoutUtente",
                        {byRef(tr_), Variant(SubVoceGestione()), documento, Variant(CodQuery)})
            .asObject<ado::Recordset>();
    };
    source.query = [this](const std::string& sql) {
        Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
        return callWith(menu, "ApriRsSolaLettura", {byRef(tr_), Variant(sql)}).asObject<ado::Recordset>();
    };
    source.rifiutata = [this](const std::string& controllo, int32_t numero, const std::string& motivo) {
        ask(numero, forms::mb::OKOnly, "Elenco " + controllo + ":", motivo);
    };
    source.form = this;
    source.year = vb::Year(Variant(vb::Now()));
    printjob::ImpostaDefaultUtente(inizializzaControlli, classiVisuali(), i_snapshot, source);
}

// ---- Toolbar combos ----------------------------------------------------------------------------------

void PrintJobForm::CaricaComboToolbar() {
    ComboInputs in;
    Variant params = service("ParametriAppMTS_clsParametriAppMTS");
    try {
        in.backgroundOffered = params.holdsObject() && vb::CBool(callWith(params, "ElaborazioneBKGAbilitata", {byRef(tr_)}));
    } catch (const ComError& e) {  // application parameters without the test offer no background run
        if (e.number() != vberr::MemberNotSupported) throw;
    }
    in.mirror = Mirror();
    in.defaultOutputMultipli = DefaultOutputMultipli;
    in.outputMultipli = vb::CBool(opt("OutputMultipli"));
    in.codMetaQuery = CodMetaQuery;
    in.codSubvoce = CodSubvoce();
    in.modalitaTestCase = firstValue(menuRead(tr_, kSqlOpzioneGenerale, {Variant("modalita_testcase")}));
    printjob::CaricaComboToolbar(control<forms::Toolbar>("ActGestione"), i_combo, in,
                                 [this](const std::string& sql, const std::vector<Variant>& values) {
                                     return menuRead(tr_, sql, values);
                                 });
}

void PrintJobForm::AggiornaIndiceComboToolbar() {
    int32_t esecuzione = vb::CLng(opt("Esecuzione"));
    const int32_t prima = esecuzione;
    printjob::AggiornaIndiceComboToolbar(control<forms::Toolbar>("ActGestione"), esecuzione, Mirror(), DefaultOutputMultipli);
    if (esecuzione != prima) setOpt("Esecuzione", Variant(esecuzione));
}

void PrintJobForm::AbilitaToolbar() {
    ToolbarInputs in;
    in.reportEntry = StampaAbilitata;
    in.groupDriver = ElabGruppi();
    in.groupMember = ChiamataDaElabGruppi();
    in.background = BKG();
    in.multiCompany = MultiAzi();
    in.multipleOutput = vb::CBool(opt("OutputMultipli"));
    in.unattended = vb::CLng(opt("ModalitaEsecuzioneForm")) == mef::Background;
    in.processingRight = AbilitazioniProfiliUtenti.holdsObject() &&
                         vb::CBool(latebound::optional(AbilitazioniProfiliUtenti, "ElaborazioneConsentita", Variant(false)));
    in.baseProcessing = ElaborazioneBase;
    in.outputChoice = DefaultOutputMultipli != 0;
    in.archiving = ArchiviazioneGestitaEAbilitata();
    in.printerAvailable = i_blnStampanteDisponibile;
    in.sendTextEmpty = vb::textOf(optional(info_, "TestoInvio", Variant(""))).empty();
    in.faxAllowed = vb::CBool(latebound::optional(service("ORVSystem_clsElabSystem"), "FlgAbilFax", Variant(false)));
    auto& bar = control<forms::Toolbar>("ActGestione");
    printjob::AbilitaToolbar(bar, in);
    // The grid menu's row, export and layout commands work on the current grid:
    // a window without one offers them disabled.
    for (const auto& b : bar.bands())
        if (b.name == kBandGriglia)
            for (const auto& t : b.tools) t->enabled = GrigliaCorrente.holdsObject();
}

// The output combo refills the archive documents when the flag changes; the
// archive combo, only while archiving is managed and enabled, stores the
// chosen document and shows the parameter pages that document wants.
bool PrintJobForm::comboTemplate(const std::string& tool) {
    auto& bar = control<forms::Toolbar>("ActGestione");
    if (tool == "mnuOutputMultipli") {
        const forms::Tool& t = bar.tool(kBandStandard, tool);
        const std::string scelta = chosenText(t);
        if (!t.list.empty() && !scelta.empty()) {
            const bool prima = vb::CBool(opt("OutputMultipli"));
            bool ora = prima;
            if (scelta == "Output Multipli") ora = true;
            if (scelta == "Output Singolo") ora = false;
            if (ora != prima) {
                setOpt("OutputMultipli", Variant(ora));
                CaricaComboArchivia(bar, i_combo, DefaultOutputMultipli, ora);
            }
        }
        AbilitaToolbar();
        return true;
    }
    if (tool == "mnuArchivia") {
        if (!ArchiviazioneGestitaEAbilitata()) return true;
        const forms::Tool& t = bar.tool(kBandStandard, tool);
        const bool scelto = !t.list.empty() && t.listIndex > 0 && t.listIndex < static_cast<int32_t>(t.list.size());
        const int32_t documento = scelto ? t.list[static_cast<size_t>(t.listIndex)].itemData : 0;
        setOpt("UsaGenericElab", Variant(scelto));
        setOpt("DocumentoArchivio", Variant(documento));
        ImpostaTabDocumento(i_combo, control<forms::TabControl>("tabStampaElab"), i_strTabVisibili, documento,
                            [this] { ImpostaDefaultUtente(true); });
        AbilitaToolbar();
        return true;
    }
    return false;
}

// ---- Commands ---------------------------------------------------------------------------------------

std::vector<std::string> PrintJobForm::nomiClassiVisuali() {
    std::vector<std::string> chiavi;
    for (const Ref<forms::FieldWrapper>& w : classiVisuali()) {
        const std::string name = w ? w->Name() : std::string();
        chiavi.push_back(name.size() > 3 ? name.substr(3) : std::string());
    }
    return chiavi;
}

bool PrintJobForm::comandoTemplate(const std::string& tool) {
    if (tool == "mnuTCApri" || tool == "mnuTCSalva" || tool == "mnuTCSalvaConNome" || tool == "mnuTCElimina") {
        std::string nome = tool;
        GestioneTestCase(nome);
        return true;
    }
    if (tool == "mnuRipristinaSel") {
        RipristinaSelezione();
        return true;
    }
    if (tool == "mnuImpostaStampante") {
        ImpostaStampante();
        return true;
    }
    if (tool == "mnuVoip") {
        VoipContext c{[this](const std::string& sql, const std::vector<Variant>& values) { return menuRead(tr_, sql, values); },
                      CodSubvoce(), nullptr, nullptr, libraries_};
        const WrapperSlots wrappers = classiVisuali();
        std::vector<std::string> chiavi = nomiClassiVisuali();
        chiavi.resize(wrappers.size());
        c.wrappers = &wrappers;
        c.chiavi = &chiavi;
        AvviaVoip(*this, c, i_objVoip);
        return true;
    }
    return false;
}

// The test-case recorder's dialog names the test case; "mnuTCSalva" with a
// name already set saves at once. The caption shows the test case.
void PrintJobForm::GestioneTestCase(std::string& tool) {
    if (tool == "mnuTCSalva" && !NomeTestCase.empty()) {
        Save_Xml_Default_Stampe_Elab();
    } else {
        Variant recorder(CreateObject("ORVClient.clsTestCase"));
        Variant nome(tool);
        Variant dialogo = callWith(recorder, "Dialogo",
                                   {service("ORVSystem_clsElabSystem"), byRef(nome),
                                    optional(info_, "CodAzienda", Variant("")), Variant(NomeTestCase),
                                    Variant(SubVoceGestione()), Variant(CodQuery)});
        callWith(dialogo, "Show", {Variant(int16_t{1})});
        NomeTestCase = vb::textOf(getProperty(dialogo, "NomeTestCase"));
        tool = vb::textOf(getProperty(dialogo, "Strumento"));
        if (tool == "mnuTCApri") Load_Xml_Default_Stampe_Elab();
        else if (tool == "mnuTCSalva" || tool == "mnuTCSalvaConNome") Save_Xml_Default_Stampe_Elab();
    }
    tellTestCase(tool);
    setCaption(NomeTestCase.empty() ? DesProgramma() : DesProgramma() + " - TestCase: " + NomeTestCase);
}

// What a test-case command did, in the notice line: the case saved, or why the user's settings switch kept it from being written or read.
void PrintJobForm::tellTestCase(const std::string& tool) {
    const bool salva = tool == "mnuTCSalva" || tool == "mnuTCSalvaConNome";
    if ((!salva && tool != "mnuTCApri") || NomeTestCase.empty()) return;
    if (!savedSwitch(tr_, info_))
        forms::Notice(std::string(salva ? "Test case non salvato" : "Test case non aperto") +
                          ": il salvataggio delle impostazioni di stampe ed elaborazioni non è attivo per l'utente.",
                      caption());
    else if (salva)
        forms::Notice("Test case \"" + NomeTestCase + "\" salvato.", caption());
}

// The printer-settings object's set-up window, named after the program and
// keyed by sub-item and report, chooses the report's printer; the object then
// answers the key's printer, which becomes the printer of the last settings
// and the run options' printer. Any failure ends the command silently and
// keeps the printer, the flag and the run options as they were.
void PrintJobForm::ImpostaStampante() {
    try {
        Variant impostazioni(CreateObject(client::printers::kProgId));
        {
            Variant finestra = callWith(impostazioni, "FinestraImpostazioni", {byRef(libraries_)});
            letProperty(finestra, "NomeOggetto", Variant(DesProgramma()));
            letProperty(finestra, "ChiaveOggetto", Variant(chiaveStampante()));
            callWith(finestra, "Show", {Variant(int16_t{1}), latebound::asVariant(this)});
        }
        Variant disponibile(i_blnStampanteDisponibile);
        const std::string stampante =
            vb::textOf(callWith(impostazioni, "StampanteChiave",
                          {Variant(chiaveStampante()), byRef(disponibile), latebound::asVariant(&control("staBarraStato")),
                           latebound::asVariant(&control("ActGestione"))}));
        setOpt("NomeStampante", Variant(stampante));
        stampanteScelta_ = stampante;
        i_blnStampanteDisponibile = vb::CBool(disponibile);
    } catch (const ComError&) {
    }
}

// ---- Group processing -----------------------------------------------------------------------------

bool PrintJobForm::ElabGruppiTornaObjctParam(Variant& objectParam) {
    bool risposta = true;
    Variant formule(CreateObject("ORVClientApp.clsCollection")), parametri(CreateObject("ORVClientApp.clsCollection"));
    callWith(opzioni_, "PreparaLancio", {Variant(i_blnUsaUltimeImpoStampa), Variant(false)});
    if (!i_objObjectParam.holdsObject()) i_objObjectParam = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    ControlliToParametri();
    if (TipoChiamante != "P") callWith(opzioni_, "PreparaLancioElaborazione", {});
    Variant where(""), orderBy("");
    if (TipoChiamante != "P") CaricaWhereParametri(where, orderBy, parametri);
    else CaricaWhereGestioni(where, orderBy, parametri);
    if (!vb::Trim(NomeReport()).empty() && TipoChiamante != "P") CaricaFormuleParametri(formule, parametri);
    if (Variant sqlSvc = service("ORVClientApp_clsClientApp"); sqlSvc.holdsObject())
        where = callWith(sqlSvc, "ParseSQLPerdataObsoleto", {byRef(where)});
    Variant azione(int32_t{0});
    RecuperaElabActionBKG(IndTipoElab(), NomeReport(), BKG(), azione);
    if ((vb::CLng(azione) & 0x20) != 0) {
        Variant errori;
        risposta = CaricaParametriEsporta(vb::textOf(orderBy), opzioni_, errori);
    }
    if (risposta) {
        Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
        Variant nessuno = Variant::nothing();
        objectParam.assign(callWith(util, "ImpacchettaParametriElaborazione",
                                    {byRef(controlli_), byRef(formule), byRef(parametri), byRef(where), i_clsDatiValuta, byRef(info_),
                                     Variant(""), byRef(i_objObjectParam), byRef(azione), byRef(opzioni_),
                                     service("ORVSystem_clsElabSystem"), Variant(false), byRef(nessuno)}));
    }
    return risposta;
}

// ---- Company list ----------------------------------------------------------------------------------

void PrintJobForm::collegaListaAziende() {
    CompanyList& l = i_listaAziende;
    l.grid = &control<grids::clsGridDettWeb>("cvdetMultiAzi");
    l.cmdSelect = find("cmdSelect");
    l.cmdDeselect = find("cmdDeselect");
    l.multiAzi = i_objMultiAzi;
    l.transazione = tr_;
    l.infoSystem = info_;
    l.controlliToParametri = [this] { ControlliToParametri(); };
    l.caricaWhere = [this](Variant& where, Variant& orderBy) {
        Variant parametri(CreateObject("ORVClientApp.clsCollection"));
        if (TipoChiamante == "P") CaricaWhereGestioni(where, orderBy, parametri);
        else CaricaWhereParametri(where, orderBy, parametri);
    };
    l.messaggio = [this](int32_t numero) { ask(numero, forms::mb::OKOnly); };
    auto click = [this](const char* name, std::function<void()> f) {
        if (forms::Control* c = find(name)) on(*c, forms::ctlev::Click, [f = std::move(f)](std::span<Variant>) { f(); });
    };
    auto carica = [this] {
        i_listaAziende.controlli = controlli_;
        i_listaAziende.CaricaListaAziende(MultiAzi());
        controlli_ = i_listaAziende.controlli;
    };
    click("cmdRicercaAziende", carica);
    click("cmdSelect", [this] { i_listaAziende.SelezionaAziende(true); });
    click("cmdDeselect", [this] { i_listaAziende.SelezionaAziende(false); });
    // A button of the page that takes the focus brings the "Multi azienda" page to the front.
    for (const char* name : {"cmdRicercaAziende", "cmdSelect", "cmdDeselect"})
        if (forms::Control* c = find(name))
            on(*c, forms::ctlev::GotFocus, [this](std::span<Variant>) {
                auto& tab = control<forms::TabControl>("tabStampaElab");
                if (const int16_t m = IndiceTab(tab, "Multi azienda"); m >= 0) tab.setTab(m);
            });
}

// Without a company list the current company is the only one, and it is
// eligible; with the template's list, the ticked companies (the list is
// loaded first, every row ticked, when its page is not shown: outside a
// multi-company session or for the caller kind that hides the page).
bool PrintJobForm::TornaAziendeSelezionate(Variant& aziende) {
    if (!i_listaAziende.grid) return !MultiAzi();
    const bool multiSessione = vb::CLng(optional(info_, "TipoSessione", Variant(int32_t{0}))) == 8;
    i_listaAziende.controlli = controlli_;
    const bool ok = i_listaAziende.TornaAziendeSelezionate(aziende, !multiSessione || chiamanteSenzaPagineMulti(), MultiAzi());
    controlli_ = i_listaAziende.controlli;
    return ok;
}

}  // namespace orv::printjob
