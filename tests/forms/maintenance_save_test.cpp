// The save of the VAT-code maintenance against what the database and the
// client framework answer: a record another user changed since the form read
// it (the question whether to read it again, both answers), a save whose
// record the second save phase finds unwritten, and a record that may not be
// saved kept when a file would replace it. Also the macro descriptor that
// the lookup, related-program and grid starts hand the started program, and
// the toolbar's saved query.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/com/class_registry.h"
#include "platform/forms/form_input.h"
#include "platform/forms/json.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "tests/forms/macro_fixture.h"
#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using forms::mb::No;
using forms::mb::OK;
using forms::mb::Yes;

constexpr int32_t kRisultatoSalvato = 4;

bool mentions(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x.find(s) != std::string::npos) return true;
    return false;
}

// A program the form starts: it keeps the macro descriptor of its last start.
class StartedProgram final : public DispatchObject<StartedProgram, IDispatch> {
public:
    static const ClassInfo& classInfo();
    static inline Variant descrittore;
};

const ClassInfo& StartedProgram::classInfo() {
    static const ClassInfo info = [] {
        Members<StartedProgram> m("clsUrProva", "ORVProva.clsUrProva", guid("{6A1D3E57-2B94-4C1F-8E6A-0F5B7C9D2E41}"),
                                  guid("{6A1D3E57-2B94-4C1F-8E6A-0F5B7C9D2E42}"));
        auto start = [&m](const char* name, size_t count) {
            std::vector<ParamInfo> p;
            for (size_t i = 0; i < count; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
            m.method(name, std::move(p), VarType::Empty, [count](StartedProgram&, CallArgs& a) {
                descrittore = a[count - 1].deref();
                return Variant();
            });
        };
        start("AvviaGestioneRichiamata", 13);
        start("AvviaGestioneRichiamataDaToolbar", 13);
        start("AvviaZoom", 14);
        return m.build();
    }();
    return info;
}

const bool kRegistered = registerBuiltinClass(classEntry<StartedProgram>());

class VatSave : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(kRegistered);
        addCode("10", "Iva 10%");
    }
    // Macros on for the session, and a start on a code with the recording project.
    void macrosOn() {
        letProperty(info_, "VBAAbilitato", Variant(true));
        callWith(libraries_, "Aggiungi", {Variant("ORVSystem_clsVbaSystem"), Variant(CreateObject("ORVSystem.clsVbaSystem"))});
        ::unsetenv("ORV_TEST_MACRO_VERSION");
    }
    Variant startOnWithMacros(const std::string& code, const std::string& rules) {
        macroRules(rules);
        Variant d(CreateObject("ORVSystem.clsVbaGest"));
        letProperty(d, "Name", Variant(macroLibrary().stem().string()));
        letProperty(d, "Libreria", Variant(macroLibrary().string()));
        letProperty(d, "CodPersonalizzazione", Variant("P1"));
        Variant keys = CorrelationTest::keys(code), bag = Variant::nothing();
        std::vector<Variant> a{Variant::byRef(callbackVar_), Variant::byRef(keys), Variant(), Variant(kSubVoce), Variant(""),
                               Variant::byRef(libraries_), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(),
                               Variant::byRef(bag), d};
        call(entry_, "Avvia", a);
        formVar_ = call(entry_, "UserForm");
        return d;
    }
    void closeForm() { callWith(formVar_, "Lancia_Form_Unload", {Variant(true)}); }
    forms::Toolbar& bar() const { return form()->control<forms::Toolbar>("actGestione"); }
};

