// The control wrappers on the test form: the order of one change, lets from
// code, refused values, the after-change actions from code, macro pairs,
// combo lists and the binding to a recordset's current row.
#include <gmock/gmock.h>

#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/vb.h"
#include "platform/forms/tab_control.h"
#include "tests/platform/forms/test_form_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::forms {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::expectError;

using Wrappers = TestForm;

TEST_F(Wrappers, OneChangeRunsValidationAfterChangeDependentsInOrderThenLostFocus) {
    input("text", "txtNome", Variant("Rossi"));
    EXPECT_THAT(log(), ElementsAre());  // nothing until the change is committed
    input("focus", "txtCodice");
    EXPECT_THAT(log(), ElementsAre("txtNome.Validazionecampo", "txtNome.DopoModificato",
                                   "txtCodice.AggiornamentoDaDipendenza(txtNome,codice)",
                                   "cboTipo.AggiornamentoDaDipendenza(txtNome,tipo)", "txtNome.LostFocus"));
    EXPECT_EQ(wrapper("txtCodice")->Valore().asString(), "ROS");  // set by the dependent's rule
    EXPECT_EQ(stato()->Stato(), stato::NuovoModificato);
    EXPECT_TRUE(stato()->Modificato());
}

TEST_F(Wrappers, PlainLetsRaiseNothingUnlessTheFormAsksForEventsOnChangesFromCode) {
    struct Case {
        const char* what;
        std::function<void(Wrappers&)> let;
        std::vector<std::string> withEvents;
    };
    const std::vector<Case> cases = {
        {"Valore of a text", [](Wrappers& t) { letProperty(Variant(t.wrapper("txtNome")), "Valore", "Bianchi"); },
         // the dependent's rule sets txtCodice from code, which cascades
         {"txtNome.DopoModificato", "txtCodice.AggiornamentoDaDipendenza(txtNome,codice)", "txtCodice.DopoModificato",
          "cboTipo.AggiornamentoDaDipendenza(txtNome,tipo)"}},
        {"ValoreForzato of a text", [](Wrappers& t) { letProperty(Variant(t.wrapper("txtCodice")), "ValoreForzato", "X1"); },
         {"txtCodice.DopoModificato"}},
        {"Value of a check box", [](Wrappers& t) { letProperty(Variant(t.wrapper("chkAttivo")), "Value", int16_t{0}); },
         {"chkAttivo.DopoModificato"}},
        {"ValoreTesto of a check box", [](Wrappers& t) { letProperty(Variant(t.wrapper("chkAttivo")), "ValoreTesto", "0"); },
         {"chkAttivo.DopoModificato"}},
        {"Valore of a combo box", [](Wrappers& t) { letProperty(Variant(t.wrapper("cboTipo")), "Valore", "B"); },
         {"cboTipo.DopoModificato"}},
    };
    for (bool events : {false, true}) {
        for (const Case& c : cases) {
            SetUp();
            for (const char* n : {"txtNome", "txtCodice", "chkAttivo", "cboTipo"}) wrapper(n)->changeEventsFromCode = events;
            c.let(*this);
            if (events) EXPECT_EQ(log(), c.withEvents) << c.what;
            else EXPECT_THAT(log(), ElementsAre()) << c.what;
            EXPECT_EQ(stato()->Stato(), stato::Nuovo) << c.what;  // code changes are not the user's
            clearLog();
            c.let(*this);  // the same value again raises nothing in either mode
            EXPECT_THAT(log(), ElementsAre()) << c.what;
        }
    }
}

TEST_F(Wrappers, ARefusedValueKeepsTheFocusAndTheToolbarCommandDoesNotRun) {
    input("text", "txtNome", Variant("Ro!"));
    expectError([&] { input("focus", "txtCodice"); }, vberr::InvalidPropertyValue, HasSubstr("Il valore indicato non e' valido"));
    EXPECT_THAT(log(), ElementsAre("txtNome.Validazionecampo"));
    EXPECT_EQ(form->activeControl()->name(), "txtNome");
    clearLog();
    tool("mnuSalva");
    EXPECT_THAT(log(), ElementsAre("txtNome.Validazionecampo", "mnuSalva: the active control refuses its value"));
    EXPECT_EQ(stato()->Stato(), stato::Nuovo);
}

TEST_F(Wrappers, AfterChangeActionsFromCodeRunWithoutValidationAndWithoutMarkingTheRecord) {
    Variant w(wrapper("txtNome"));
    letProperty(w, "Valore", "Verdi");
    Variant valid(true);
    std::vector<Variant> args{Variant(false), Variant(false), Variant::byRef(valid), Variant(true)};
    call(w, "AzioniSuControlloModificato", args);
    EXPECT_THAT(log(), ElementsAre("txtNome.DopoModificato", "txtCodice.AggiornamentoDaDipendenza(txtNome,codice)",
                                   "cboTipo.AggiornamentoDaDipendenza(txtNome,tipo)"));
    EXPECT_EQ(stato()->Stato(), stato::Nuovo);
    // With validation, an invalid value comes back through the by-reference flag and nothing follows.
    clearLog();
    letProperty(w, "Valore", "Ver!di");
    std::vector<Variant> checked{Variant(true), Variant(true), Variant::byRef(valid), Variant(true)};
    EXPECT_FALSE(vb::CBool(call(w, "AzioniSuControlloModificato", checked)));
    EXPECT_FALSE(vb::CBool(valid));
    EXPECT_THAT(log(), ElementsAre("txtNome.Validazionecampo"));
}

