/*
 * Builds the window of a print job, loads it around the job's own objects and takes it down again.
 * Inizializza must come first, since the load finds the transaction, the info system and the run
 * options through what it stores. The load creates the job's objects, wraps the status bar and the
 * toolbar and settles the execution mode; the first activation restores the window's placement,
 * and the unload saves it and reports to the caller. Settings such as BKG and MultiAzi live in the
 * run options object, which the form may share with its caller, and not in fields of the form.
 */
#include "forms/printjob/printjob_form.h"
#include "forms/printjob/toolbar_state.h"

#include <cmath>

#include "forms/common/late_binding.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/tab_order.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "suite/interfaces/printer_settings.h"
#include "suite/utilities/validation_state.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

using forms::Form;
using forms::Geometry;

namespace {
// The Win32 predefined handle HKEY_CURRENT_USER. Its top bit is set, so as a signed Long it is
// negative: -2147483647.
constexpr int32_t kHkcu = static_cast<int32_t>(0x80000001);
// The tab pages every print/processing form has, in order.
const std::vector<std::string> kPagine{"Parametri", "Generale", "Stampa", "Selezioni", "Multi azienda"};

// Gives eight upper-case digits, highest four bits first: 255 becomes 000000FF and -1 becomes
// FFFFFFFF.
std::string hex(int32_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (int shift = 28; shift >= 0; shift -= 4) s += digits[(static_cast<uint32_t>(n) >> shift) & 0xF];
    return s;
}
}  // namespace

// An empty side adds neither parentheses nor AND, so the other comes back unchanged, and two empty
// sides give an empty text. With "a=1 OR b=2" and "c=3" the result is "(a=1 OR b=2)", a line
// break, then "AND (c=3)".
std::string joinFixedWhere(const std::string& where, const std::string& fissa) {
    if (fissa.empty()) return where;
    if (where.empty()) return fissa;
    // Each side in parentheses, so that an OR on either side cannot widen the other.
    return "(" + where + ")\nAND (" + fissa + ")";
}

// Builds only the frame that print forms share; the job's own controls come in the load, through
// CreaControlli. The names given here are the keys by which the load, the activation and the
// unload find the controls and tools again, so a renamed one has to change there too.
PrintJobForm::PrintJobForm(const PrintJobDescriptor& d) : Form(std::string(d.formName), ""), d_(d) {
    using namespace orv::forms;
    auto& bar = add<Toolbar>("ActGestione");
    bar.setGeometry({0, 0, 8000, 400});
    // Each band's tools with the caption a person reads; the three menu bands
    // (test cases, the current grid, help) open as menus.
    struct Strumento {
        const char* name;
        const char* caption;
    };
    // An empty caption, as tlbStandard passes, leaves the band without one.
    auto band = [&](const char* name, const char* caption, std::initializer_list<Strumento> tools) {
        for (const Strumento& t : tools) bar.addTool(name, t.name, ToolKind::Button, t.caption);
        if (*caption) bar.setBandCaption(name, caption);
    };
    band("tlbStandard", "", {{"mnuAnteprimaStampa", "Anteprima"}, {"mnuStampa", "Stampa"}, {"mnuEseguiStampa", "Esegui stampa"},
                             {"mnuSalvaStampa", "Salva stampa"}, {"mnuQueryEsporta", "Esporta query"},
                             {"mnuInviaReport", "Invia report"}, {"mnuInviaFax", "Invia fax"}, {"mnuElabora", "Elabora"},
                             {"mnuImpostaStampante", "Imposta stampante"}, {"mnuRitornaChiudi", "Ritorna e chiudi"},
                             {"mnuChiudi", "Chiudi"}});
    // The combo tools carry their caption as a tooltip as well, which the buttons of the bands do
    // not get here.
    for (auto [t, caption] : {std::pair{"mnuModoEsecuzione", "Modalità di esecuzione"}, std::pair{"mnuOutputMultipli", "Output"},
                              std::pair{"mnuArchivia", "Archiviazione"}})
        bar.addTool("tlbStandard", t, ToolKind::Combo, caption).toolTipText = caption;
    band("mnbMain", "Test case", {{"TestCase", "Test case"}, {"mnuTCApri", "Apri test case"}, {"mnuTCSalva", "Salva test case"},
                                  {"mnuTCSalvaConNome", "Salva test case con nome"}, {"mnuTCElimina", "Elimina test case"},
                                  {"mnuRipristinaSel", "Ripristina selezione"}});
    band(kBandGriglia, "Griglia",
         {{"mnuInserisciRiga", "Aggiungi riga"}, {"mnuInserisciRigaMezzo", "Inserisci riga"}, {"mnuEliminaRiga", "Elimina riga"},
          {"mnuTrovaGriglia", "Trova"}, {"expXLS", "Esporta in Excel"}, {"expASCII", "Esporta in testo"},
          {"expCSV", "Esporta in CSV"}, {"expPRN", "Esporta in PRN"}, {"mnuConfLayoutCom", "Configura layout comune"},
          {"mnuConfLayoutAzi", "Configura layout aziendale"}, {"mnuConfLayoutPro", "Configura layout del programma"},
          {"mnuConfLayoutPers", "Configura layout personale"}, {"mnuResetLayoutAsVista", "Layout come la vista"},
          {"mnuResetLayoutAsUte", "Layout come il personale"}, {"mnuResetLayoutAsPro", "Layout come il programma"},
          {"mnuResetLayoutAsCom", "Layout come il comune"}, {"mnuResetLayoutAsAzi", "Layout come l'aziendale"},
          {"mnuResetLayoutAsDef", "Layout predefinito"}, {"mnuSalvaLayoutPersonale", "Salva layout personale"},
          {"mnuSalvaLayoutPro", "Salva layout del programma"}, {"mnuSalvaLayoutAziendale", "Salva layout aziendale"},
          {"mnuSalvaLayoutComune", "Salva layout comune"}});
    band("mnbHelp", "?",
         {{"mnuSommario", "Sommario"}, {"mnuGuidaInLinea", "Guida in linea"}, {"mnuGuidaRapida", "Guida rapida"},
          {"mnuProdotti", "Prodotti"}, {"mnuSupportoTecnico", "Supporto tecnico"}, {"mnuAggiornamento", "Aggiornamento"},
          {"mnuHomePage", "Home page"}, {"mnuHomeOrv", "Home page ORV"}, {"miHAbout", "Informazioni su"}});
    auto& fra = add<Frame>("fragestione", "");
    fra.setBorder(false);
    fra.setGeometry({0, 400, 8000, 4000});
    // Leaves a margin of 60 inside the frame: 60 + 7880 + 60 makes its width of 8000, and 60 +
    // 3880 + 60 its height of 4000.
    addIn<TabControl>(&fra, -1, "tabStampaElab", kPagine).setGeometry({60, 60, 7880, 3880});
    // Sits right below the frame: 400 of toolbar and 4000 of frame put it at 4400. ImpostaForm
    // uses panel 4 for the printer.
    add<StatusBar>("staBarraStato", 4).setGeometry({0, 4400, 8000, 300});
}

