// The toolbar wrapper of the VAT-code maintenance over a real database: the
// sub-item's related programs as tools of their band and as the form's
// related-program table, the macro tools while macros are on; and what every
// wrapper receives at its creation (the application parameter, the company
// and the session's second text), with a failing parameter reported by the
// load and the rest of the set-up passed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/com/vb.h"
#include "platform/forms/toolbar.h"
#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using forms::mb::OK;

class VatToolbar : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (HasFatalFailure()) return;
        ::unsetenv("ORV_PARAMETRO_APPLICATIVO");
        addCode("10", "Iva 10%");
    }
    void TearDown() override {
        MaintenanceTest::TearDown();
        ::unsetenv("ORV_PARAMETRO_APPLICATIVO");
    }
    void related(const std::string& code, const std::string& progId, const std::string& caption, const std::string& keys,
                 const std::string& sincrona) {
        raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) VALUES (?, ?, ?, ?, 'G')",
                      std::vector<Variant>{Variant(code), Variant(code), Variant(caption), Variant(progId)});
        raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave, flg_sincrona) VALUES (?, ?, ?, ?)",
                      std::vector<Variant>{Variant(kSubVoce), Variant(code), Variant(keys), Variant(sincrona)});
    }
    forms::Toolbar& bar() const { return form()->control<forms::Toolbar>("actGestione"); }
    const forms::Toolbar::Band* band(std::string_view name) const {
        for (const auto& b : bar().bands())
            if (b.name == name) return &b;
        return nullptr;
    }
    int32_t index(const char* control) const {
        const Variant names = prop("i_avntCampiClassiVisuali");
        for (int32_t i = 0; i <= names.asArray().ubound(); ++i)
            if (vb::CStr(names.asArray().at(i)) == std::string("CA_IVA.") + (control + 3)) return i;
        return -1;
    }
};

TEST_P(VatToolbar, TheSubItemsRelatedProgramsBecomeToolsAndTheFormsTable) {
    related("CAGSIVAPLAF", "ORVURPlafond.clsUrPlafond", "Plafond", "cod_iva", "1");
    related("CAGSIVADET", "ORVURDettIva.clsUrDettIva", "Dettaglio IVA", "cod_iva,des_iva", "0");
    raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr) VALUES ('ALTRA', 'CAGSIVAPLAF')", {});
    startOn("10");

    const Variant table = prop("i_avntGestioniCorrelate");
    ASSERT_TRUE(table.isArray());
    const SafeArray& t = table.asArray();
    ASSERT_EQ(t.ubound(1), 4);
    ASSERT_EQ(t.ubound(2), 1);  // the other sub-item's row is not this form's
    std::map<std::string, std::vector<std::string>> rows;
    for (int32_t r = 0; r <= 1; ++r)
        for (int32_t c = 0; c <= 4; ++c) rows[vb::CStr(t.at(0, r))].push_back(vb::CStr(t.at(c, r)));
    using Row = std::vector<std::string>;
    EXPECT_EQ(rows["CorCAGSIVAPLAF"], (Row{"CorCAGSIVAPLAF", "ORVURPlafond.clsUrPlafond", "cod_iva", "Plafond", "1"}));
    EXPECT_EQ(rows["CorCAGSIVADET"], (Row{"CorCAGSIVADET", "ORVURDettIva.clsUrDettIva", "cod_iva,des_iva", "Dettaglio IVA", "0"}));

    // The tools follow the record on show: a stored record offers them, a new one does not.
    ASSERT_TRUE(band("tlbProgCorrelati"));
    EXPECT_EQ(bar().tool("tlbProgCorrelati", "CorCAGSIVAPLAF").caption, "Plafond");
    EXPECT_TRUE(bar().tool("tlbProgCorrelati", "CorCAGSIVAPLAF").enabled);
    EXPECT_TRUE(bar().tool("tlbProgCorrelati", "CorCAGSIVADET").enabled);
    tool("mnuNuovo");
    EXPECT_FALSE(bar().tool("tlbProgCorrelati", "CorCAGSIVAPLAF").enabled);
}