TEST_F(Wrappers, MacroPairsSurroundEachEventAndACancelledPreSkipsOnlyTheEvent) {
    auto chk = wrapper("chkAttivo");
    letProperty(Variant(chk), "VBAAbilitato", true);
    std::vector<DispId> seen;
    bool cancel = false;
    auto sink = make<HandlerSink>();
    for (DispId id : {3, 4, 7, 8, 9, 10})
        sink->on(id, "e" + std::to_string(id), [&, id](std::span<Variant> a) {
            seen.push_back(id);
            if (id == 3 && cancel) a.back().assign(true);
        });
    chk->events().connect(query<IUnknown>(sink));
    input("tab", "tabSchede", Variant(1));
    seen.clear();
    clearLog();
    input("tick", "chkAttivo", Variant(0));
    // GotFocus pair (7, 8), then DopoModificato: Pre 3, the form's 14, Post 4.
    EXPECT_THAT(seen, ElementsAre(7, 8, 3, 4));
    EXPECT_THAT(log(), ElementsAre("chkAttivo.DopoModificato"));
    cancel = true;
    seen.clear();
    clearLog();
    input("tick", "chkAttivo", Variant(1));
    EXPECT_THAT(seen, ElementsAre(3, 4));
    EXPECT_THAT(log(), ElementsAre());  // the form's event was cancelled, the Post still came
}

TEST_F(Wrappers, AComboAnswersTheCodeOfItsChoiceAndChoosesByCode) {
    Variant cbo(wrapper("cboTipo"));
    EXPECT_TRUE(getProperty(cbo, "Valore").isEmpty());
    input("choose", "cboTipo", Variant(1));
    EXPECT_EQ(getProperty(cbo, "Valore").asString(), "B");
    EXPECT_EQ(getProperty(cbo, "Testo").asString(), "Beta");
    EXPECT_THAT(log(), ElementsAre("cboTipo.DopoModificato"));
    letProperty(cbo, "Valore", "A");
    EXPECT_EQ(getProperty(cbo, "Testo").asString(), "Alfa");
    letProperty(cbo, "Valore", "Z");  // a code the list lacks chooses nothing
    EXPECT_TRUE(getProperty(cbo, "Valore").isEmpty());
    call(cbo, "SvuotaLista");
    Variant t("Gamma"), pos(int16_t{-32768});
    std::vector<Variant> add{Variant::byRef(t), Variant::byRef(pos)};
    call(cbo, "AggiungiElemento", add);
    EXPECT_EQ(form->control<ComboBox>("cboTipo").items().size(), 1u);
}

TEST_F(Wrappers, ABoundFieldShowsTheCurrentRowAndAUserChangeWritesItBack) {
    auto rs = ado::Recordset::create();
    rs->Fields().Append("des_nome", ado::DataType::VarWChar, 40);
    rs->Open();
    rs->AddNew();
    rs->Fields(Variant("des_nome")).setValue(Variant("Neri"));
    rs->Update();
    auto nome = wrapper("txtNome");
    letProperty(Variant(nome), "NomeCampo", "des_nome");
    setProperty(Variant(nome), "Recordset", Variant(rs));
    EXPECT_EQ(form->control<TextBox>("txtNome").text(), "Neri");
    EXPECT_THAT(log(), ElementsAre());
    input("text", "txtNome", Variant("Neroni"));
    input("focus", "txtCodice");
    EXPECT_EQ(rs->Fields(Variant("des_nome")).Value().asString(), "Neroni");
}

TEST_F(Wrappers, TheMemberTablesFollowTheKindsAndTypeNameGivesTheClass) {
    EXPECT_EQ(Variant(wrapper("txtNome")).typeName(), "clsEdit");
    EXPECT_EQ(Variant(wrapper("chkAttivo")).typeName(), "clsCheck");
    EXPECT_EQ(Variant(wrapper("cboTipo")).typeName(), "clsCombo");
    EXPECT_EQ(Variant(wrapper("lblNome")).typeName(), "clsLabel");
    expectError([&] { getProperty(Variant(wrapper("chkAttivo")), "Valore"); }, vberr::MemberNotSupported);
    EXPECT_EQ(getProperty(Variant(wrapper("lblNome")), "Caption").asString(), "Nome");
    letProperty(Variant(wrapper("txtNome")), "DescrizioneCampo", "Nome del cliente");
    EXPECT_EQ(getProperty(Variant(wrapper("txtNome")), "DescrizioneCampo").asString(), "Nome del cliente");
    EXPECT_EQ(getProperty(Variant(wrapper("txtNome")), "Name").asString(), "txtNome");
}

}  // namespace
}  // namespace orv::forms