PrintJobForm::~PrintJobForm() = default;

// Asks the library collection at each call, so the answer is Nothing before Inizializza and again
// after releaseAll. Code that may run at such a time has to test the result, as ask does.
Variant PrintJobForm::service(std::string_view key) const {
    if (!libraries_.holdsObject()) return Variant::nothing();
    return callWith(libraries_, "Item", {Variant(std::string(key))});
}

void PrintJobForm::Inizializza(Variant& libraries, Variant& opzioni, Variant& parametriUs, Variant& vbaGest, Variant& vba,
                               Variant& pianifica) {
    libraries_ = libraries.deref();
    opzioni_ = opzioni.deref();
    // A start without run options works on a fresh set of its own; the caller's variable stays as it is.
    if (!opzioni_.holdsObject()) opzioni_ = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
    ParametriUs = parametriUs.deref();
    vbaGest_ = vbaGest.deref();
    vba_ = vba.deref();
    pianifica_ = pianifica.deref();
    // Both come out of the library collection, so libraries_ must be set by now.
    tr_ = service("ORVTransazione_clsTransazione");
    info_ = service("ORVSystem_clsInfoSystem");
    // The user-query settings that the shell passes among the user-service parameters, each a
    // (name, value) pair stored under its name.
    auto value = [&](const char* key) -> Variant {
        // A missing entry gives Empty, which the readers below turn into 0 or an empty text. An
        // entry that is there but is no array raises a type mismatch that names its key.
        if (!ParametriUs.holdsObject() || !CBool(callWith(ParametriUs, "Esiste", {Variant(key)}))) return Variant();
        const Variant pair = callWith(ParametriUs, "Item", {Variant(key)});
        if (!pair.isArray()) throw vbError(vberr::TypeMismatch, key);
        return pair.asArray().at(1).deref();
    };
    const Variant prog = value("FWK_MENU_QUERYUTE");
    // The blank test comes first because VB's CLng raises a type mismatch on an empty string.
    ProgQueryUtente = vb::textOf(prog).empty() ? 0 : CLng(prog);
    DesParametriQuery = vb::textOf(value("FWK_MENU_QUERY_PARAMETRI"));
}

// ---- Run-options properties ------------------------------------------------------------------

Variant PrintJobForm::opt(std::string_view name) const {
    // Reading or writing an option without an options object raises "object variable not set", so
    // the properties built on these two functions can be used only after Inizializza.
    if (!opzioni_.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "opzioni di elaborazione");
    return getProperty(opzioni_, name);
}
void PrintJobForm::setOpt(std::string_view name, Variant v) {
    if (!opzioni_.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "opzioni di elaborazione");
    letProperty(opzioni_, name, std::move(v));
}
bool PrintJobForm::BKG() const { return CBool(opt("BKG")); }
void PrintJobForm::setBKG(bool v) { setOpt("BKG", Variant(v)); }
bool PrintJobForm::MultiAzi() const { return CBool(opt("MultiAzi")); }
void PrintJobForm::setMultiAzi(bool v) { setOpt("MultiAzi", Variant(v)); }
// RuoloElabGruppi holds both group roles in one number: 1 answers here, 2 answers
// ChiamataDaElabGruppi, so the two are never true together.
bool PrintJobForm::ElabGruppi() const { return CLng(opt("RuoloElabGruppi")) == 1; }
// Setting False writes 0, which also wipes out a role of 2.
void PrintJobForm::setElabGruppi(bool v) { setOpt("RuoloElabGruppi", Variant(int32_t{v ? 1 : 0})); }
bool PrintJobForm::ChiamataDaElabGruppi() const { return CLng(opt("RuoloElabGruppi")) == 2; }
std::string PrintJobForm::CodSubvoce() const { return vb::textOf(opt("CodiceSubvoce")); }
std::string PrintJobForm::NomeReport() const { return vb::textOf(opt("NomeReport")); }
void PrintJobForm::setNomeReport(const std::string& v) { setOpt("NomeReport", Variant(v)); }
std::string PrintJobForm::IndTipoElab() const { return vb::textOf(opt("IndTipoElab")); }
std::string PrintJobForm::DesProgramma() const { return vb::textOf(opt("DesQueryUte")); }
// Which option is read depends on MultiAzi, and the load writes that from the descriptor; the
// answer can therefore differ before and after the load.
std::string PrintJobForm::ElabGUID() const { return vb::textOf(opt(MultiAzi() ? "ElabGUIDMultiAzi" : "ElabGUID")); }
// A transaction without the mirror property counts as having no mirror, while a missing
// transaction is an error.
bool PrintJobForm::Mirror() const {
    if (!tr_.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "transazione");
    return !vb::textOf(optional(tr_, "NomeServerConnessioneMirror", Variant(""))).empty();
}