TEST_P(VatSave, ARecordAnotherUserChangedAsksToReadItAgainInsteadOfListingTheError) {
    struct Case {
        const char* what;
        int32_t answer;
        const char* shown;
        int16_t state;
    } cases[] = {
        {"Yes reads the other user's record", Yes, "Altro utente", 2},
        {"No keeps the changes on screen", No, "Mia", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("UPDATE CA_IVA SET des_iva = 'Iva 10%' WHERE cod_iva = '10'", {});
        startOn("10");
        forms::answers().clear();
        callback_->calls.clear();
        type("txtdes_iva", "Mia");
        focus("txtprc_iva");
        // The other user's session writes the same column first.
        raw().execute("UPDATE CA_IVA SET des_iva = 'Altro utente' WHERE cod_iva = '10'", {});
        forms::answers().script(Variant(c.answer));
        if (c.answer == Yes) forms::answers().script(Variant(Yes));  // the restore's own question
        tool("mnuSalva");
        ASSERT_EQ(asked().size(), c.answer == Yes ? 2u : 1u);  // no error list
        EXPECT_NE(asked()[0].find("modificato da un altro utente"), std::string::npos) << asked()[0];
        EXPECT_EQ(des("10"), "Altro utente");
        EXPECT_EQ(textOf("txtdes_iva"), c.shown);
        EXPECT_EQ(stato(), c.state);
        EXPECT_EQ(vb::CLng(prop("i_intRisultatoF8")) & kRisultatoSalvato, 0);
        EXPECT_FALSE(callback_->has("Salva"));
        if (c.answer == Yes) {
            // The record read again is the one the next save changes.
            type("txtdes_iva", "Mia");
            focus("txtprc_iva");
            tool("mnuSalva");
            EXPECT_EQ(des("10"), "Mia");
            EXPECT_EQ(stato(), 2);
        }
        closeForm();
    }
}

TEST_P(VatSave, ASaveTheSecondPhaseFindsUnwrittenKeepsTheRecordAndReportsNoSave) {
    macrosOn();
    // The macro turns the save into checks only: the correlation writes nothing and reports nothing.
    startOnWithMacros("10", "VBASalvaPre set 3 12286");
    ASSERT_TRUE(vb::CBool(prop("VBAEnabled")));
    forms::answers().clear();
    type("txtdes_iva", "Mia");
    focus("txtprc_iva");
    forms::answers().script(Variant(OK));  // the error list
    tool("mnuSalva");
    EXPECT_TRUE(mentions(asked(), "non e' stato scritto")) << (asked().empty() ? "" : asked()[0]);
    EXPECT_EQ(des("10"), "Iva 10%");
    EXPECT_EQ(textOf("txtdes_iva"), "Mia");
    EXPECT_EQ(stato(), 1);
    EXPECT_EQ(vb::CLng(prop("i_intRisultatoF8")) & kRisultatoSalvato, 0);
    EXPECT_FALSE(callback_->has("Salva"));
    closeForm();

    // Without the macro's change the same save passes the second phase.
    startOnWithMacros("10", "");
    type("txtdes_iva", "Mia");
    focus("txtprc_iva");
    tool("mnuSalva");
    EXPECT_EQ(des("10"), "Mia");
    EXPECT_EQ(vb::CLng(prop("i_intRisultatoF8")) & kRisultatoSalvato, kRisultatoSalvato);
    EXPECT_TRUE(callback_->has("Salva"));
}

TEST_P(VatSave, YesToSavingARecordThatMayNotBeSavedKeepsItWhenAFileIsLoaded) {
    const auto dir = std::filesystem::temp_directory_path() / ("vatsave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "iva.xml").string();
    startOn("10");
    forms::answers().script(Variant(file));
    tool("mnuSalvaXML");
    ASSERT_TRUE(std::filesystem::exists(file));
    closeForm();

    grant(kSubVoce, "LIC");  // no right to change a stored record
    startOn("10");
    type("txtdes_iva", "Cambiata");
    focus("txtprc_iva");
    forms::answers().clear();
    forms::answers().script(Variant(Yes));
    forms::answers().script(Variant(file));
    tool("mnuCaricaXML");
    EXPECT_EQ(asked().size(), 1u);  // the question; no file is chosen
    EXPECT_EQ(stato(), 1);
    EXPECT_EQ(textOf("txtdes_iva"), "Cambiata");
    EXPECT_EQ(des("10"), "Iva 10%");
    std::filesystem::remove_all(dir);
}

TEST_P(VatSave, StartedProgramsGetANewDescriptorForThemOnlyWhileMacrosRun) {
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, cod_userservice) VALUES ('PROVA', 'PROVA', 'ORVProva.clsUrProva')", {});
    raw().execute("INSERT INTO SY_QUERY_LOOKUP (cod_userservice, cod_controllo, des_personalizza, cod_subvoce, cdn_query, num_livello) "
                  "VALUES ('ORVURIva.clsUrIva', 'txtcod_iva_detr', '0', 'PROVA', NULL, 0)",
                  {});
    raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave) VALUES ('CAGSIVA', 'PROVA', 'cod_iva')", {});
    raw().execute("INSERT INTO SY_METAUSDETAIL (cod_userservice, des_cvgriglia, cod_userservice_de, num_livello, des_moduli_abil) "
                  "VALUES ('ORVURIva.clsUrIva', 'grdIva', 'ORVProva.clsUrProva', 0, '')",
                  {});
    auto lookup = [&] {
        std::vector<Variant> a{Variant("txtcod_iva_detr")};
        callWith(formVar_, "RicercaGestioneCorrelata", {getProperty(formVar_, "FieldWrapper", a)});
    };
    // The toolbar wrapper made the tool and the table's row from the sub-item's related program.
    auto related = [&] { bar().click("tlbProgCorrelati", "CorPROVA"); };
    auto zoom = [&] {
        Variant rows = prop("i_arstRecord");
        callWith(formVar_, "RicercaZoom", {Variant::byRef(rows), Variant(int32_t{1}), Variant("grdIva")});
    };
    struct Start {
        const char* what;
        std::function<void()> run;
        bool own;  // the form's own descriptor rather than a new one
    } starts[] = {{"lookup", lookup, false}, {"related program", related, false}, {"grid row", zoom, true}};

    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        StartedProgram::descrittore = Variant();
        startOn("10");
        s.run();
        EXPECT_TRUE(StartedProgram::descrittore.isNothing()) << "without macros no descriptor is handed on";
        closeForm();
    }
    macrosOn();
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        StartedProgram::descrittore = Variant();
        Variant own = startOnWithMacros("10", "");
        ASSERT_TRUE(vb::CBool(prop("VBAEnabled")));
        s.run();
        const Variant& d = StartedProgram::descrittore;
        ASSERT_TRUE(d.holdsObject());
        EXPECT_EQ(d.asUnknown() == own.asUnknown(), s.own);
        EXPECT_EQ(vb::CStr(getProperty(d, "CodPersonalizzazione")), "P1");
        if (!s.own) {
            EXPECT_EQ(vb::CStr(getProperty(d, "Componente")), "ORVProva.clsUrProva");
        }
        closeForm();
    }
    StartedProgram::descrittore = Variant();
}

