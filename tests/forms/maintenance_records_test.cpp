// Record behaviours of the VAT-code maintenance over a real database: the
// start from a caller's grid, the On/Off toggle marking the record changed,
// and the user's defaults of the sub-item on a new record.
#include <gtest/gtest.h>

#include "platform/forms/toolbar.h"
#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using forms::mb::No;
using forms::mb::Yes;

using VatRecords = MaintenanceTest;

TEST_P(VatRecords, AGridStartOpensTheRowsRecordAndReportsBackToTheGrid) {
    addCode("10", "Iva 10%");
    // The start row below joins the sub-item with this query, so without the insert the join would
    // find nothing.
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query) VALUES (7, 'CAGSIVA', 'Codici IVA')", {});
    Variant db(CreateObject("ORVMenuDB.clsMenuDB"));
    Variant row = callWith(db, "ApriRsSistema",
                           {Variant::byRef(tx_), Variant("SELECT SY_SUBVOCE.*, SY_QUERY_VOCE.cdn_query, SY_QUERY_VOCE.des_parametri_us AS "
                                                         "des_parametri_us_query FROM SY_SUBVOCE, SY_QUERY_VOCE WHERE "
                                                         "SY_SUBVOCE.cod_subvoce = 'CAGSIVA' AND SY_QUERY_VOCE.cdn_query = 7")});
    Variant grid(CreateObject("ORVClientApp.clsCollection")), keys = CorrelationTest::keys("10"), bag = Variant::nothing();
    std::vector<Variant> a{Variant::byRef(callbackVar_), Variant("Righe"), Variant::byRef(row), Variant::byRef(grid), Variant::byRef(keys),
                           Variant("frmURIva"), Variant::byRef(libraries_), Variant::byRef(bag)};
    call(entry_, "AvviaGestioneRichiamataDaGriglia", a);
    formVar_ = call(entry_, "UserForm");
    ASSERT_TRUE(form() && form()->loaded());
    EXPECT_TRUE(vb::CBool(prop("RichiamataDaGriglia")));
    EXPECT_EQ(textOf("txtcod_iva"), "10");

    // A delete from a grid's form always goes on with a new record.
    forms::answers().script(Variant(Yes));
    tool("mnuElimina");
    EXPECT_EQ(count("CA_IVA", "cod_iva = '10'"), 0);
    // State 4 is a new record. Nothing has been typed into it, so the close below needs no
    // scripted answer.
    EXPECT_EQ(stato(), 4);
    tool("mnuChiudi");
    EXPECT_FALSE(form()->loaded());
    EXPECT_TRUE(callback_->has("AbilChiamanteZoom(True)"));
    // The prefix stops at the bracket, which leaves the logged argument open; the check above it
    // pins the argument as well.
    EXPECT_TRUE(callback_->has("RitornaAGrigliaChiamante("));
}

TEST_P(VatRecords, TheOnOffToggleMarksAnUnchangedRecordChanged) {
    addCode("10", "Iva 10%");
    startOn("10");
    auto& bar = form()->control<forms::Toolbar>("actGestione");
    const forms::Tool& onOff = bar.tool("tlbStandard", "mnuOnOff");
    // The starting position is read rather than assumed, so the expectations hold either way: if
    // it was on, the click turns it off and both caption and tip say Off, naming the state reached
    // and not the next action.
    const bool was = vb::CBool(prop("StatoOnOff"));
    bar.click("tlbStandard", "mnuOnOff");
    EXPECT_EQ(vb::CBool(prop("StatoOnOff")), !was);
    EXPECT_EQ(onOff.caption, was ? "Off" : "On");
    EXPECT_EQ(onOff.toolTipText, was ? "Lo stato è Off" : "Lo stato è On");
    EXPECT_EQ(stato(), 1);
    bar.click("tlbStandard", "mnuOnOff");
    EXPECT_EQ(vb::CBool(prop("StatoOnOff")), was);
    // Toggling back restores the setting but not the record's state: 1 still marks it changed,
    // which is why the close below asks.
    EXPECT_EQ(stato(), 1);
    forms::answers().script(Variant(No));
    tool("mnuChiudi");  // leaving a changed record asks
    EXPECT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_FALSE(form()->loaded());

    startNew();
    // The toolbar is fetched again because the earlier reference belongs to the form closed above.
    form()->control<forms::Toolbar>("actGestione").click("tlbStandard", "mnuOnOff");
    EXPECT_EQ(stato(), 0);  // a new record: 4 becomes 0
}

TEST_P(VatRecords, ANewRecordTakesTheUsersDefaultsOfTheSubItemOnly) {
    const std::string user = vb::CStr(getProperty(info_, "CodUtente"));
    // Each row fills a different field, and the later two differ from the first in one key: the
    // second in the user, the third in the sub-item. A default applied wrongly would therefore
    // show in its own text box.
    raw().execute("INSERT INTO SY_DEFUTE_SUBVOCE (cod_subvoce, cod_utente, cod_campo, des_valore) VALUES (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)",
                  std::vector<Variant>{Variant("CAGSIVA"), Variant(user), Variant("CA_IVA.des_iva"), Variant("Predefinita"),
                                       Variant("CAGSIVA"), Variant(user + "X"), Variant("CA_IVA.des_iva_reg"), Variant("Altrui"),
                                       Variant("ALTRO"), Variant(user), Variant("CA_IVA.des_iva_agg"), Variant("Altra voce")});
    startNew();
    EXPECT_EQ(textOf("txtdes_iva"), "Predefinita");
    EXPECT_EQ(textOf("txtdes_iva_reg"), "");
    EXPECT_EQ(textOf("txtdes_iva_agg"), "");
    // Only the code is typed, so the description later found in the table can come only from the
    // default.
    type("txtcod_iva", "30");
    tool("mnuSalva");
    EXPECT_EQ(des("30"), "Predefinita");
    tool("mnuNuovo");  // every new record starts from them again
    EXPECT_EQ(textOf("txtdes_iva"), "Predefinita");
}

// Each TEST_P of this suite runs once per engine, and engineName supplies the suffix that tells
// the two runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, VatRecords, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
