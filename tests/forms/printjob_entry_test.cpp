// The start of a print/processing entry from another application's
// processing, through the test component ORVTestPrintJob.clsUrProva created
// by ProgID over a real database: the menu definition of the sub-item for the
// user (the first user query by number when several match), the run options
// and the caller's bag handed back without a window, the report chosen by the
// caller, the user query or the sub-item, the refusals with the caller enabled
// again, and a sub-item code with a quote matched as it stands. The shell's
// start: the run modes (shown, shown through its handle in a host window,
// launched at once with the last settings, recorded as a test case, run
// unattended in background, loaded only) and the kind of entry the report
// name and the processing kind make.
#include <gmock/gmock.h>

#include <filesystem>

#include "forms/printjob/printjob_entry.h"
#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"
#include "tests/forms/printjob_fixture.h"
#include "tests/host/host_run.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using VT = VarType;


// Starts print entries by ProgID and checks what the caller, the window and the database see
// afterwards, on both SQLite and PostgreSQL. PrintJobEntry plays another application: its tests
// write menu rows, startAppl runs the entry, and opzioni_, bag_ and the calls logged by
// Applicazione show the result. PrintJobEntryStart plays the shell: its tests set opzioni_ first,
// then avvia starts the entry and keeps its window for the checks. Arguments passed by reference
// carry results back, so they live in named variables. callWith holds the arguments in a vector of
// its own, which lets tests write them in braces.
Variant callWith(const Variant& obj, std::string_view name, std::vector<Variant> args) { return call(obj, name, args); }

// The calling application: each AbilChiamanteZoom with its flag.
class Applicazione final : public DispatchObject<Applicazione, IDispatch> {
public:
    // The description is built once, on first use, and shared by later calls. The parameters are
    // optional, so the entry may call these members with fewer arguments than are declared.
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<Applicazione> m("Applicazione", "", Guid{}, Guid{});
            // The flag is written into the logged text, so one list shows both the order of the
            // calls and whether the caller was disabled or enabled.
            m.method("AbilChiamanteZoom", {optParam("a_blnAbilita"), optParam("a_vntExtra")}, VT::Empty,
                     [](Applicazione& o, CallArgs& a) {
                         o.calls.push_back(vb::CBool(a[0]) ? "AbilChiamanteZoom(True)" : "AbilChiamanteZoom(False)");
                         return Variant();
                     });
            // The arguments are ignored; what the tests check is that the call came, and that it
            // came after the caller was enabled again.
            m.method("ChiusuraUser", {optParam("a1"), optParam("a2"), optByRefParam("a3")}, VT::Empty,
                     [](Applicazione& o, CallArgs&) {
                         o.calls.push_back("ChiusuraUser");
                         return Variant();
                     });
            return m.build();
        }();
        return info;
    }
    std::vector<std::string> calls;
};

