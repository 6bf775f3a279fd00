// The VAT-code maintenance through its entry class, loaded by ProgID, over a
// real database: the start table with its refusals, a VAT code created,
// changed and deleted from the toolbar, the save's outcomes, the close guard,
// the dispatcher's exact tool names, navigation through the caller, print,
// the record XML round trip, the window settings of the registry, the
// telephone call and the related programs' start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/toolbar.h"
#include "platform/settings/registry_store.h"
#include "platform/settings/settings.h"
#include "tests/forms/maintenance_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

using forms::mb::Cancel;
using forms::mb::No;
using forms::mb::OK;
using forms::mb::Yes;
constexpr const char* kAppKey = "ORV Software\\ORV";
constexpr const char* kSection = "Programmi\\CAGSIVA\\Settings";

bool contains(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x.find(s) != std::string::npos) return true;
    return false;
}

using VatForm = MaintenanceTest;
using VatFormEngines = MaintenanceTest;

TEST_P(VatFormEngines, AVatCodeIsCreatedChangedAndDeletedFromTheToolbar) {
    startNew();
    ASSERT_TRUE(form() && form()->loaded() && form()->visible());
    EXPECT_EQ(stato(), 4);
    type("txtcod_iva", "22");
    type("txtdes_iva", "Iva 22%");
    type("txtprc_iva", "22");
    EXPECT_EQ(stato(), 0);
    tool("mnuSalva");
    EXPECT_EQ(des("22"), "Iva 22%");
    EXPECT_EQ(stato(), 2);
    EXPECT_EQ(vb::CLng(prop("i_intRisultatoF8")) & 4, 4);
    EXPECT_TRUE(callback_->has("Salva"));

    type("txtdes_iva", "Aliquota ordinaria");
    focus("txtprc_iva");  // the text is taken when the focus leaves it
    EXPECT_EQ(stato(), 1);
    tool("mnuSalva");
    EXPECT_EQ(des("22"), "Aliquota ordinaria");
    EXPECT_EQ(stato(), 2);

    forms::answers().script(Variant(Yes));
    tool("mnuElimina");
    EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 0);
    EXPECT_TRUE(callback_->has("Cancella"));
    EXPECT_EQ(stato(), 4);  // no caller designated another record: a new one
    EXPECT_EQ(textOf("txtcod_iva"), "");
}

TEST_P(VatForm, TheStartsRefuseBeforeLoadingOrOpenTheirRecord) {
    addCode("10", "Iva 10%");
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, cod_userservice) VALUES ('ALTRO', 'ALTRO', 'ORVAltro.clsUrAltro')", {});
    struct Case {
        const char* what;
        const char* rights;
        bool nuovo;
        const char* subVoce;
        int32_t refused;
    } cases[] = {
        {"new record without the insert right", "LM", true, kSubVoce, static_cast<int32_t>(0x80041DB7)},
        {"a record without the read right", "MIC", false, kSubVoce, static_cast<int32_t>(0x80041DB9)},
        {"another component's sub-item", "LMIC", false, "ALTRO", static_cast<int32_t>(0x80041DB4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grant(kSubVoce, c.rights);
        Variant keys = CorrelationTest::keys("10"), bag = Variant::nothing();
        try {
            if (c.nuovo) {
                startNew();
            } else {
                std::vector<Variant> a{Variant::byRef(callbackVar_), Variant::byRef(keys), Variant(), Variant(c.subVoce), Variant(""),
                                       Variant::byRef(libraries_)};
                call(entry_, "Avvia", a);
            }
            ADD_FAILURE() << "the start was not refused";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), c.refused);
        }
        Variant f = call(entry_, "UserForm");
        ASSERT_TRUE(f.holdsObject());
        EXPECT_FALSE(query<forms::Form>(f.asUnknown())->loaded());
    }
    grant(kSubVoce, "LMIC");
    startOn("10");
    EXPECT_TRUE(form()->visible());
    EXPECT_EQ(stato(), 2);
    EXPECT_EQ(textOf("txtdes_iva"), "Iva 10%");
}