// The help tools reach the help service with the sub-item, the about tool the
// client framework with the form; the last print settings asked for before
// any print are refused with the message service's text.
TEST_P(VatToolbar, TheHelpAboutAndLastSettingsToolsReachTheirServices) {
    startOn("10");
    for (const char* t : {"mnuSommario", "miHAbout"}) bar().addTool("tlbStandard", t);
    Variant app = callWith(libraries_, "Item", {Variant("ORVClientApp_clsClientApp")});
    const std::string before = vb::CStr(getProperty(app, "Chiamate"));
    for (const char* t : {"mnuGuidaInLinea", "mnuSommario", "miHAbout"}) tool(t);
    const std::string calls = vb::CStr(getProperty(app, "Chiamate")).substr(before.size());
    for (const std::string c : {"RiferimentoHelp(CAGSIVA)", "VisualizzaHelp(", "VisualizzaSommario(", "InformazioniSu("})
        EXPECT_NE(calls.find(c), std::string::npos) << c << "\n" << calls;
    EXPECT_TRUE(asked().empty());

    forms::answers().script(Variant(forms::mb::OK));
    tool("mnuUsaUltimeImpoStampa");
    EXPECT_EQ(asked(), std::vector<std::string>{"Nessuna stampa eseguita"});
    EXPECT_FALSE(bar().tool("tlbStandard", "mnuUsaUltimeImpoStampa").checked);
}