// Holds only outside group runs, with the archive enabled for the session and a row for this
// sub-item in SY_DO_REPORT. The database is asked last, so the query runs only when the other
// tests have passed.
bool PrintJobForm::ArchiviazioneGestita() {
    if (CLng(opt("RuoloElabGruppi")) != 0) return false;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    if (!util.holdsObject() || !CBool(callWith(util, "ArchivioAbilitato", {info_}))) return false;
    Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
    // The sub-item code goes in as a parameter and not as part of the statement's text, so a quote
    // in it cannot alter the query.
    Variant rs = callWith(menu, "ApriRsSistema",
                          {byRef(tr_), Variant("SELECT cod_subvoce FROM SY_DO_REPORT WHERE cod_subvoce = ?"),
                           Variant(SafeArray::of({Variant(CodSubvoce())}))});
    // The recordset is asked as itself: it answers neither BOF nor EOF by name.
    auto righe = rs.asObject<ado::Recordset>();
    // A recordset has no rows exactly when it is at its beginning and at its end at once.
    return righe && !(righe->Bof() && righe->Eof());
}

bool PrintJobForm::ArchiviazioneGestitaEAbilitata() {
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    if (!util.holdsObject() || !CBool(callWith(util, "ArchivioAbilitato", {info_}))) return false;
    if (!ArchiviazioneGestita()) return false;
    // A start by a "P" caller counts as enabled only when the run options carry an
    // OggettoGenericElab object.
    return !(TipoChiamante == "P" && !opt("OggettoGenericElab").holdsObject());
}

// For a form called by a group run (role 2) each setting also registers the form with the
// callback. Without run options the callback is only stored, since the role cannot be read yet.
void PrintJobForm::setUserCallBack(const Variant& callback) {
    callback_ = callback.deref();
    if (opzioni_.holdsObject() && ChiamataDaElabGruppi() && callback_.holdsObject())
        callWith(callback_, "RegistraForm", {latebound::asVariant(this)});
}

// ---- Messages and trace -------------------------------------------------------------------------

int32_t PrintJobForm::ask(int32_t numero, int32_t buttons, const std::string& testo1, const std::string& testo2) {
    std::string testo;
    Variant svc = service("ORVMsgAppMTS_clsMsgAppMTS");
    if (svc.holdsObject()) {
        Variant n(numero);
        // The catalogue is asked with its text arguments blank; the caller's two texts are put in
        // by withTexts below, so they are handled the same way with and without a catalogue text.
        testo = CStr(callWith(svc, "TestoMessaggio", {byRef(n), Variant(""), Variant(""), Variant(""), Variant("")}));
    }
    // A number the catalogue has no text for shows the texts its caller gives, or, without them, the number.
    if (testo.empty() && testo1.empty() && testo2.empty()) testo = "Messaggio " + hex(numero);
    ultimoMessaggio_ = forms::withTexts(testo, {testo1, testo2});
    // A plain OK and information message has nothing to decide, so it goes through Notice and
    // counts as answered with OK. Other button sets return what MsgBox answers.
    if (buttons == (forms::mb::OKOnly | forms::mb::Information)) {
        forms::Notice(ultimoMessaggio_, caption());
        return forms::mb::OK;
    }
    return forms::MsgBox(ultimoMessaggio_, buttons, caption());
}

void PrintJobForm::trace(const Variant& menuDb, const std::string& line) {
    callWith(menuDb, "ScriviTrace", {byRef(tr_), Variant(line), Variant("")});
}

void PrintJobForm::pointer(int16_t p) { setMousePointer(p); }

// ---- Load and unload --------------------------------------------------------------------------

