// The query tools of the VAT-code maintenance and the maintenance of a
// looked-up code: the query builder's start and its wizard setting, the
// toolbar's query run through the lookup and the chosen row positioning the
// form after the save question, the program of the highest lookup level
// opened on the field's code, and the toolbar's customisation request.
#include <gtest/gtest.h>

#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using forms::mb::No;
using forms::mb::OK;
using forms::mb::Yes;

class VatQuery : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (HasFatalFailure()) return;
        addCode("10", "Iva 10%");
        addCode("20", "Iva 20%");
    }
    // What the class received since `mark` (every instance of it in this process).
    static std::string callsOf(const char* progId) { return vb::CStr(getProperty(Variant(CreateObject(progId)), "ChiamateDellaClasse")); }
    static std::string since(const char* progId, const std::string& mark) { return callsOf(progId).substr(mark.size()); }
    forms::Toolbar& bar() const { return form()->control<forms::Toolbar>("actGestione"); }
    void closeForm() { callWith(formVar_, "Lancia_Form_Unload", {Variant(true)}); }
};

// A property with one text argument (Controls, FieldWrapper).
Variant named(const Variant& obj, const char* property, const char* name) {
    std::vector<Variant> a{Variant(name)};
    return getProperty(obj, property, a);
}

constexpr const char* kWizard = "ORVQueryBuilder.clsUsQueryWizard";

TEST_P(VatQuery, TheQueryBuilderStartsAsAWizardOnlyForTheExactSetting) {
    struct Case {
        const char* setting;
        const char* wizard;
    } cases[] = {{"", "False"}, {"wiz", "False"}, {"Wiz", "True"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        settings::SaveSetting("ORV Software\\ORV", "Settings", "AvvioQueryBuilder", c.setting);
        startOn("10");
        const std::string mark = callsOf(kWizard);
        tool("mnuLanciaQueryBuilder");
        const std::string calls = since(kWizard, mark);
        EXPECT_NE(calls.find("Avvia()\nInizializza("), std::string::npos) << calls;
        EXPECT_NE(calls.find("|0|CAGSIVA|0|CAGSIVA|"), std::string::npos) << calls;  // the menu row's cod_voce, the sub-item
        // The query chosen in the toolbar's combo: the menu item's sample query.
        EXPECT_NE(calls.find("|100|" + std::string(c.wizard) + ")\nShow(1)"), std::string::npos) << calls;
        EXPECT_TRUE(form()->enabled());
        closeForm();
    }
}

TEST_P(VatQuery, WithoutItsMenuRowTheQueryBuilderStartsNothing) {
    startOn("10");
    raw().execute("DELETE FROM SY_SUBVOCE WHERE cod_subvoce = 'CAGSIVA'", {});
    const std::string mark = callsOf(kWizard);
    forms::answers().script(Variant(OK));
    tool("mnuLanciaQueryBuilder");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_NE(forms::answers().asked()[0].text.find("SY_SUBVOCE"), std::string::npos);
    EXPECT_EQ(since(kWizard, mark), "");
    EXPECT_TRUE(form()->enabled());
}

TEST_P(VatQuery, TheToolbarsQueryRunsThroughTheLookupOnlyForAQueryEntry) {
    startOn("10");
    // The combo offers the menu item's sample query, chosen.
    auto& combo = bar().tool("tlbStandard", "mnuQueryDisponibili");
    ASSERT_EQ(combo.list.size(), 1u);
    EXPECT_EQ(combo.list[0].text, "Codici IVA");
    EXPECT_EQ(combo.list[0].itemData, 100);
    EXPECT_EQ(combo.listIndex, 0);
    forms::answers().script(Variant(OK));
    tool("mnuEseguiQuery");  // an entry of no query kind
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].kind, "msgbox");
    EXPECT_TRUE(form()->enabled());

    // A query entry: the lookup lists the query's rows; the row chosen positions the form.
    letProperty(formVar_, "IndTipoElab", Variant("V"));
    struct Case {
        int32_t row;
        const char* shown;
    } cases[] = {{2, "20"}, {0, "20"}, {1, "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        forms::answers().clear();
        forms::answers().script(Variant(c.row));
        tool("mnuEseguiQuery");
        ASSERT_EQ(forms::answers().asked().size(), 1u);
        const forms::Question& q = forms::answers().asked()[0];
        EXPECT_EQ(q.kind, "lookup");
        EXPECT_EQ(q.title, "Codici IVA");
        EXPECT_EQ(q.text, "1: 10 - Iva 10% - 22\n2: 20 - Iva 20% - 22");
        EXPECT_TRUE(form()->enabled());  // given back whether a row was chosen or not
        EXPECT_EQ(textOf("txtcod_iva"), c.shown);
    }

    // A query without a definition is refused in words; the form is enabled again and stays.
    combo.list = {{"Aliquote", 100}, {"Esenti", 9}};
    bar().choose("tlbStandard", "mnuQueryDisponibili", 1);
    forms::answers().clear();
    forms::answers().script(Variant(OK));
    tool("mnuEseguiQuery");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_NE(forms::answers().asked()[0].text.find("La query 9 non ha una definizione"), std::string::npos)
        << forms::answers().asked()[0].text;
    EXPECT_TRUE(form()->enabled());
    EXPECT_EQ(textOf("txtcod_iva"), "10");
}