class PrintJobEntry : public CorrelationTest {
protected:
    void SetUp() override {
        CorrelationTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with half-made objects.
        if (HasFatalFailure()) return;
        // The company is set before Inizializza receives info_, so the libraries start with AZ1 in
        // place.
        letProperty(info_, "CodAzienda", Variant("AZ1"));
        libraries_ = Variant(CreateObject("ORVClientApp.clsLibraries"));
        callWith(libraries_, "Inizializza", {Variant::byRef(tx_), Variant::byRef(info_)});
        util_ = Variant(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        app_ = make<Applicazione>();
        // The caller travels as a Variant passed by reference, while app_ keeps the typed object
        // so that the tests can read its calls.
        appVar_ = Variant(Ref<IUnknown>(query<IUnknown>(app_.get())));
        // The scripted answers are shared by the whole process. They are cleared here and in
        // TearDown, so that answers left by one test do not reach the next.
        forms::answers().clear();
    }
    void TearDown() override {
        // The entry and the objects it worked with are released while the base fixture is still
        // up, because they were given its tx_ and info_.
        entry_ = libraries_ = util_ = opzioni_ = bag_ = Variant();
        forms::answers().clear();
        CorrelationTest::TearDown();
    }

    void subVoce(const std::string& cod, const std::string& tipo, const std::string& userService, const std::string& rpt,
                 const std::string& extra = "") {
        // The values are bound in the order of the columns, so userService comes before tipo here
        // although the parameters have them the other way round. An empty userService is stored as
        // NULL, while an empty rpt or extra stays an empty text. The fixed cod_voce V1 is the one
        // queryUtente uses as well.
        raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab, des_rpt, "
                      "des_parametri_us, des_parametri_rpt, txt_where_rpt, cdn_metaquery) VALUES (?, 'V1', 'Voce', ?, ?, ?, ?, "
                      "'anno=2024', 'cod_azienda = ''AZ1''', 12)",
                      std::vector<Variant>{Variant(cod), userService.empty() ? Variant(Null{}) : Variant(userService),
                                           Variant(tipo), Variant(rpt), Variant(extra)});
    }
    // A user query of the sub-item for a user (empty: every user).
    void queryUtente(int32_t cdn, const std::string& cod, const std::string& des, const std::string& utente,
                     const std::string& rptUtente = "") {
        // A user query takes two rows tied by cdn: its definition here and its assignment to a
        // user below. The sequence number is cdn times 10, so query 20 gets 200 and both numbers
        // sort the same way. The empty utente becomes NULL, which means all users.
        raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query, des_rpt) VALUES (?, ?, ?, ?)",
                      std::vector<Variant>{Variant(cdn), Variant(cod), Variant(des), Variant(rptUtente)});
        raw().execute("INSERT INTO SY_QUERY_UTEAZI (cod_voce, cdn_query, des_queryute, prg_queryute, cod_utente) VALUES "
                      "('V1', ?, ?, ?, ?)",
                      std::vector<Variant>{Variant(cdn), Variant(des), Variant(cdn * 10),
                                           utente.empty() ? Variant(Null{}) : Variant(utente)});
    }

    // Starts the entry for `daChiamare`; without a window unless `lancia`.
    void startAppl(const std::string& daChiamare, bool lancia = false, const std::string& nomeReport = "") {
        // Each call makes a new entry, so nothing held by an earlier one carries over when a test
        // starts several times.
        entry_ = Variant(CreateObject(kTestPrintJob));
        // The names and values are paired by position between the bars: cod_azienda is AZ1 and
        // anno is 2024. info is a copy of the Variant, passed by reference in place of the
        // fixture's own.
        Variant errori, warning, info = info_, pianifica = Variant::nothing(), nomi("cod_azienda|anno"), valori("AZ1|2024");
        // Both are emptied before the start, so what a test reads afterwards comes from this
        // start, even when it ended in an error.
        opzioni_ = bag_ = Variant::nothing();
        callWith(entry_, "IUserObjectApplElab_AvviaElaborazioneRichiamataAppl",
                 {Variant::byRef(appVar_), Variant(daChiamare), Variant("CGLIQIVA"), Variant::byRef(libraries_),
                  Variant::byRef(errori), Variant::byRef(warning), Variant::byRef(tx_), Variant::byRef(util_), Variant::byRef(info),
                  Variant::byRef(pianifica), Variant::byRef(nomi), Variant::byRef(valori), Variant(nomeReport),
                  Variant::byRef(bag_), Variant::byRef(opzioni_), Variant(lancia)});
    }
    // Reads the options handed back by the last startAppl, so it needs a start that got as far as
    // setting them.
    std::string opt(const char* name) const { return vb::CStr(getProperty(opzioni_, name)); }
    std::string bag(const char* key) const { return vb::CStr(callWith(bag_, "Valore", {Variant(key)})); }

    Variant libraries_, util_, entry_, opzioni_, bag_, appVar_;
    Ref<Applicazione> app_;
};