void PrintJobForm::Form_Load() {
    // Stays on until the last steps of the load clear it; an error on the way leaves it on.
    i_blnCaricamento = true;
    i_blnPrimaAttivazione = true;
    anteprime = 0;
    setCaption(DesProgramma());
    {
        // The toolbar control: its switch 241 on, automatic size 2, bound to the management frame.
        Variant bar = latebound::asVariant(&control("ActGestione")), on(true), frame = latebound::asVariant(&control("fragestione"));
        auto& d = static_cast<IDispatch&>(control("ActGestione"));
        d.invoke(forms::kDispIdSwitch241, InvokeKind::PropertyLet, std::span<Variant>(&on, 1));
        letProperty(bar, "AutoSize", Variant(int16_t{2}));
        // PropertySet because the value is an object; the plain values above go by PropertyLet, as
        // COM distinguishes the two.
        d.invoke(forms::kDispIdFrame324, InvokeKind::PropertySet, std::span<Variant>(&frame, 1));
    }
    // Emptied first, so that a creation that fails below leaves Nothing here and not the objects
    // of an earlier load.
    i_objElabora = i_objCorrelazione = i_objMultiAzi = Variant::nothing();
    {
        // The job's objects first: a ProgID that is not registered ends the load
        // before the caller's run options change.
        Variant multiAzi = d_.multiAzi ? Variant(CreateObject(std::string(d_.classeMultiAzi))) : Variant::nothing();
        Variant elabora(CreateObject(std::string(d_.classeElabora)));
        Variant correlazione(CreateObject(std::string(d_.classeCorrelazione)));
        // The fields are filled only once the creations have succeeded, so they change together or
        // not at all.
        i_objMultiAzi = multiAzi;
        i_objElabora = elabora;
        i_objCorrelazione = correlazione;
    }
    // From here the run options change, and where the caller passed an object of its own it sees
    // these writes. MultiAzi is read back later by the size of the job's checks: ElabGUID, the end
    // of this load and the multi-company test in Avvia depend on it.
    setMultiAzi(d_.multiAzi);
    setOpt("SolaLettura", Variant(d_.solaLettura));
    setOpt("ClasseCorrelazione", Variant(std::string(d_.classeCorrelazione)));
    setOpt("ClasseElabora", Variant(std::string(d_.classeElabora)));
    setOpt("ClasseMultiAzi", Variant(std::string(d_.classeMultiAzi)));
    // The job's default parameters into the form's bag.
    if (!i_objObjectParam.holdsObject()) i_objObjectParam = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    // A multi-company job is asked through its own class, which also receives the run options;
    // other jobs are asked through the correlation class. An answer that is no object leaves the
    // bag as it is.
    Variant defaults = d_.multiAzi
                           ? callWith(i_objMultiAzi, "TornaParametriMultiAzi", {byRef(tr_), byRef(info_), byRef(opzioni_)})
                           : callWith(i_objCorrelazione, "TornaParametri", {byRef(tr_), byRef(info_)});
    if (defaults.holdsObject()) callWith(i_objObjectParam, "AcquisisciParametri", {defaults});
    i_colAnteprime = Variant(CreateObject("ORVClientApp.clsCollection"));
    auto& bar = control<forms::Toolbar>("ActGestione");
    // The handlers capture the form as a plain pointer, so connecting them adds no reference that
    // would keep the form alive.
    on(bar, forms::toolev::ToolClick, [this](std::span<Variant> a) { toolClick(a[0]); });
    on(bar, forms::toolev::ComboChange, [this](std::span<Variant> a) { comboChange(a[0]); });
    on(bar, forms::toolev::Customize, [this, &bar](std::span<Variant>) {
        latebound::customizeToolbar(bar, service("ORVClient_clsClient"), "VisualizzaCustomize");
    });
    // The order matters: ImpostaForm makes the state manager and the toolbar wrapper,
    // CreaControlli adds the job's controls, and only then can the tab order take them in.
    ImpostaForm();
    CreaControlli();
    forms::setDrawnTabOrder(*this);
    collegaStato();
    cvActGest_->ElabOpzioni = opzioni_;
    // A "P" caller gets a window without tabs. The cleared tabShown_ leads to the small size set
    // further down and keeps RipristinaPosizioneForm from applying a stored size.
    if (TipoChiamante != "P") {
        ImpostaTab(false);
        tabShown_ = true;
    } else {
        control("tabStampaElab").setVisible(false);
        tabShown_ = false;
    }
    // Needs the toolbar wrapper, so it can only follow ImpostaForm; without it cvActGest raises an
    // error.
    if (StampaDefinitiva) TrovataStampaDefinitiva();
    if (Variant client = service("ORVClient_clsClient"); client.holdsObject()) callWith(client, "ImpostaIconaProdotto", {Variant(hWnd())});
    control("tabStampaElab").setTabStop(false);
    controlli_ = d_.multiAzi
                     ? callWith(i_objMultiAzi, "TornaControlliMultiAzi", {byRef(tr_), byRef(info_), byRef(opzioni_)})
                     : callWith(i_objCorrelazione, "TornaControlli", {byRef(tr_), byRef(info_)});
    ParametriToControlli();
    // The size the window has now becomes its minimum, to which RipristinaPosizioneForm raises
    // smaller stored values. A "P" start without tabs replaces it below.
    lastWidth_ = minWidth_ = geometry().width;
    lastHeight_ = minHeight_ = geometry().height;
    RegoleCaricamento();
    setKeyPreview(true);
    // With the last print settings reused this whole block is skipped, so execution mode, multiple
    // output and archiving stay as the run options brought them.
    if (!i_blnUsaUltimeImpoStampa) {
        CaricaComboToolbar();
        // Esecuzione and BKG describe the same choice and are written together: "1" gives deferred
        // and True, another value immediate and False.
        const bool differita = DefaultBKG == "1";
        setOpt("Esecuzione", Variant(differita ? esecuzione::Differita : esecuzione::Immediata));
        setBKG(differita);
        AggiornaIndiceComboToolbar();
        // Only the value 2 turns multiple output on.
        setOpt("OutputMultipli", Variant(DefaultOutputMultipli == 2));
        AbilitaToolbar();
        if (TipoChiamante == "P") {
            if (!tabShown_) {
                // The window is wider, 8500 against 6800, when archiving is available. Its height
                // comes out as 1700, the larger of 1500 and minHeight_.
                minWidth_ = ArchiviazioneGestitaEAbilitata() ? 8500 : 6800;
                minHeight_ = 1700;
                Geometry g = geometry();
                move({g.left, g.top, minWidth_, std::max(1500, minHeight_)});
            }
            setOpt("Archivia", Variant(false));
        }
        // A job of type "Z" runs only immediately. This has to follow the default above: with
        // DefaultBKG "1" the options were just set to deferred, and here they go back to immediate
        // with BKG False, while the tool that could change them is hidden.
        if (IndTipoElab() == "Z") {
            auto& t = control<forms::Toolbar>("ActGestione").tool("tlbStandard", "mnuModoEsecuzione");
            t.visible = t.enabled = false;
            setOpt("Esecuzione", Variant(esecuzione::Immediata));
            setBKG(false);
        }
    }
    // The company list enables its selection buttons once it has rows.
    if (MultiAzi())
        for (const char* name : {"cmdSelect", "cmdDeselect"})
            if (forms::Control* c = find(name)) c->setEnabled(false);
    // The product icon once more, over whatever the load's last steps changed.
    if (Variant client = service("ORVClient_clsClient"); client.holdsObject()) callWith(client, "ImpostaIconaProdotto", {Variant(hWnd())});
    i_blnLancioInCorso = false;
    i_blnCaricamento = false;
    control("ActGestione").setTabStop(false);
}