TEST_P(VatSave, TheSavedQueryOfTheToolbarIsChosenAgainWhenTheFormOpens) {
    startOn("10");
    auto& combo = bar().tool("tlbStandard", "mnuQueryDisponibili");
    combo.list = {{"Tutti", 7}, {"Esenti", 9}};
    bar().choose("tlbStandard", "mnuQueryDisponibili", 1);
    bar().addTool("tlbStandard", "mnuSalvaQuery");
    tool("mnuSalvaQuery");
    EXPECT_EQ(settings::GetSetting("ORV Software\\ORV", "Programmi\\CAGSIVA\\Settings", "QueryToolbar", ""), "9");
    closeForm();

    startOn("10");
    const std::string before = vb::CStr(getProperty(Variant(CreateObject("ORVQueryBuilder.clsUsQueryWizard")), "ChiamateDellaClasse"));
    tool("mnuLanciaQueryBuilder");
    const std::string calls =
        vb::CStr(getProperty(Variant(CreateObject("ORVQueryBuilder.clsUsQueryWizard")), "ChiamateDellaClasse")).substr(before.size());
    EXPECT_NE(calls.find("|9|False)"), std::string::npos) << calls;  // the saved query is the builder's query
}

// A value the registry service stores is in the fixed form: a number handed in
// reads back the same in a session whose decimal separator is the comma.
TEST_P(VatSave, TheRegistryServiceStoresANumberInTheFixedForm) {
    constexpr const char* kApp = "ORV Software\\ORV";
    constexpr const char* kSection = "Programmi\\CAGSIVA\\Settings";
    Variant reg(CreateObject("ORVClientApp.clsRegistryUtil"));
    for (const auto& [value, stored] : std::vector<std::pair<Variant, std::string>>{
             {Variant(0.5), "0.5"}, {Variant(Currency::fromDouble(1234.5)), "1234.5"}, {Variant("0,5"), "0,5"}}) {
        Variant hive(static_cast<int32_t>(0x80000001));
        callWith(reg, "ScriviValore", {Variant(kApp), Variant(kSection), Variant("Prova"), value, Variant::byRef(hive)});
        EXPECT_EQ(settings::GetSetting(kApp, kSection, "Prova", ""), stored);
    }
    settings::DeleteSetting(kApp, kSection, "Prova");
}