TEST_P(VatForm, FailedStartsLeaveNoLoadedFormAndGiveTheCallerBackItsWindow) {
    // On keys that match no record: the record's absence is the start's error, the form unloaded
    // (its unload stored its window settings).
    settings::SaveSetting(kAppKey, kSection, "FormWidth", "");
    try {
        startOn("99");
        ADD_FAILURE() << "the start was not refused";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), static_cast<int32_t>(0x800413D5));
        EXPECT_EQ(e.source(), "ORVURIva.clsUrIva");
    }
    EXPECT_TRUE(call(entry_, "UserForm").isNothing());
    EXPECT_EQ(settings::GetSetting(kAppKey, kSection, "FormWidth"), "8595");

    // From a caller's lookup field, on a code that does not exist, by a user who may not insert:
    // the form that was loaded for the new record goes, and the caller it disabled is enabled again.
    grant(kSubVoce, "LMC");
    Variant db(CreateObject("ORVMenuDB.clsMenuDB"));
    Variant row = callWith(db, "ApriRsSistema", {Variant::byRef(tx_), Variant("SELECT * FROM SY_SUBVOCE WHERE cod_subvoce = 'CAGSIVA'")});
    Variant keys = CorrelationTest::keys("99"), bag = Variant::nothing();
    std::vector<Variant> a{Variant::byRef(callbackVar_), Variant("Fornitori"), Variant::byRef(row), Variant::nothing(), Variant(""),
                           Variant::byRef(keys), Variant::byRef(libraries_), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(),
                           Variant::byRef(bag)};
    forms::answers().script(Variant(OK));  // the new record's errors
    try {
        call(entry_, "AvviaGestioneRichiamata", a);
        ADD_FAILURE() << "the start was not refused";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), static_cast<int32_t>(0x80041DB7)) << e.description();
    }
    EXPECT_TRUE(call(entry_, "UserForm").isNothing());
    ASSERT_GE(callback_->calls.size(), 2u);
    EXPECT_EQ(callback_->calls.front(), "AbilChiamanteZoom(False)");
    EXPECT_EQ(callback_->calls.back(), "AbilChiamanteZoom(True)");
    EXPECT_FALSE(callback_->has("RitornaCampoChiamante"));
    EXPECT_FALSE(callback_->has("ChiusuraUser"));

    // The same start with the insert right opens a new record: the missing code is no error.
    grant(kSubVoce, "LMIC");
    callback_->calls.clear();
    call(entry_, "AvviaGestioneRichiamata", a);
    formVar_ = call(entry_, "UserForm");
    EXPECT_EQ(stato(), 0);  // the asked-for code fills the new record's key: a field was filled
    EXPECT_EQ(form()->caption(), "Codici IVA richiamata da Fornitori");
}

TEST_P(VatForm, AFailedSaveShowsItsErrorsKeepsTheRecordAndReportsNoSave) {
    addCode("22", "Esistente");
    startNew();
    type("txtcod_iva", "22");
    type("txtdes_iva", "Doppione");
    forms::answers().script(Variant(OK));  // the error list
    tool("mnuSalva");
    EXPECT_EQ(des("22"), "Esistente");
    EXPECT_EQ(stato(), 0);
    EXPECT_EQ(textOf("txtdes_iva"), "Doppione");
    EXPECT_EQ(vb::CLng(prop("i_intRisultatoF8")) & 4, 0);
    EXPECT_FALSE(callback_->has("Salva"));
    EXPECT_EQ(forms::answers().pending(), 0u);
}