// The set-up before the instance's controls: the related-program collection,
// the status-bar wrapper, the report's printer (its panel fitted to it), the state manager, the
// currency data of the transaction, the toolbar wrapper and the default
// number of copies. No step traps its errors: one ends the load.
void PrintJobForm::ImpostaForm() {
    i_colGestCollAttive = Variant(CreateObject("ORVClientApp.clsCollection"));
    // Assumed available until the printer lookup says otherwise. Without a report, or with the
    // last settings reused, no lookup is made and it stays True; a False makes
    // ImpostaToolbarStampeElab switch the print tools off.
    i_blnStampanteDisponibile = true;
    auto& status = control<forms::StatusBar>("staBarraStato");
    {
        auto barra = make<maintenance::StatusBarWrapper>();
        barra->PercorsoBitmap =
            maintenance::bitmapPath(service("ORVClientApp_clsClientApp"), service("ParametriAppMTS_clsParametriAppMTS"), tr_);
        barra->CodAzienda = vb::textOf(optional(info_, "CodAzienda", Variant("")));
        barra->VBAEnabled = VBAEnabled;
        barra->Inizializza(status, NomeReport(), vbaGest_);
        // The wrapper was given the macro manager and may hold another one after its set-up;
        // taking it back keeps the form and the status bar on the same object.
        vbaGest_ = barra->vbaGest();
        cvstaBarraStato = barra;
    }
    // Without a report there is no printer to name: the panel is blanked and the NomeStampante
    // option is not touched.
    if (Trim(NomeReport()).empty()) {
        status.setPanelText(4, "");
    } else {
        std::string stampante;
        // Reused settings take the printer from the run options. Otherwise it is looked up by the
        // form's printer key and written to the options, where Form_Activate reads it for the
        // tool's caption.
        if (i_blnUsaUltimeImpoStampa) {
            stampante = vb::textOf(opt("NomeStampante"));
        } else {
            Variant impostazioni(CreateObject(client::printers::kProgId)), disponibile(i_blnStampanteDisponibile);
            stampante = vb::textOf(callWith(impostazioni, "StampanteChiave",
                                      {Variant(chiaveStampante()), byRef(disponibile), latebound::asVariant(&status), Variant::nothing()}));
            // The lookup reports availability through its by-reference argument, so the flag is
            // read back from that variable.
            i_blnStampanteDisponibile = CBool(disponibile);
            setOpt("NomeStampante", Variant(stampante));
        }
        stampanteScelta_ = stampante;
        // The printer panel fits its text.
        status.setPanelAutoSize(4, 2);
    }
    ImpostaStato();
    {
        Variant dati(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(make<utilities::clsDatiValuta>().get()))));
        callWith(service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), "ValorizzaGestVal", {byRef(dati), byRef(tr_)});
        // Kept only after ValorizzaGestVal has succeeded, so the field does not hold an object
        // that the call failed to fill.
        i_clsDatiValuta = dati;
    }
    // Until this line has run, cvActGest raises an error, so nothing earlier in the load may use
    // the toolbar wrapper.
    cvActGest_ = std::make_unique<maintenance::ToolbarWrapper>(control<forms::Toolbar>("ActGestione"), name(), tr_);
    NumeroCopieDefault = CInt(opt("NumeroCopie"));
}

// The functions handed out look their values up when they are called, through the form's current
// session objects. They capture the form without a reference, so the receiver must not call them
// after the form is gone.
fields::WrapperServices PrintJobForm::wrapperServices() {
    auto parametro = [this] {
        return Variant(CLng(callWith(service("ParametriAppMTS_clsParametriAppMTS"), "ValoreParametroApplicativo",
                                     {byRef(tr_), byRef(info_), Variant(int32_t{0}), Variant(int32_t{1})})));
    };
    return {i_Stato, parametro, [this](const char* name) { return optional(info_, name, Variant("")); }, libraries_, tr_};
}

// Every activation names the printer on the print-at-once tool, a network
// printer by the printer-settings object's text for it. The first one
// restores the placement; a start with the debugger opens the macro editor
// and attaches the debugger while macros are on and the macro system allows
// the editor, and is then turned off; macros on, the form-show event goes to
// the macro object. An error leaves the first activation to be repeated.
void PrintJobForm::Form_Activate() {
    if (opzioni_.holdsObject()) {
        const std::string stampante = vb::textOf(optional(opzioni_, "NomeStampante", Variant("")));
        std::string testo = stampante;
        // Two leading backslashes mark a network path, so a name like \\server\printer goes
        // through TestoStampanteRete, while a local printer is shown by its plain name.
        if (stampante.starts_with("\\\\")) {
            Variant impostazioni(CreateObject(client::printers::kProgId));
            testo = vb::textOf(callWith(impostazioni, "TestoStampanteRete", {Variant(stampante)})) + " ";
        }
        control<forms::Toolbar>("ActGestione").tool("tlbStandard", "mnuEseguiStampa").caption = "Esegui Stampa su " + testo;
    }
    if (!i_blnPrimaAttivazione) return;
    RipristinaPosizioneForm();
    Variant activator = service("ORVVBAIdeManager_clsVBA_Activator");
    if (activator.holdsObject() && CBool(getProperty(activator, "AvviaConDebug"))) {
        if (editorMacroConsentito()) {
            Variant system = service("ORVSystem_clsVbaSystem");
            callWith(activator, "AttivaEditorVBA", {byRef(system), byRef(vbaGest_), byRef(vba_)});
            if (vba_.holdsObject()) callWith(vba_, "AgganciaDebug", {byRef(system), byRef(vbaGest_)});
        }
        // Switched off also when the editor was not allowed, so one request for the debugger
        // serves one start only.
        letProperty(activator, "AvviaConDebug", Variant(false));
    }
    if (VBAEnabled && vba_.holdsObject()) callWith(vba_, "Fire_VBAFormShow", {});
    i_blnPrimaAttivazione = false;
}