// The form has no detail grid: an export tool hands the client framework the
// empty grid, whose refusal reaches the error report; a layout tool reaches
// the error report at once. Either way the form goes on.
TEST_P(VatToolbar, TheExportAndLayoutToolsReachTheClientFrameworkOrTheErrorReport) {
    startOn("10");
    struct Case {
        const char* tool;
        const char* call;  // the client framework's member it reaches, "" for none
    } cases[] = {{"expXLS", "EsportaXLS()"}, {"expASCII", "EsportaASCII()"}, {"expCSV", "EsportaCSV()"},
                 {"expPRN", "EsportaPRN()"}, {"mnuConfLayoutCom", ""},       {"mnuResetLayoutAsDef", ""},
                 {"mnuSalvaLayoutComune", ""}};
    Variant app = callWith(libraries_, "Item", {Variant("ORVClientApp_clsClientApp")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        bar().addTool("tlbStandard", c.tool);
        const std::string before = vb::CStr(getProperty(app, "Chiamate"));
        forms::answers().clear();
        forms::answers().script(Variant(OK));
        tool(c.tool);
        const std::string calls = vb::CStr(getProperty(app, "Chiamate")).substr(before.size());
        if (*c.call) {
            EXPECT_NE(calls.find(c.call), std::string::npos) << calls;
        } else {
            EXPECT_EQ(calls.find("Esporta"), std::string::npos) << calls;
        }
        EXPECT_NE(calls.find("VisualizzaErrori("), std::string::npos) << calls;
        EXPECT_EQ(asked().size(), 1u);
        EXPECT_EQ(stato(), 2);
    }
}

// A related-program tool without its row in the sub-item's table starts
// nothing: the message names the menu table and the tool stays usable.
TEST_P(VatToolbar, ARelatedToolWithoutItsRowNamesTheMenuTableAndStaysEnabled) {
    related("CAGSIVAPLAF", "ORVURPlafond.clsUrPlafond", "Plafond", "cod_iva", "0");
    startOn("10");
    bar().addTool("tlbProgCorrelati", "CorNESSUNO");
    forms::answers().script(Variant(forms::mb::OK));
    bar().click("tlbProgCorrelati", "CorNESSUNO");
    EXPECT_EQ(asked(), std::vector<std::string>{"Voce di menu non trovata: SY_SUBVOCE"});
    EXPECT_TRUE(bar().tool("tlbProgCorrelati", "CorNESSUNO").enabled);
    EXPECT_TRUE(form()->enabled());
}

TEST_P(VatToolbar, ASubItemWithoutRelatedProgramsLeavesTheTableEmptyAndAddsNoBand) {
    startOn("10");
    EXPECT_TRUE(prop("i_avntGestioniCorrelate").isEmpty());
    EXPECT_EQ(band("tlbProgCorrelati"), nullptr);
    EXPECT_TRUE(forms::answers().asked().empty());
}

TEST_P(VatToolbar, WithoutMacrosNoMacroToolIsAdded) {
    startOn("10");
    for (const char* name : {"mnu_VBA_MACRO", "mnu_VBA_DEBUG", "mnuVBA_IDE"}) EXPECT_THROW(bar().tool("tlbStandard", name), ComError) << name;
}

// Every wrapper's creation values, by kind: text wrappers take all three, a
// combo the parameter alone, check boxes and labels none (they answer 438).
TEST_P(VatToolbar, EachKindOfWrapperReceivesItsCreationValues) {
    ::setenv("ORV_PARAMETRO_APPLICATIVO", "-70000", 1);
    letProperty(info_, "CodAzienda", Variant("AZ1"));
    letProperty(info_, "ParametroSessione", Variant("SESSIONE-2"));
    startOn("10");
    ASSERT_EQ(vb::CInt(prop("i_intNumClassiVisuali")), 41);
    struct Case {
        const char* control;
        Variant parametro, azienda, sessione;  // Missing: the kind has no such member
    } cases[] = {
        {"txtcod_iva", Variant(int32_t{-70000}), Variant("AZ1"), Variant("SESSIONE-2")},
        {"txtval_imp_fissa_rsm", Variant(int32_t{-70000}), Variant("AZ1"), Variant("SESSIONE-2")},
        {"cboind_tipo_iva", Variant(int32_t{-70000}), Variant::missing(), Variant::missing()},
        {"chkflg_plafond", Variant::missing(), Variant::missing(), Variant::missing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const Variant w = prop("i_aobjClassiVisuali").asArray().at(index(c.control));
        const std::initializer_list<std::pair<const char*, const Variant*>> members{
            {"ParametroApplicativo", &c.parametro}, {"CodiceAzienda", &c.azienda}, {"ParametroSessione", &c.sessione}};
        for (const auto& [member, expected] : members) {
            SCOPED_TRACE(member);
            if (expected->isMissing()) {
                try {
                    getProperty(w, member);
                    ADD_FAILURE() << "the kind answers " << member;
                } catch (const ComError& e) {
                    EXPECT_EQ(e.number(), vberr::MemberNotSupported);
                }
            } else {
                const Variant got = getProperty(w, member);
                EXPECT_EQ(got.type(), expected->type());
                EXPECT_EQ(vb::CStr(got), vb::CStr(*expected));
            }
        }
    }
}

// A parameter the application parameters cannot give stops the creation at
// the first wrapper: the load reports it under the form's name and goes on
// with its next steps (each reporting what it misses), nothing is registered
// and the toolbar wrapper is never made. The record cannot be shown without
// its fields, so the start itself fails, but the form stays loaded.
TEST_P(VatToolbar, AFailingApplicationParameterIsReportedByTheLoadAndTheRestOfTheSetUpIsSkipped) {
    ::setenv("ORV_PARAMETRO_APPLICATIVO", "dodici", 1);
    related("CAGSIVAPLAF", "ORVURPlafond.clsUrPlafond", "Plafond", "cod_iva", "1");
    for (int i = 0; i < 20; ++i) forms::answers().script(Variant(OK));
    try {
        startOn("10");
        ADD_FAILURE() << "the record was shown without its fields";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), vberr::ObjectVariableNotSet);
    }
    formVar_ = call(entry_, "UserForm");
    const auto questions = asked();
    ASSERT_GE(questions.size(), 2u);
    EXPECT_EQ(questions[0], "ORV_PARAMETRO_APPLICATIVO is not a 32-bit whole number: dodici (ORVURIva.clsUrIva.Form_Load)");
    EXPECT_NE(questions[1].find("la finestra non ha la barra degli strumenti (ORVURIva.clsUrIva.Form_Load)"), std::string::npos) << questions[1];
    ASSERT_TRUE(form());
    EXPECT_EQ(vb::CInt(prop("i_intNumClassiVisuali")), 0);
    const Variant names = prop("i_avntCampiClassiVisuali"), wrappers = prop("i_aobjClassiVisuali");
    ASSERT_EQ(names.asArray().ubound(), 41);
    for (int32_t i = 0; i <= 41; ++i) {
        EXPECT_TRUE(names.asArray().at(i).isEmpty()) << i;
        EXPECT_TRUE(wrappers.asArray().at(i).isNothing()) << i;
    }
    // No toolbar wrapper: no archive tools, no related-program band.
    EXPECT_THROW(bar().tool("tlbStandard", "mnuArchiviazione"), ComError);
    EXPECT_EQ(band("tlbProgCorrelati"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, VatToolbar, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