TEST_P(VatForm, TheCloseGuardAsksOnlyAboutChangesAndKeepsWhatWouldBeLost) {
    struct Case {
        const char* what;
        const char* rights;
        bool change;
        int32_t answer;  // 0: no question expected
        bool closed, saved;
        int32_t bit2;
    } cases[] = {
        {"unchanged", "LMIC", false, 0, true, false, 0},
        {"Yes saves and closes", "LMIC", true, Yes, true, true, 0},
        {"No closes without saving", "LMIC", true, No, true, false, 2},
        {"Cancel keeps it open", "LMIC", true, Cancel, false, false, 0},
        {"Yes without the right to save keeps it open", "LIC", true, Yes, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CA_IVA", {});
        addCode("10", "Iva 10%");
        grant(kSubVoce, c.rights);
        startOn("10");
        forms::answers().clear();
        if (c.change) type("txtdes_iva", "Cambiata");
        if (c.answer) forms::answers().script(Variant(c.answer));
        tool("mnuChiudi");
        EXPECT_EQ(forms::answers().asked().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(!form()->loaded(), c.closed);
        EXPECT_EQ(des("10"), c.saved ? "Cambiata" : "Iva 10%");
        EXPECT_EQ(vb::CLng(prop("i_intRisultatoF8")) & 2, c.bit2);
        if (form()->loaded()) callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(VatForm, ToolNamesAreComparedExactly) {
    addCode("10", "Iva 10%");
    startOn("10");
    auto& bar = form()->control<forms::Toolbar>("actGestione");
    for (const char* name : {"MNUNUOVO", "mnunuovo", "corXX"}) bar.addTool("tlbStandard", name);
    for (const char* name : {"MNUNUOVO", "mnunuovo", "corXX"}) {
        SCOPED_TRACE(name);
        tool(name);
        EXPECT_EQ(stato(), 2);
        EXPECT_EQ(textOf("txtcod_iva"), "10");
    }
    tool("mnuNuovo");
    EXPECT_EQ(stato(), 4);
    EXPECT_EQ(textOf("txtcod_iva"), "");
}

TEST_P(VatForm, AFailedStartOfASynchronousRelatedProgramLeavesNoSynchronousFlag) {
    addCode("10", "Iva 10%");
    startOn("10");
    SafeArray table({{0, 5}, {0, 1}});
    for (int c = 0; c < 5; ++c) table.at(c, 0) = Variant(std::vector<const char*>{"CorCAGSXX", "ORVXX.clsUrXX", "cod_iva", "", "1"}[c]);
    letProperty(formVar_, "i_avntGestioniCorrelate", Variant(std::move(table)));
    form()->control<forms::Toolbar>("actGestione").addTool("tlbProgCorrelati", "CorCAGSXX");
    forms::answers().script(Variant(OK));  // the message of the missing menu row, which names the menu table
    std::string json = R"({"input":"tool","band":"tlbProgCorrelati","tool":"CorCAGSXX"})";
    forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(json)));
    EXPECT_EQ(asked(), std::vector<std::string>{"Voce di menu non trovata: SY_SUBVOCE"});
    EXPECT_FALSE(vb::CBool(prop("i_blnCorrelataSincrona")));
    EXPECT_TRUE(form()->control<forms::Toolbar>("actGestione").tool("tlbProgCorrelati", "CorCAGSXX").enabled);
}

TEST_P(VatForm, NavigationAsksTheCallerAndMovesItBackAfterAFailure) {
    addCode("10", "Iva 10%");
    addCode("20", "Iva 20%");
    startOn("10");  // no bookmark: previous goes to the last row
    callback_->nextKeys = CorrelationTest::keys("20");
    tool("mnuPrecedente");
    EXPECT_TRUE(callback_->has("Ultimo"));
    EXPECT_EQ(textOf("txtdes_iva"), "Iva 20%");

    letProperty(formVar_, "i_vntBookmark", Variant(int32_t{5}));
    callback_->calls.clear();
    callback_->nextKeys = CorrelationTest::keys("77");
    forms::answers().script(Variant(OK));  // the record is not found
    tool("mnuSuccessivo");
    ASSERT_EQ(callback_->calls.size(), 2u);
    EXPECT_EQ(callback_->calls[0], "Successivo()");
    EXPECT_EQ(callback_->calls[1], "Precedente()");
    EXPECT_EQ(textOf("txtdes_iva"), "Iva 20%");
}

TEST_P(VatForm, PrintHandsTheLauncherTheRecordsQuotedKeyAndTheSubItemsQuery) {
    // A menu item without the sample query the schema gives a fresh install.
    raw().execute("DELETE FROM SY_QUERY_UTEAZI WHERE cod_voce = 'CAGSIVA'", {});
    raw().execute("DELETE FROM SY_QUERY_VOCE WHERE cod_subvoce = 'CAGSIVA'", {});
    addCode("A'B", "Apostrofo");
    startOn("A'B");
    forms::answers().script(Variant(OK));
    tool("mnuStampa");  // no report: nothing to print, the tool not even allowed
    letProperty(formVar_, "NomeReport", Variant("RPTIVA"));
    tool("mnuStampa");
    EXPECT_TRUE(contains(asked(), "(ORVURIva.clsUrIva.Stampa)"));  // no query of the sub-item

    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query) VALUES (7, 'CAGSIVA', 'Codici IVA')", {});
    letProperty(prop("i_objElabOpzioni"), "IdElaborazione", Variant(int32_t{41}));  // a run of before
    tool("mnuStampa");
    tool("mnuStampa");
    const std::string calls = vb::CStr(getProperty(prop("i_objAvvioStampa"), "Chiamate"));
    // The report and user parameters are two empty collections, not Nothing.
    EXPECT_NE(calls.find("Avvia(<object>|7|P|cod_iva = 'A''B'|<object>|<object>|"), std::string::npos) << calls;
    // The run options say this print's report and copies; the launcher numbered each run and,
    // closing after the print, told the form that a print was made.
    const Variant opzioni = prop("i_objElabOpzioni");
    EXPECT_EQ(vb::CStr(getProperty(opzioni, "NomeReport")), "RPTIVA");
    EXPECT_EQ(vb::CLng(getProperty(opzioni, "NumeroCopie")), 0);
    EXPECT_EQ(vb::CLng(getProperty(opzioni, "IdElaborazione")), 2);
    EXPECT_TRUE(vb::CBool(prop("EseguitaAlmenoUnaStampa")));
    // A closing without a run (the run options' identifier empty) records no print.
    letProperty(formVar_, "EseguitaAlmenoUnaStampa", Variant(false));
    letProperty(opzioni, "IdElaborazione", Variant(int32_t{0}));
    Variant indElab(int16_t{-1});
    callWith(formVar_, "IUserCallback_ChiusuraUser", {Variant(int16_t{0}), Variant(int16_t{0}), Variant::byRef(indElab)});
    EXPECT_FALSE(vb::CBool(prop("EseguitaAlmenoUnaStampa")));
    // One launcher for both prints.
    size_t launches = 0;
    for (size_t at = calls.find("Avvia("); at != std::string::npos; at = calls.find("Avvia(", at + 1)) ++launches;
    EXPECT_EQ(launches, 2u);
}

TEST_P(VatForm, ARecordWrittenToXmlLoadsBackAsANewChangedRecord) {
    addCode("10", "Iva 10%", 10);
    startOn("10");
    const auto dir = std::filesystem::temp_directory_path() / ("vatxml-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "iva.xml").string();
    forms::answers().script(Variant(file));
    tool("mnuSalvaXML");
    ASSERT_TRUE(std::filesystem::exists(file));

    forms::answers().script(Variant(file));
    tool("mnuCaricaXML");
    EXPECT_EQ(stato(), 0);
    EXPECT_EQ(textOf("txtcod_iva"), "10");
    EXPECT_EQ(textOf("txtdes_iva"), "Iva 10%");
    EXPECT_TRUE(form()->control("txtcod_iva").enabled());

    // A file of another component, and a file too large to be a record, are refused.
    Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
    callWith(bag, "Aggiungi", {Variant("NomeComponente"), Variant("ORVAltro.clsUrAltro"), Variant(int32_t{0})});
    std::ofstream(dir / "altro.xml") << vb::CStr(getProperty(bag, "XmlParametri")) << "\r\n";
    std::ofstream(dir / "grande.xml") << std::string(5 * 1024 * 1024, ' ');
    std::ofstream(dir / "entita.xml") << "<?xml version=\"1.0\"?><!DOCTYPE Parametri [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                          "<Parametri><Parametro Chiave=\"NomeComponente\" Tipo=\"0\">&x;</Parametro></Parametri>\r\n";
    for (const char* name : {"altro.xml", "grande.xml", "entita.xml"}) {
        SCOPED_TRACE(name);
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
        startOn("10");
        forms::answers().clear();
        forms::answers().script(Variant((dir / name).string()));
        forms::answers().script(Variant(OK));
        tool("mnuCaricaXML");
        EXPECT_EQ(stato(), 2);
        ASSERT_EQ(asked().size(), 2u);
        if (std::string(name) != "entita.xml") {
            EXPECT_EQ(asked()[1], std::string(name) == "altro.xml" ? "Il file appartiene a un altro componente" : "Errore nel file XML");
        }
        EXPECT_EQ(asked()[1].find("root:"), std::string::npos);  // no external entity is read
        EXPECT_EQ(textOf("txtcod_iva"), "10");
    }
    std::filesystem::remove_all(dir);
}

TEST_P(VatForm, WindowAndPrintSettingsGoToTheRegistryAndComeBack) {
    addCode("10", "Iva 10%");
    startOn("10");
    form()->setWindowState(forms::winstate::Maximized);
    const uint64_t writes = settings::RegistryStore::fileWrites();
    tool("mnuChiudi");
    // The window's settings go to the registry file together, in one write.
    EXPECT_EQ(settings::RegistryStore::fileWrites() - writes, 1u);
    for (const char* v : {"FormTop", "FormLeft", "FormWidth", "FormHeight"}) EXPECT_EQ(settings::GetSetting(kAppKey, kSection, v), "-1");
    EXPECT_EQ(settings::GetSetting(kAppKey, kSection, "UsaUltimeImpoStampa"), "0");
    startOn("10");
    EXPECT_EQ(form()->windowState(), forms::winstate::Maximized);
    callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});

    struct Case {
        const char* stored;
        bool flag;
    } cases[] = {{"Vero", true}, {"True", true}, {"-1", true}, {"1", true}, {"Falso", false}, {"False", false}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings::SaveSetting(kAppKey, kSection, "EseguitaAlmenoUnaStampa", c.stored);
        startOn("10");
        EXPECT_EQ(vb::CBool(prop("EseguitaAlmenoUnaStampa")), c.flag);
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(VatForm, ATelephoneCallThatDoesNotStartLeavesTheFormEnabled) {
    addCode("10", "Iva 10%");
    startOn("10");
    forms::answers().script(Variant(OK));  // the dispatcher's error list
    tool("mnuVoip");  // no SY_VOIP row: nothing to dial
    EXPECT_TRUE(form()->enabled());
    raw().execute("INSERT INTO SY_VOIP (cod_subvoce, cod_campo) VALUES ('CAGSIVA', 'CA_IVA.des_iva')", {});
    tool("mnuVoip");
    EXPECT_FALSE(form()->enabled());
    EXPECT_NE(vb::CStr(getProperty(prop("i_objVoip"), "Chiamate")).find("AvviaRichiamata(Iva 10%)"), std::string::npos);
    callWith(formVar_, "IUserCallback_ChiusuraUser", {Variant(int16_t{0}), Variant(int16_t{0}), Variant(int16_t{0})});
    callWith(formVar_, "IUserCallback_AbilChiamanteZoom", {Variant(true)});
    EXPECT_TRUE(form()->enabled());
}

TEST_P(VatForm, AZoomOnAnEmptyGridOpensANewRecordAndGivesTheCallerBackItsWindow) {
    Variant db(CreateObject("ORVMenuDB.clsMenuDB"));
    Variant grid = callWith(db, "ApriRsAzienda", {Variant::byRef(tx_), Variant("SELECT * FROM CA_IVA WHERE 1 = 0")});
    SafeArray rows(0, 0);
    rows.set(0, grid);
    Variant recordsets(std::move(rows)), keys, bag = Variant::nothing();
    std::vector<Variant> a{Variant::byRef(callbackVar_), Variant::byRef(keys), Variant(), Variant::byRef(recordsets), Variant(kSubVoce),
                           Variant("grdIva"), Variant(""), Variant::byRef(libraries_), Variant(""), Variant(""), Variant::nothing(),
                           Variant::nothing(), Variant::byRef(bag)};
    call(entry_, "AvviaZoom", a);
    formVar_ = call(entry_, "UserForm");
    EXPECT_TRUE(vb::CBool(prop("Zoom")));
    EXPECT_EQ(callback_->calls.front(), "AbilChiamanteZoom(False)");
    EXPECT_TRUE(callback_->has("NuovoSuZoom(grdIva)"));  // the caller makes the row, the form makes none
    type("txtdes_iva", "Nuova");
    focus("txtcod_iva");
    tool("mnuChiudi");  // a zoom asks nothing: the caller owns the rows
    EXPECT_EQ(forms::answers().asked().size(), 0u);
    EXPECT_FALSE(form()->loaded());
    EXPECT_TRUE(callback_->has("AbilChiamanteZoom(True)"));
    EXPECT_TRUE(callback_->has("StatoChiamanteZoom(2)"));
    EXPECT_TRUE(callback_->has("StatoChiamanteZoom(4)"));
}

TEST_P(VatForm, ABandStartWithAnEmptyKeyEndsQuietlyWithItsMessage) {
    Variant db(CreateObject("ORVMenuDB.clsMenuDB"));
    Variant row = callWith(db, "ApriRsSistema", {Variant::byRef(tx_), Variant("SELECT * FROM SY_SUBVOCE WHERE cod_subvoce = 'CAGSIVA'")});
    SafeArray k(0, 0);
    Variant keys(std::move(k)), open(CreateObject("ORVClientApp.clsCollection")), bag = Variant::nothing();
    forms::answers().script(Variant(OK));
    std::vector<Variant> a{Variant::byRef(callbackVar_), Variant("Clienti"), Variant::byRef(row), Variant::nothing(), Variant::byRef(keys),
                           Variant::byRef(open), Variant::byRef(libraries_)};
    call(entry_, "AvviaGestioneRichiamataDaToolbar", a);
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    Variant f = call(entry_, "UserForm");
    EXPECT_FALSE(query<forms::Form>(f.asUnknown())->loaded());
    EXPECT_EQ(vb::CLng(getProperty(open, "Count")), 0);
}

TEST_P(VatForm, AGridsDetailProgramMayNeedAnyNumberOfModules) {
    addCode("10", "Iva 10%");
    std::string modules;
    for (int i = 1; i <= 9; ++i) modules += (i > 1 ? "|M" : "M") + std::to_string(i);
    letProperty(info_, "ModuliAttivi", Variant(modules));
    raw().execute("INSERT INTO SY_METAUSDETAIL (cod_userservice, des_cvgriglia, cod_userservice_de, num_livello, des_moduli_abil) "
                  "VALUES ('ORVURIva.clsUrIva', 'grdIva', 'ORVURIva.clsUrIva', 0, ?)",
                  std::vector<Variant>{Variant(modules)});
    startOn("10");
    Variant rows = prop("i_arstRecord");
    callWith(formVar_, "RicercaZoom", {Variant::byRef(rows), Variant(int32_t{1}), Variant("grdIva")});
    EXPECT_FALSE(form()->enabled());  // the detail program opened and disabled its caller, this form

    letProperty(info_, "ModuliAttivi", Variant("M1|M2"));
    callWith(formVar_, "IUserCallback_AbilChiamanteZoom", {Variant(true)});
    forms::answers().clear();
    forms::answers().script(Variant(OK));
    callWith(formVar_, "RicercaZoom", {Variant::byRef(rows), Variant(int32_t{1}), Variant("grdIva")});
    EXPECT_TRUE(form()->enabled());  // a module missing: nothing opens, and the user is told
    EXPECT_EQ(forms::answers().asked().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, VatFormEngines, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, VatForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