// Macros must be on and the macro system must allow the editor. A macro system that does not
// supply the property counts as refusing, and with macros off it is not even asked.
bool PrintJobForm::editorMacroConsentito() const {
    return VBAEnabled && CBool(optional(service("ORVSystem_clsVbaSystem"), "EditorConsentito", Variant(false)));
}

// The macro tools of the toolbar, while macros are on: the editor and the
// debug attach when the macro system allows the editor; the macro list from
// the activator then, from the macro object otherwise.
void PrintJobForm::ComandoMacro(const std::string& tool) {
    if (!VBAEnabled) return;
    Variant system = service("ORVSystem_clsVbaSystem");
    const bool editor = editorMacroConsentito();
    if (tool == "mnuVBA_IDE" && editor) {
        Variant activator = service("ORVVBAIdeManager_clsVBA_Activator");
        callWith(activator, "AttivaEditorVBA", {byRef(system), byRef(vbaGest_), byRef(vba_)});
    } else if (tool == "mnu_VBA_DEBUG" && editor) {
        callWith(vba_, "AgganciaDebug", {byRef(system), byRef(vbaGest_)});
    } else if (tool == "mnu_VBA_MACRO" && editor) {
        // Held in variables of their own because the by-reference arguments need something to
        // refer to.
        Variant macros = getProperty(vba_, "Macros"), dlls = getProperty(vba_, "MTDlls");
        callWith(service("ORVVBAIdeManager_clsVBA_Activator"), "VisualizzaListaMacro", {byRef(macros), byRef(dlls)});
    } else if (tool == "mnu_VBA_MACRO") {
        // Reached only when the editor is not allowed, since the branch above takes the same tool
        // first; the order of the two must stay.
        callWith(vba_, "VisualizzaListaMacro", {});
    }
}

// Collects what the decision needs and leaves it to the free function of the same name, which
// receives Cancel by reference. The role is asked only while there are run options, because
// reading it without them would raise an error and stop the window from closing.
void PrintJobForm::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    CloseQuery q;
    q.closeGuard = CBool(optional(info_, "ChiusuraControllata", Variant(false)));
    q.formEnabled = enabled();
    q.lancioInCorso = i_blnLancioInCorso;
    q.chiamataDaElabGruppi = opzioni_.holdsObject() && ChiamataDaElabGruppi();
    q.elabGruppiFormInvisibile = ElabGruppiFormInvisibile;
    q.rigaGruppo = callback_;
    q.vbaEnabled = VBAEnabled;
    q.vba = vba_;
    q.messaggio = [this](int32_t numero) { ask(numero, forms::mb::OKOnly); };
    printjob::Form_QueryUnload(q, Cancel, UnloadMode);
}

// The reason given marks a close by the program, as distinct from one by the user.
void PrintJobForm::Lancia_Form_Unload() { Unload(forms::unload::FormCode); }