TEST_P(PrintJobEntry, WithoutAWindowTheRunOptionsAndTheBagGoBack) {
    subVoce("STLIQ", "R", "", "liquidazione.rpt");
    queryUtente(30, "STLIQ", "Liquidazione di tutti", "");
    queryUtente(20, "STLIQ", "Liquidazione mia", kUser);
    // Number 10 is the lowest of the three but belongs to another user, so the user must be
    // checked before the lowest number is taken. Of the remaining 30 and 20, number 20 wins
    // although it was inserted later.
    queryUtente(10, "STLIQ", "Liquidazione di un altro", "ALTRO");
    startAppl("STLIQ");
    // Of the two user queries the user sees, the one with the lower number.
    EXPECT_EQ(opt("DesQueryUte"), "Liquidazione mia");
    EXPECT_EQ(opt("NomeReport"), "liquidazione.rpt");
    EXPECT_EQ(opt("IndTipoElab"), "R");
    EXPECT_EQ(opt("CodiceSubvoce"), "STLIQ");
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "NumeroCopie")), 1);
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ModalitaEsecuzioneStampa")), printjob::mes::Elabora);
    EXPECT_TRUE(vb::CBool(getProperty(opzioni_, "MultiAzi")));
    EXPECT_EQ(bag("subvoce_chiamante"), "CGLIQIVA");
    EXPECT_EQ(bag("subvoce_richiamata"), "STLIQ");
    EXPECT_TRUE(vb::CBool(callWith(bag_, "Valore", {Variant("richiamato_appl")})));
    EXPECT_EQ(bag("nomi_campi"), "cod_azienda|anno");
    EXPECT_EQ(bag("valori_campi"), "AZ1|2024");
    EXPECT_EQ(vb::CStr(callWith(bag_, "Descrizione", {Variant("nomi_campi")})), "Lista dei campi dello user separati dal |");
    EXPECT_TRUE(app_->calls.empty());  // the caller is not touched
    EXPECT_TRUE(callWith(entry_, "frmAvvioStampaElab", {}).isNothing());
}

// Three report names compete. With "chiamante.rpt" passed in, the other two are ignored; with an
// empty name the user query's "utente.rpt" is taken.
TEST_P(PrintJobEntry, TheReportIsTheCallersElseTheUserQuerysElseTheSubItems) {
    subVoce("STLIQ", "R", "", "voce.rpt");
    queryUtente(1, "STLIQ", "Liquidazione", "", "utente.rpt");
    struct Case {
        const char* chosen;
        const char* expected;
    };
    for (const Case& c : {Case{"chiamante.rpt", "chiamante.rpt"}, Case{"", "utente.rpt"}}) {
        startAppl("STLIQ", false, c.chosen);
        EXPECT_EQ(opt("NomeReport"), c.expected) << c.chosen;
    }
    // With the user query's report set to NULL, the sub-item's own name is the last one left.
    raw().execute("UPDATE SY_QUERY_VOCE SET des_rpt = NULL", {});
    startAppl("STLIQ");
    EXPECT_EQ(opt("NomeReport"), "voce.rpt");
}

// NESSUNA has no row at all, and SOLOALTRI has one whose query belongs to another user; both give
// the same number, so the caller cannot tell them apart. ELABB is of kind B with neither user
// service nor report. DOPPIO has ObjectParam=1 among its parameters and ends in 457, the Visual
// Basic number for a key already present in a collection.
TEST_P(PrintJobEntry, RefusalsReachTheCallerAfterItIsEnabledAgain) {
    subVoce("ELABB", "B", "", "");
    queryUtente(1, "ELABB", "Elaborazione", "");
    subVoce("SOLOALTRI", "R", "", "");
    queryUtente(2, "SOLOALTRI", "Altrui", "ALTRO");
    subVoce("DOPPIO", "R", "", "", "ObjectParam=1");
    queryUtente(3, "DOPPIO", "Doppio", "");
    struct Case {
        const char* subVoce;
        int32_t number;
    };
    // The casts are needed because these hexadecimal codes do not fit a signed 32-bit number, and
    // a braced initialiser refuses the narrowing.
    for (const Case& c : {Case{"NESSUNA", static_cast<int32_t>(0x8004140D)}, Case{"SOLOALTRI", static_cast<int32_t>(0x8004140D)},
                          Case{"ELABB", static_cast<int32_t>(0x800413BA)}, Case{"DOPPIO", 457}}) {
        app_->calls.clear();
        expectError([&] { startAppl(c.subVoce, true); }, c.number);
        // The single True call shows that the caller was enabled on the way out and had not been
        // disabled before the refusal.
        EXPECT_THAT(app_->calls, ElementsAre("AbilChiamanteZoom(True)")) << c.subVoce;
    }
    // The bag keeps what was added before the failure.
    EXPECT_EQ(vb::CLng(getProperty(bag_, "Conta")), 5);
    // The same refusal is raised without asking for a window. This call also replaces bag_, so the
    // count above has to be read first.
    const ComError e = expectError([&] { startAppl("NESSUNA"); }, static_cast<int32_t>(0x8004140D));
    EXPECT_EQ(e.description(), "Codice subvoce inesistente!");
    EXPECT_EQ(e.source(), "ORVClientApp.clsClientApp");
}