// The window keeps the print settings of its last print and its schedule per
// user: what the close writes, the next start reads back into the run
// options and the schedule.
TEST_P(VatSave, ThePrintSettingsAndTheScheduleAreKeptForTheNextStart) {
    constexpr const char* kApp = "ORV Software\\ORV";
    constexpr const char* kSection = "Programmi\\CAGSIVA\\Settings";
    Variant schedule(CreateObject("ORVSystem.clsElabPianifica"));
    letProperty(schedule, "DataOra", Variant(Date{46373.625}));
    settings::SaveSetting(kApp, kSection, "ElabPianificaXML", vb::CStr(getProperty(schedule, "XmlPianifica")));
    startOn("10");
    letProperty(formVar_, "EseguitaAlmenoUnaStampa", Variant(true));
    letProperty(formVar_, "UsaUltimeImpoStampa", Variant(true));
    letProperty(prop("i_objElabOpzioni"), "NomeReport", Variant("rptCodiciIva"));
    closeForm();
    EXPECT_NE(settings::GetSetting(kApp, kSection, "ElabOpzioniXML", "").find("rptCodiciIva"), std::string::npos);
    EXPECT_NE(settings::GetSetting(kApp, kSection, "ElabPianificaXML", "").find("46373.625"), std::string::npos);

    startOn("10");
    EXPECT_TRUE(vb::CBool(prop("UsaUltimeImpoStampa")));
    EXPECT_EQ(vb::CStr(getProperty(prop("i_objElabOpzioni"), "NomeReport")), "rptCodiciIva");
    closeForm();
    EXPECT_NE(settings::GetSetting(kApp, kSection, "ElabPianificaXML", "").find("46373.625"), std::string::npos);

    // A text that is no schedule is refused by the schedule, which stays as it was.
    EXPECT_THROW(callWith(schedule, "ImpostaDaXml", {Variant("<Altro/>")}), ComError);
    EXPECT_DOUBLE_EQ(getProperty(schedule, "DataOra").asDate().serial, 46373.625);
}

INSTANTIATE_TEST_SUITE_P(Engines, VatSave, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

using VatSaveRoads = MaintenanceTest;

// A VAT code opened from the related-program band of another VAT code (a
// synchronous program on the same code) saves like any other: the row is
// written, the save reports no error and leaves nothing pending, and the
// caller, given back its window, reads its record again only after a save.
TEST_P(VatSaveRoads, AVatCodeOpenedFromAnothersBandSavesAndItsCallerReadsItAgain) {
    addCode("10", "Iva 10%", 10);
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) "
                  "VALUES ('CAGSIVACOL', 'CAGSIVACOL', 'Codice collegato', 'ORVURIva.clsUrIva', 'G')",
                  {});
    raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave, flg_sincrona) "
                  "VALUES ('CAGSIVA', 'CAGSIVACOL', 'cod_iva', '1')",
                  {});
    grant("CAGSIVACOL", "LMIC");
    startOn("10");
    const Variant caller = formVar_;
    auto& bar = form()->control<forms::Toolbar>("actGestione");
    struct Case {
        const char* what;
        bool save;
    } cases[] = {{"closed without a save", false}, {"saved", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("UPDATE CA_IVA SET des_iva = ? WHERE cod_iva = '10'", std::vector<Variant>{Variant(std::string("Altrove ") + c.what)});
        forms::answers().clear();
        bar.click("tlbProgCorrelati", "CorCAGSIVACOL");
        ASSERT_TRUE(asked().empty()) << asked().front();
        EXPECT_FALSE(form()->enabled());  // a synchronous program holds its caller
        Variant open = getProperty(caller, "i_colGestCollAttive");
        ASSERT_EQ(vb::CLng(getProperty(open, "Count")), 1);
        formVar_ = callWith(open, "Item", {Variant(int32_t{1})});
        EXPECT_EQ(form()->caption(), "Codici IVA collegata con Codici IVA");
        if (c.save) {
            type("txtdes_iva", "Dal collegato");
            tool("mnuSalva");
            EXPECT_TRUE(asked().empty()) << asked().front();
            EXPECT_EQ(stato(), 2);
            EXPECT_EQ(des("10"), "Dal collegato");
        }
        tool("mnuChiudi");
        EXPECT_FALSE(form()->loaded());
        formVar_ = caller;
        EXPECT_TRUE(form()->enabled());
        EXPECT_EQ(textOf("txtdes_iva"), c.save ? "Dal collegato" : "Iva 10%");
        EXPECT_EQ(vb::CLng(getProperty(open, "Count")), 0);
        EXPECT_TRUE(bar.tool("tlbProgCorrelati", "CorCAGSIVACOL").enabled);
    }
}