// Every release and every report to the caller runs, whatever an earlier step
// raised; the first error is then shown, and the window closes all the same.
void PrintJobForm::Form_Unload(int16_t& /*Cancel*/) {
    std::exception_ptr first;
    // Runs one piece of the clean-up and keeps the first exception only. A new step that can raise
    // belongs inside such a call; outside it, an error would skip the releases and reports that
    // follow.
    auto step = [&](auto&& f) {
        try {
            f();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    step([&] {
        if (i_objGestioneRichiamata.holdsObject()) callWith(i_objGestioneRichiamata, "ChiudiUserForm", {});
        i_objGestioneRichiamata = Variant::nothing();
    });
    i_objElabora = i_objCorrelazione = controlli_ = Variant::nothing();
    step([&] {
        if (!i_colAnteprime.holdsObject()) return;
        // Goes from the last to the first: a preview that closes may be taken out of the
        // collection through ChiusuraAnteprima, and this way the ones still to visit keep their
        // positions.
        for (int32_t i = CLng(getProperty(i_colAnteprime, "Count")); i >= 1; --i) {
            Variant preview = callWith(i_colAnteprime, "Item", {Variant(i)});
            if (preview.holdsObject()) callWith(preview, "Unload", {});
        }
    });
    // The text wrappers with a lookup let go of it.
    step([&] {
        for (const Ref<forms::FieldWrapper>& w : classiVisuali())
            if (w && w->kind() == forms::WrapperKind::Edit) {
                const Variant wv = latebound::asVariant(w.get());
                if (vb::CBool(optional(wv, "LookUpAbilitata", Variant(false)))) w->Termina();
            }
    });
    step([&] {
        // A form called by a group run does not store its placement, so the user's own stays as it
        // was.
        if (!ChiamataDaElabGruppi()) SalvaPosizioneForm();
    });
    // The grids let go of the session services they were handed; the company grid last of all.
    auto termina = [this](const char* name) {
        // A job without the named grid, or with a control that has no Termina, is passed over.
        if (forms::Control* c = find(name); c && c->getIdOfName("Termina") != kDispIdUnknown)
            callWith(latebound::asVariant(c), "Termina", {});
    };
    step([&] {
        if (cvstaBarraStato) cvstaBarraStato->Termina();
        cvstaBarraStato = nullptr;
    });
    cvActGest_.reset();
    GrigliaCorrente = i_clsDatiValuta = Variant::nothing();
    step([&] {
        for (const char* name : {"usrGrigliaParametri1", "usrGrigliaSelezioni1"}) termina(name);
    });
    step([&] {
        if (i_objVoip.holdsObject()) callWith(i_objVoip, "Chiusura", {});
        i_objVoip = Variant::nothing();
    });
    // A reference of its own keeps the callback alive through the steps below, even if one of the
    // calls clears the field.
    const Variant callback = callback_;
    step([&] {
        if (TipoChiamante == "Z" && riabilitaZoomChiamante() && callback.holdsObject())
            callWith(callback, "AbilChiamanteZoom", {Variant(true)});
    });
    step([&] {
        // Gives the window back to a caller that Avvia disabled; the error path of Avvia relies on
        // it when it unloads a loaded form.
        if (TipoChiamante == "P" && callback.holdsObject()) letProperty(callback, "Enabled", Variant(true));
    });
    step([&] {
        // The caller hears of the close after its window is enabled again, and receives the
        // processing index of the start to tell which run ended.
        if (!callback.holdsObject()) return;
        Variant indice(i_intIndElab);
        callWith(callback, "ChiusuraUser", {Variant(int16_t{0}), Variant(int16_t{0}), byRef(indice)});
    });
    callback_ = Variant::nothing();
    for (Variant& riga : i_arrRigheElabGruppi)
        step([&] {
            if (riga.holdsObject()) callWith(riga, "Chiudi", {});
        });
    i_arrRigheElabGruppi.clear();
    step([&] { termina("cvdetMultiAzi"); });
    if (first) {
        try {
            std::rethrow_exception(first);
        } catch (const ComError& e) {
            forms::MsgBox(e.description() + " (" + std::string(d_.component) + ".Form_Unload)",
                          forms::mb::OKOnly | forms::mb::Critical, caption());
        } catch (...) {  // nothing else is raised by these steps
        }
    }
    // Comes last, because the steps above still need the session services, the callback and the
    // caller kind's objects.
    releaseAll();
}

// The events are disconnected before Termina, so nothing a wrapper raises while shutting down
// reaches a handler. Each slot is emptied afterwards, and empty ones are skipped, so a second call
// finds nothing to do.
void PrintJobForm::releaseWrappers(std::span<Ref<forms::FieldWrapper>> slots) {
    for (Ref<forms::FieldWrapper>& w : slots) {
        if (!w) continue;
        w->events().disconnectAll();
        w->Termina();
        w = nullptr;
    }
}

// Empty before ImpostaForm and after the unload; at such times the caller gets an error it can
// report and not a null reference.
maintenance::ToolbarWrapper& PrintJobForm::cvActGest() const {
    if (!cvActGest_) throw vbError(vberr::ObjectVariableNotSet, "la finestra non ha la barra degli strumenti");
    return *cvActGest_;
}

void PrintJobForm::ImpostaToolbarStampeElab() {
    maintenance::ToolbarWrapper& w = cvActGest();
    // Set before Configura, so that the wrapper knows the sub-item while it configures itself.
    w.SubVoce = CodSubvoce();
    // Passed as its IUnknown, the pointer that COM keeps the same for one object whichever
    // interface it was reached by.
    const Variant stato(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(i_Stato.get()))));
    w.Configura(stato, latebound::asVariant(&control("fragestione")), "ActiveBarStEl.tb2");
    Variant esistente(true);
    i_Stato->StatoIniziale(esistente);
    if (VBAEnabled) w.AggiungiStrumentiVBA(tr_, service("ORVSystem_clsVbaSystem"), vbaGest_, info_);
    // Stands after the configuration and the macro tools, so the two print tools end up off
    // whatever those steps set.
    if (!i_blnStampanteDisponibile) {
        w.enable("mnuStampa", false, "");
        w.enable("mnuEseguiStampa", false, "");
    }
}

// Drops the references to other objects, because one that refers back to the form would keep both
// alive. Afterwards service answers Nothing. Repeating the call changes nothing, as the fields are
// then already empty.
void PrintJobForm::releaseAll() {
    i_objElabora = i_objCorrelazione = i_objMultiAzi = controlli_ = Variant::nothing();
    i_colAnteprime = ParametriReport = ParametriUs = i_objObjectParam = Variant::nothing();
    usrGrigliaParametri1 = usrGrigliaSelezioni1 = i_colParametriGriglia = Variant::nothing();
    tr_ = info_ = vbaGest_ = vba_ = pianifica_ = callback_ = AbilitazioniProfiliUtenti = Variant::nothing();
    i_listaAziende = CompanyList{};
    i_arrRigheElabGruppi.clear();  // a group row holds the form
    i_combo = ComboState{};
    i_objVoip = GrigliaCorrente = i_clsDatiValuta = i_colGestCollAttive = Variant::nothing();
    cvActGest_.reset();
    cvstaBarraStato = nullptr;
    // The run options stay readable: the entry class hands them back to its caller.
    libraries_ = Variant::nothing();
}

// ---- Final print, previews, version ----------------------------------------------------------