// The sub-item ST is there as a decoy: if the quote ended the text early, the search could find ST
// and return altro.rpt. The second code contains SQL words but is compared as one whole value, so
// it matches no row and gives the error of an unknown sub-item.
TEST_P(PrintJobEntry, ASubItemCodeWithAQuoteIsMatchedAsItStands) {
    subVoce("ST'LIQ", "R", "", "quote.rpt");
    queryUtente(1, "ST'LIQ", "Con apice", "");
    subVoce("ST", "R", "", "altro.rpt");
    queryUtente(2, "ST", "Senza", "");
    startAppl("ST'LIQ");
    EXPECT_EQ(opt("NomeReport"), "quote.rpt");
    expectError([&] { startAppl("ST' OR '1' = '1"); }, static_cast<int32_t>(0x8004140D));
}

TEST_P(PrintJobEntry, TheWindowOpensForTheCallerAndGivesItBackWhenItCloses) {
    grant("STLIQ", "LMIC");
    subVoce("STLIQ", "R", "", "liquidazione.rpt");
    queryUtente(7, "STLIQ", "Liquidazione", "");
    startAppl("STLIQ", true);
    const Variant form = callWith(entry_, "frmAvvioStampaElab", {});
    ASSERT_FALSE(form.isNothing());
    EXPECT_EQ(vb::CStr(getProperty(form, "TipoChiamante")), "Z");
    // The title comes from the user query's description, not from the sub-item's, which is "Voce".
    EXPECT_EQ(vb::CStr(getProperty(form, "Caption")), "Liquidazione");
    EXPECT_THAT(app_->calls, ElementsAre("AbilChiamanteZoom(False)"));
    // Closing must enable the caller before it tells it that the user object has closed; the exact
    // list below fixes that order.
    callWith(entry_, "Termina", {Variant(false)});
    EXPECT_THAT(app_->calls, ElementsAre("AbilChiamanteZoom(False)", "AbilChiamanteZoom(True)", "ChiusuraUser"));
}

// The entry's own members answer by the DISPIDs of its default interface,
// before a window exists and on the window once started.
TEST_P(PrintJobEntry, TheMembersAnswerByTheirDispids) {
    namespace id = printjob::dispid;
    // Calls go through IDispatch by number alone, so a member whose number changes fails here even
    // if its name still works.
    auto byId = [](const Variant& entry, DispId member, InvokeKind kind, std::vector<Variant> args = {}) {
        return query<IDispatch>(entry.asUnknown())->invoke(member, kind, args);
    };
    entry_ = Variant(CreateObject(kTestPrintJob));
    struct Row {
        const char* name;
        DispId id;
    };
    for (const Row& r : {Row{"i_blnUsaUltimeImpoStampa", id::UsaUltimeImpoStampa}, Row{"NumeroPagineStampate", id::NumeroPagineStampate},
                         Row{"StampaDefinitiva", id::StampaDefinitiva}, Row{"Chiusura", id::Chiusura},
                         Row{"frmAvvioStampaElab", id::frmAvvioStampaElab},
                         Row{"IUserObjectApplElab_AvviaElaborazioneRichiamataAppl", id::AvviaElaborazioneRichiamataAppl}})
        EXPECT_EQ(query<IDispatch>(entry_.asUnknown())->getIdOfName(r.name), r.id) << r.name;
    // Without a window.
    byId(entry_, id::UsaUltimeImpoStampa, InvokeKind::PropertyLet, {Variant(true)});
    EXPECT_TRUE(vb::CBool(byId(entry_, id::UsaUltimeImpoStampa, InvokeKind::PropertyGet)));
    EXPECT_EQ(vb::CLng(byId(entry_, id::NumeroPagineStampate, InvokeKind::Method)), 0);
    EXPECT_TRUE(byId(entry_, id::frmAvvioStampaElab, InvokeKind::Method).isNothing());
    EXPECT_NO_THROW(byId(entry_, id::Chiusura, InvokeKind::Method));
    // Without a window, setting StampaDefinitiva fails as a call on an empty object variable does
    // in Visual Basic, while reading it simply answers False.
    expectError([&] { byId(entry_, id::StampaDefinitiva, InvokeKind::PropertyLet, {Variant(true)}); }, vberr::ObjectVariableNotSet);
    EXPECT_FALSE(vb::CBool(byId(entry_, id::StampaDefinitiva, InvokeKind::PropertyGet)));
    // With a window.
    grant("STLIQ", "LMIC");
    subVoce("STLIQ", "R", "", "liquidazione.rpt");
    queryUtente(7, "STLIQ", "Liquidazione", "");
    raw().execute("UPDATE SY_QUERY_VOCE SET txt_querydef = 'SELECT cod_azienda FROM SY_AZIENDE' WHERE cdn_query = 7", {});
    startAppl("STLIQ", true);
    const Variant form = byId(entry_, id::frmAvvioStampaElab, InvokeKind::Method);
    ASSERT_FALSE(form.isNothing());
    // The count is set on the window and read through the entry, which shows that the entry passes
    // the question on instead of keeping a count of its own.
    letProperty(form, "NumeroPagineStampate", Variant(int32_t{3}));
    EXPECT_EQ(vb::CLng(byId(entry_, id::NumeroPagineStampate, InvokeKind::Method)), 3);
    byId(entry_, id::StampaDefinitiva, InvokeKind::PropertyLet, {Variant(true)});
    EXPECT_TRUE(vb::CBool(byId(entry_, id::StampaDefinitiva, InvokeKind::PropertyGet)));
    const Ref<forms::Form> window = query<forms::Form>(form.asUnknown());
    // Setting StampaDefinitiva through the entry reaches the window too: its preview tool is now
    // disabled.
    EXPECT_FALSE(window->control<forms::Toolbar>("ActGestione").tool("tlbStandard", "mnuAnteprimaStampa").enabled);
    byId(entry_, id::Chiusura, InvokeKind::Method);
    EXPECT_FALSE(window->loaded());
    EXPECT_FALSE(byId(entry_, id::frmAvvioStampaElab, InvokeKind::Method).isNothing());  // the reference stays
}