TEST_P(VatQuery, AChosenRowReplacesTheRecordAfterTheSaveQuestion) {
    struct Case {
        const char* what;
        std::vector<int32_t> answers;
        const char* saved;
    } cases[] = {
        {"Yes saves, then moves", {Yes}, "Cambiata"},
        {"No leaves the question to the positioning", {No, No}, "Iva 10%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("UPDATE CA_IVA SET des_iva = 'Iva 10%' WHERE cod_iva = '10'", {});
        startOn("10");
        forms::answers().clear();
        type("txtdes_iva", "Cambiata");
        focus("txtprc_iva");
        for (int32_t a : c.answers) forms::answers().script(Variant(a));
        Variant keys = CorrelationTest::keys("20");
        callWith(formVar_, "LanciaQueryComboToolbarPost", {Variant(int16_t{0}), Variant::byRef(keys)});
        EXPECT_EQ(forms::answers().asked().size(), c.answers.size());
        EXPECT_EQ(des("10"), c.saved);
        EXPECT_EQ(textOf("txtcod_iva"), "20");
        EXPECT_EQ(stato(), 2);
        closeForm();
    }
}

TEST_P(VatQuery, ALookedUpCodeOpensTheProgramOfTheHighestLevelOnTheFieldsCode) {
    startOn("10");
    Variant detr = named(formVar_, "FieldWrapper", "txtcod_iva_detr");
    forms::answers().script(Variant(OK));
    callWith(formVar_, "RicercaGestioneCorrelata", {detr});
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_NE(forms::answers().asked()[0].text.find(
                  "SY_QUERY_LOOKUP  (cod_userservice:'ORVURIva.clsUrIva' cod_controllo:'txtcod_iva_detr' des_personalizza:'0')"),
              std::string::npos)
        << forms::answers().asked()[0].text;

    // Two levels: the higher one's program (the VAT codes themselves) opens, on the code in the field.
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, cod_userservice) VALUES ('ALTRO', 'ALTRO', 'ORVAltro.clsUrAltro')", {});
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query) VALUES (7, 'CAGSIVA', 'Codici IVA')", {});
    raw().execute("INSERT INTO SY_QUERY_LOOKUP (cod_userservice, cod_controllo, des_personalizza, cod_subvoce, cdn_query, num_livello) "
                  "VALUES ('ORVURIva.clsUrIva', 'txtcod_iva_detr', '0', 'ALTRO', NULL, 0), "
                  "('ORVURIva.clsUrIva', 'txtcod_iva_detr', '0', 'CAGSIVA', 7, 1)",
                  {});
    letProperty(detr, "Valore", Variant("20"));
    callWith(formVar_, "RicercaGestioneCorrelata", {detr});
    Variant called = prop("i_objGestioneRichiamata");
    ASSERT_TRUE(called.holdsObject());
    Variant other = call(called, "UserForm");
    EXPECT_EQ(vb::CStr(getProperty(named(other, "Controls", "txtcod_iva"), "Text")), "20");
    EXPECT_FALSE(form()->enabled());  // the called program holds its caller until it returns
    callWith(other, "Lancia_Form_Unload", {Variant(true)});
}

TEST_P(VatQuery, TheCustomisationRequestSetsTheToolbarsModeFirst) {
    startOn("10");
    Variant app = callWith(libraries_, "Item", {Variant("ORVClientApp_clsClientApp")});
    bar().customize();
    EXPECT_EQ(bar().customizeMode(), 1);
    EXPECT_NE(vb::CStr(getProperty(app, "Chiamate")).find("PersonalizzaToolbar()"), std::string::npos);
    // The member is reached by its DISPID.
    Variant bars = named(formVar_, "Controls", "actGestione");
    EXPECT_EQ(query<IDispatch>(bars.asUnknown())->getIdOfName("CustomizeMode"), forms::kDispIdCustomizeMode);
}

INSTANTIATE_TEST_SUITE_P(Engines, VatQuery, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