void PrintJobForm::TrovataStampaDefinitiva() {
    // Leaves printing itself available and turns off the tools that preview, export or send. Both
    // the load and the entry's setStampaDefinitiva come here.
    for (const char* t : {"mnuAnteprimaStampa", "mnuQueryEsporta", "mnuInviaReport", "mnuInviaFax"}) cvActGest().enable(t, false, "");
}

void PrintJobForm::ChiusuraAnteprima(int16_t chiave) {
    if (!i_colAnteprime.holdsObject()) return;
    // Previews are keyed by "K" and their number, so 3 is removed as "K3". The letter makes it a
    // text key, apart from the numeric positions by which Form_Unload walks the same collection.
    callWith(i_colAnteprime, "Remove", {Variant("K" + std::to_string(chiave))});
}

std::string PrintJobForm::Versione() const {
    // Each part goes through a number, which drops leading zeros: "5.02.0010" comes out as
    // "5.2.10". A part that is not numeric raises an error.
    const SafeArray parts = Split(d_.versione, ".");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "." : "") + std::to_string(CLng(parts.at(static_cast<int32_t>(i))));
    return out;
}

// ---- Window placement ----------------------------------------------------------------------------

std::string PrintJobForm::appKey() const {
    // Without the parameter service the key falls back to the name ORV, giving ORV Software\ORV.
    Variant p = service("ParametriAppMTS_clsParametriAppMTS");
    return "ORV Software\\" + (p.holdsObject() ? CStr(getProperty(p, "KeyNomeApplicazione")) : std::string("ORV"));
}

// The sub-item code is part of the path, so each program keeps a placement of its own.
std::string PrintJobForm::section() const { return "Programmi\\" + CodSubvoce() + "\\Settings"; }

void PrintJobForm::SalvaPosizioneForm() {
    Variant reg = service("ORVClientApp_clsRegistryUtil");
    if (!reg.holdsObject()) return;
    // The window's settings go to the registry file in one write as the scope ends.
    settings::SettingsBatch together;
    auto write = [&](const char* name, const std::string& value) {
        try {
            Variant hive(kHkcu);
            callWith(reg, "ScriviValore", {Variant(appKey()), Variant(section()), Variant(name), Variant(value), byRef(hive)});
        } catch (const ComError&) {  // a value that cannot be written is skipped, the others still are
        }
    };
    // A minimised window leaves the four stored values as they were, so the last real placement
    // survives. A maximised one stores -1 in all four, the mark that RipristinaPosizioneForm looks
    // for.
    if (windowState() != forms::winstate::Minimized) {
        const bool max = windowState() == forms::winstate::Maximized;
        const Geometry g = geometry();
        write("FormTop", std::to_string(max ? -1 : g.top));
        write("FormLeft", std::to_string(max ? -1 : g.left));
        write("FormWidth", std::to_string(max ? -1 : g.width));
        write("FormHeight", std::to_string(max ? -1 : g.height));
    }
    const forms::Control* bar = find("staBarraStato");
    // Written even for a minimised window; a form without a status bar stores it as shown.
    write("FormStatusBar", !bar || bar->visible() ? "1" : "0");
}

void PrintJobForm::RipristinaPosizioneForm() {
    Variant reg = service("ORVClientApp_clsRegistryUtil");
    if (!reg.holdsObject()) return;
    auto read = [&](const char* name, const char* def) {
        // A by-reference argument needs a variable, so the key's constant is copied into one for
        // each call.
        Variant hive(kHkcu);
        return CStr(callWith(reg, "LeggiValore", {Variant(appKey()), Variant(section()), Variant(name), Variant(def), byRef(hive)}));
    };
    // A stored value that is not a whole number counts as missing, so that a
    // damaged setting does not fail every activation of the window.
    auto number = [](const std::string& t, int32_t current) -> int32_t {
        const std::string s = Trim(t);
        if (s.empty() || !IsNumeric(Variant(s))) return current;
        const double d = CDbl(Variant(s));
        // Tested before the conversion, because a value outside the Long range would overflow in
        // CLng. "2400" gives 2400, while "abc" and "1e12" leave the current value in place.
        if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return current;
        return CLng(Variant(d));
    };
    // The present geometry stands in for settings that are missing, so a first start keeps the
    // placement the load gave.
    const Geometry g = geometry();
    const int32_t top = number(read("FormTop", ""), g.top), left = number(read("FormLeft", ""), g.left);
    int32_t width = number(read("FormWidth", ""), g.width), height = number(read("FormHeight", ""), g.height);
    // All four must be -1: a window that merely stands at -1 with a real width and height is still
    // placed normally.
    if (top == -1 && left == -1 && width == -1 && height == -1) {
        setWindowState(forms::winstate::Maximized);
    } else {
        // A stored size below the minimum is raised to it: a width of 5000 against a minimum of
        // 6800 becomes 6800.
        height = std::max(height, minHeight_);
        width = std::max(width, minWidth_);
        // A "P" window without tabs takes only its position from the settings and keeps the size
        // the load gave it.
        if (TipoChiamante == "P" && !tabShown_) move({left, top, g.width, g.height});
        else move({left, top, width, height});
    }
    // Only a stored value other than "1" hides the bar; a missing or blank one shows it.
    const std::string bar = read("FormStatusBar", "1");
    if (forms::Control* c = find("staBarraStato")) c->setVisible(bar == "1" || bar.empty());
}

// ---- Late binding ----------------------------------------------------------------------------------

const ClassInfo& PrintJobForm::info() const {
    // Built at the first call and then shared by later ones. Being static, it outlives the form,
    // so the returned reference stays valid.
    static const ClassInfo i = printJobTable("PrintJobForm", guid("{0E6B3A41-5C72-4D1F-9A80-3B2C1D4E5F61}"));
    return i;
}

}  // namespace orv::printjob