// A finding the user accepted while editing is the user's consent: the save
// writes the record with it, and the saves and the delete after it go as usual.
TEST_P(VatSaveRoads, AnAcceptedFindingLetsTheSaveWriteTheRecord) {
    addRule("CA_IVA", "prc_iva", "prc_iva > 30", static_cast<int32_t>(0x8004FB01), true);
    startNew();
    type("txtcod_iva", "45");
    type("txtdes_iva", "Quarantacinque");
    forms::answers().script(Variant(Yes));
    type("txtprc_iva", "45");
    focus("txtdes_iva_agg");
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_TRUE(asked()[0].ends_with(" proseguo ugualmente ?")) << asked()[0];
    tool("mnuSalva");
    EXPECT_EQ(asked().size(), 1u) << asked().back();  // no error list
    EXPECT_EQ(count("CA_IVA", "cod_iva = '45'"), 1);
    EXPECT_EQ(stato(), 2);
    EXPECT_TRUE(callback_->has("Salva"));

    type("txtdes_iva", "Quarantacinque per cento");
    tool("mnuSalva");
    EXPECT_EQ(des("45"), "Quarantacinque per cento");
    EXPECT_EQ(stato(), 2);

    // A finding accepted and the record left without a save: the delete goes all the same.
    forms::answers().script(Variant(Yes));
    type("txtprc_iva", "46");
    focus("txtdes_iva_agg");
    forms::answers().script(Variant(Yes));
    tool("mnuElimina");
    EXPECT_EQ(count("CA_IVA", "cod_iva = '45'"), 0);
}

// The code, the descriptions and the rate stand in the header frame above the
// pages: on any page they can be typed into, a save reports success and a
// restore brings the record back.
TEST_P(VatSaveRoads, TheHeaderStaysOnEveryPageAndASaveOnTheLastPagesReportsSuccess) {
    letProperty(info_, "ModuliAttivi", Variant("RSM|REGIVAMARG"));
    addCode("10", "Iva 10%", 10);
    startOn("10");
    for (const char* c : {"txtcod_iva", "txtdes_iva", "txtdes_iva_reg", "txtprc_iva", "txtcod_iva_revcha", "txtdes_annot_fatt"}) {
        ASSERT_TRUE(form()->control(c).container());
        EXPECT_EQ(form()->control(c).container()->name(), "fraGestione") << c;
    }
    EXPECT_EQ(form()->control("cboind_allegato").container()->name(), "FrametabCodiciIVA_0");
    auto page = [&](int p) {
        forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(R"({"input":"tab","control":"tabCodiciIVA","value":)" +
                                                                        std::to_string(p) + "}")));
    };
    for (int p : {5, 6}) {
        SCOPED_TRACE(p);
        page(p);
        forms::answers().clear();
        type("txtdes_iva", "Pagina " + std::to_string(p));
        focus("txtdes_iva_agg");
        EXPECT_TRUE(vb::CBool(callWith(formVar_, "Salva", {})));
        EXPECT_TRUE(asked().empty()) << asked().front();
        EXPECT_EQ(des("10"), "Pagina " + std::to_string(p));
        EXPECT_EQ(stato(), 2);
        type("txtdes_iva", "Da ripristinare");
        forms::answers().script(Variant(Yes));
        tool("mnuRipristina");
        EXPECT_EQ(asked().size(), 1u);  // the question alone
        EXPECT_EQ(textOf("txtdes_iva"), "Pagina " + std::to_string(p));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VatSaveRoads, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