// Each test above runs once per engine, so the SQL in the helpers must be valid on both.
INSTANTIATE_TEST_SUITE_P(Engines, PrintJobEntry, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// The shell's start of the test component with the fixture's run options.
class PrintJobEntryStart : public PrintJobFixture {
protected:
    // The options go in by reference, so a test sets them on opzioni_ before this call and can
    // read there what the start changed. The flag asks for the last saved settings.
    void avvia(bool usaUltimeImpoStampa) {
        entry_ = Variant(CreateObject(kTestPrintJob));
        Variant ind(int16_t{0}), pianifica = Variant::nothing();
        callWith(entry_, "Avvia",
                 {Variant::byRef(caller_), Variant(int32_t{0}), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(),
                  Variant::byRef(libraries_), Variant::byRef(opzioni_), Variant(false), Variant::nothing(), Variant::byRef(ind),
                  Variant::byRef(pianifica), Variant(usaUltimeImpoStampa), Variant("0")});
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
    }
    // The cast is to a reference, so a window of another class throws instead of giving a null
    // pointer.
    printjob::PrintJobForm& printForm() const { return dynamic_cast<printjob::PrintJobForm&>(*form()); }
    // Trace lines and queue rows pile up in their tables. A test that starts more than once has to
    // delete them between starts, or it would count those of the earlier ones.
    std::vector<std::string> launches() { return traces("FWK_STAMPE | % | LanciaStampa"); }
    int32_t queued() { return vb::CLng(scalar("SELECT COUNT(*) FROM SY_CODA_ELAB")); }
    // The shell's user parameters: (name, value) pairs, each stored under its name.
    void parametroUs(const char* name, Variant value) {
        // The collection is created with the first pair. Until then parametriUs_ is Nothing, which
        // is a different input from an empty collection.
        if (parametriUs_.isNothing()) parametriUs_ = Variant(CreateObject("ORVClientApp.clsCollection"));
        // The bounds are inclusive, so 0 to 1 makes two elements: the name, then the value. The
        // name is also the key under which the pair is stored.
        SafeArray pair(0, 1);
        pair.set(0, Variant(name));
        pair.set(1, std::move(value));
        callWith(parametriUs_, "Add", {Variant(std::move(pair)), Variant(name)});
    }
    Variant parametriUs_ = Variant::nothing();
};

// The send and fax tools of a loaded report entry follow the elaboration
// system's fax switch.
TEST_P(PrintJobEntryStart, TheFaxToolFollowsTheElaborationSystemsSwitch) {
    // This is the object held by the libraries that the entry receives, so the flag must be set
    // before avvia for the new window to see it.
    const Variant elabSystem = callWith(libraries_, "Item", {Variant("ORVSystem_clsElabSystem")});
    for (const bool fax : {false, true}) {
        SCOPED_TRACE(fax);
        letProperty(elabSystem, "FlgAbilFax", Variant(fax));
        avvia(false);
        ASSERT_TRUE(isForm());
        const auto& bar = form()->control<forms::Toolbar>("ActGestione");
        EXPECT_EQ(bar.tool("tlbStandard", "mnuInviaFax").enabled, fax);
        EXPECT_EQ(bar.tool("tlbStandard", "mnuInviaFax").visible, fax);
        // The tool that sends the report stays enabled with the switch on or off; the switch
        // governs the fax tool alone.
        EXPECT_TRUE(bar.tool("tlbStandard", "mnuInviaReport").enabled);
        form()->Unload();
    }
}

// The multi-company check of the start: a company database with its multi-company module
// switched off refuses a multi-company entry with 0x80041DCD, the number alone, and no
// window remains; without the module's row, or with it on, the entry starts. A
// single-company entry is never refused.
TEST_P(PrintJobEntryStart, AMultiCompanyEntryIsRefusedWhenTheCompanyDatabaseSwitchesItsModuleOff) {
    struct Case {
        const char* name;
        const char* progId;
        const char* flag;  // the module's flg_attivo, nullptr for no row
        bool refused;
    };
    const Case cases[] = {
        {"no module row", "ORVTestPrintJob.clsUrProvaMulti", nullptr, false},
        {"the module on", "ORVTestPrintJob.clsUrProvaMulti", "1", false},
        {"the module off", "ORVTestPrintJob.clsUrProvaMulti", "0", true},
        {"a single-company entry with the module off", kTestPrintJob, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is removed first, so a case with a null flag really has none and the insert
        // never meets the row of the case before.
        raw().execute("DELETE FROM SY_MODULI_ATTIVI WHERE cod_modulo = ?", std::vector<Variant>{Variant("MULTIAZIENDA")});
        if (c.flag)
            raw().execute("INSERT INTO SY_MODULI_ATTIVI (cod_modulo, flg_attivo) VALUES (?, ?)",
                          std::vector<Variant>{Variant("MULTIAZIENDA"), Variant(c.flag)});
        if (!c.refused) {
            PrintJobFixture::start(c.progId, "", "0", "");
            ASSERT_TRUE(isForm());
            EXPECT_TRUE(form()->loaded());
            form()->Unload();
            continue;
        }
        const ComError e = expectError([&] { PrintJobFixture::start(c.progId, "", "0", ""); }, printjob::msg::MultiAziendaRifiutata);
        EXPECT_EQ(e.description(), "");
        // The entry may still hold a reference to the form after the refusal. What must not remain
        // is a loaded window.
        const Variant f = callWith(entry_, "frmAvvioStampaElab", {});
        if (f.holdsObject()) {
            EXPECT_FALSE(query<forms::Form>(f.asUnknown())->loaded());
        }
    }
}

TEST_P(PrintJobEntryStart, WithoutRunOptionsTheFormWorksOnFreshOnesAndReadsTheQueryPairs) {
    // The form is made directly, without an entry, so that Inizializza can be given empty options.
    static constexpr printjob::PrintJobDescriptor kBare{"frmBare", "ORVTestPrintJob.clsBare", "", "", ""};
    auto f = make<printjob::PrintJobForm>(kBare);
    parametroUs("FWK_MENU_QUERYUTE", Variant(int32_t{42}));
    parametroUs("FWK_MENU_QUERY_PARAMETRI", Variant("anno=2024"));
    Variant none = Variant::nothing(), vbaGest = Variant::nothing(), vba = Variant::nothing(), pianifica = Variant::nothing();
    f->Inizializza(libraries_, none, parametriUs_, vbaGest, vba, pianifica);
    // The form's own options answer with their defaults; the caller's variable stays empty.
    EXPECT_FALSE(f->BKG());
    EXPECT_FALSE(f->MultiAzi());
    EXPECT_TRUE(none.isNothing());
    EXPECT_EQ(f->ProgQueryUtente, 42);
    EXPECT_EQ(f->DesParametriQuery, "anno=2024");
    // Without the keys both settings are empty.
    auto g = make<printjob::PrintJobForm>(kBare);
    // An empty collection rather than Nothing: here the keys are looked up and not found, and the
    // results are 0 and an empty text.
    Variant altri(CreateObject("ORVClientApp.clsCollection"));
    g->Inizializza(libraries_, opzioni_, altri, vbaGest, vba, pianifica);
    EXPECT_EQ(g->ProgQueryUtente, 0);
    EXPECT_EQ(g->DesParametriQuery, "");
}


TEST_P(PrintJobEntryStart, TheRunModeShowsRecordsOrRunsTheWindow) {
    struct Case {
        const char* name;
        int32_t mode;
        bool usaUltime, wrapper;
        bool loaded, visible, launched, queued;
        std::vector<std::string> windowCalls;  // what the start asked of the window order
    };
    // An interactive start shows the window unless the last settings are asked for; then it
    // launches at once and stays loaded but unseen. The window order is touched only when the
    // window is shown inside a host. TestCase and Background both end unloaded, and of the two
    // only Background launches and queues. Mode 3 loads the window and does nothing more.
    const std::vector<Case> cases{
        {"shown", printjob::mef::Interattiva, false, false, true, true, false, false, {}},
        {"shown in a host window", printjob::mef::Interattiva, false, true, true, true, false, false, {"show", "topmost", "notopmost"}},
        {"last settings", printjob::mef::Interattiva, true, false, true, false, true, false, {}},
        {"last settings in a host window", printjob::mef::Interattiva, true, true, true, false, true, false, {}},
        {"test case", printjob::mef::TestCase, false, false, false, false, false, false, {}},
        {"background", printjob::mef::Background, false, false, false, false, true, true, {}},
        {"loaded only", 3, false, true, true, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below only ask whether there are launches and queue rows, so leftovers of the
        // previous case would make them true.
        raw().execute("DELETE FROM SY_TRACE", {});
        raw().execute("DELETE FROM SY_CODA_ELAB", {});
        letProperty(info_, "WrapperEnvironment", Variant(c.wrapper));
        letProperty(opzioni_, "ModalitaEsecuzioneForm", Variant(c.mode));
        letProperty(opzioni_, "ModalitaEsecuzioneStampa", Variant(printjob::mes::Stampa));
        // Immediate execution is asked for in all the cases, so a queued run can come only from
        // the mode, not from the options set here.
        letProperty(opzioni_, "Esecuzione", Variant(printjob::esecuzione::Immediata));
        letProperty(opzioni_, "NomeTestCase", Variant(std::string("caso_") + std::to_string(c.mode)));
        forms::windowCalls().clear();
        forms::answers().clear();
        // Message boxes shown during the start take these answers. Unused ones are dropped by the
        // clear at the start of the next case.
        for (int i = 0; i < 4; ++i) forms::answers().script(Variant(forms::mb::OK));
        avvia(c.usaUltime);
        ASSERT_TRUE(isForm());
        EXPECT_EQ(form()->loaded(), c.loaded);
        EXPECT_EQ(form()->visible(), c.visible);
        EXPECT_EQ(!launches().empty(), c.launched) << ::testing::PrintToString(launches());
        EXPECT_EQ(queued() > 0, c.queued);
        std::vector<std::string> calls;
        for (const auto& w : forms::windowCalls()) {
            // A call on another window's handle would mean that the start moved a window that is
            // not its own.
            EXPECT_EQ(w.hwnd, form()->hWnd());
            calls.push_back(w.what);
        }
        EXPECT_EQ(calls, c.windowCalls);
        if (!c.windowCalls.empty()) {
            EXPECT_EQ(vb::CLng(getProperty(entry_, "Hwnd")), form()->hWnd());
        }
        // Modes that close by themselves are already unloaded here, so Unload is called just for
        // the rest.
        if (form()->loaded()) form()->Unload();
    }
}

// A test case leaves its saved settings under its name (the user keeps saved settings) and the window closed.
TEST_P(PrintJobEntryStart, ATestCaseRecordsItsSettingsAndCloses) {
    namespace fs = std::filesystem;
    // Without this user option the settings would not be kept, and there would be no file to look
    // for.
    raw().execute("INSERT INTO SY_OPZIONI_UTENTE (cod_utente, cod_opzione, des_valore) VALUES (?, "
                  "'salva_impostazioni_stampe_elab', '1')",
                  std::vector<Variant>{Variant(kUser)});
    letProperty(opzioni_, "ModalitaEsecuzioneForm", Variant(printjob::mef::TestCase));
    // The engine's name is part of the file name, so the runs on the two engines do not find each
    // other's file.
    const std::string name = "registrato_" + std::string(engineName(::testing::TestParamInfo<Engine>(GetParam(), 0)));
    letProperty(opzioni_, "NomeTestCase", Variant(name));
    avvia(false);
    EXPECT_EQ(printForm().NomeTestCase, name);
    EXPECT_FALSE(form()->loaded());
    const fs::path testCases =
        fs::path(vb::CStr(getProperty(callWith(libraries_, "Item", {Variant("ORVSystem_clsElabSystem")}), "PathExportLIC"))) /
        "TestCase";
    bool found = false;
    // The search goes through the subfolders because the test does not fix where under TestCase
    // the file is put.
    for (const auto& e : fs::recursive_directory_iterator(testCases))
        if (e.path().filename() == name) {
            found = true;
            EXPECT_THAT(slurp(e.path()), ::testing::HasSubstr("<txtdes_nota Tipo=\"clsEdit\""));
            // The file is removed so that a later run cannot pass by finding this one.
            fs::remove(e.path());
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(launches().empty());
}

// An unattended run is deferred, previews nothing and runs in background.
TEST_P(PrintJobEntryStart, AnUnattendedRunIsQueuedInBackgroundAndCloses) {
    // The options ask for an immediate print, and the start overrides them in the caller's own
    // object: Stampa becomes Anteprima and Immediata becomes Differita. The run then leaves
    // exactly one row in the queue.
    letProperty(opzioni_, "ModalitaEsecuzioneForm", Variant(printjob::mef::Background));
    letProperty(opzioni_, "ModalitaEsecuzioneStampa", Variant(printjob::mes::Stampa));
    letProperty(opzioni_, "Esecuzione", Variant(printjob::esecuzione::Immediata));
    for (int i = 0; i < 4; ++i) forms::answers().script(Variant(forms::mb::OK));
    avvia(false);
    EXPECT_FALSE(form()->loaded());
    EXPECT_TRUE(printForm().BKG());
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ModalitaEsecuzioneStampa")), printjob::mes::Anteprima);
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "Esecuzione")), printjob::esecuzione::Differita);
    EXPECT_EQ(queued(), 1);
    EXPECT_TRUE(traces("StampaReport | %").empty());  // nothing printed in the foreground
}

// The kind of entry by its processing kind and its report name (blanks count as none).
TEST_P(PrintJobEntryStart, TheReportNameAndKindMakeTheKindOfEntry) {
    struct Case {
        const char* tipo;
        const char* report;
        bool elaborazioneBase, stampaConReport, stampaAbilitata;
    };
    // Without a report, kinds B and Z are plain processing, while R still counts as a report print
    // but with printing not enabled. With a report name the three kinds give the same result. The
    // three blanks of the first case must act like the empty name of the third.
    for (const Case& c : {Case{"B", "   ", true, false, false}, Case{"B", "anticipi.rpt", false, true, true},
                          Case{"Z", "", true, false, false}, Case{"Z", "anticipi.rpt", false, true, true},
                          Case{"R", "", false, true, false}, Case{"R", "anticipi.rpt", false, true, true}}) {
        SCOPED_TRACE(std::string(c.tipo) + " '" + c.report + "'");
        letProperty(opzioni_, "IndTipoElab", Variant(c.tipo));
        letProperty(opzioni_, "NomeReport", Variant(c.report));
        avvia(false);
        ASSERT_TRUE(isForm());
        EXPECT_EQ(printForm().ElaborazioneBase, c.elaborazioneBase);
        EXPECT_EQ(printForm().StampaConReport, c.stampaConReport);
        EXPECT_EQ(printForm().StampaAbilitata, c.stampaAbilitata);
        if (form()->loaded()) form()->Unload();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobEntryStart, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
