// The declarations-of-intent table object on both engines with the real number
// service: rows without a number (empty or 0) numbered in row order before any
// check, also when only checking; zero declaration numbers stored as Null; a
// number-service failure on the second of three rows returning the clone; and
// the default plafond type.
#include <gtest/gtest.h>

#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/tables/clifor_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

class Declarations : public CliForTest {
protected:
    void SetUp() override {
        CliForTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CO_DICH_INT", "CO_PROGNUM", "SY_MESSAGGI", "SY_REGOLE_VALIDAZIONE", "CO_ATTIVITA",
                      "CO_ATTIVITA_IVA"});
        obj_ = Variant(CreateObject("ORVBGAnag.clsBtCO_DICH_INT"));
        bo_ = obj_.asObject<IBusinessObject>();
    }
    void counterAt(int32_t last) {
        insert("CO_PROGNUM", {{"cod_prognum", Variant("CO_DICH_INT")}, {"num_ultimo", Variant(last)}});
    }
    void addDeclaration(int32_t riga, const Variant& numPrg, const Variant& numPrgInt) {
        insert("CO_DICH_INT", {{"ind_clifor", Variant("C")}, {"cod_clifor", Variant("S1")},
                               {"ind_periodo", Variant("A")}, {"num_anno", Variant(int32_t{2024})},
                               {"prg_riga", Variant(riga)}, {"num_prg_dich", numPrg},
                               {"num_prg_dich_int", numPrgInt}, {"prg_net", Variant(int32_t{1})}});
    }
    Ref<ado::Recordset> readAll() {
        return read(*bo_, bo_->SQLDefault(bag_) + "ORDER BY prg_riga", "CO_DICH_INT");
    }
    // A new declaration in `rs`; `riga` Missing leaves prg_riga empty.
    static void addNew(ado::Recordset& rs, const Variant& riga, const char* operazione) {
        rs.AddNew();
        rs.Fields("ind_clifor").setValue(Variant("C"));
        rs.Fields("cod_clifor").setValue(Variant("S1"));
        rs.Fields("ind_periodo").setValue(Variant("A"));
        rs.Fields("num_anno").setValue(Variant(int32_t{2024}));
        if (!riga.isMissing()) rs.Fields("prg_riga").setValue(riga);
        rs.Fields("des_operaz").setValue(Variant(operazione));
        rs.Fields("prg_net").setValue(Variant(int32_t{1}));
        rs.Update();
    }
    std::string rigaOf(ado::Recordset& rs, const std::string& operazione) {
        EXPECT_TRUE(goTo(rs, "des_operaz", operazione));
        return text(rs.Fields("prg_riga").Value());
    }

    Variant obj_;
    Ref<IBusinessObject> bo_;
};

// Mixed rows: empty and 0 draw the next numbers in row order, a number given stays.
TEST_P(Declarations, RowsWithoutANumberAreNumberedInRowOrder) {
    const Variant null{Null{}};
    counterAt(40);
    addDeclaration(3, Variant(int32_t{0}), Variant(int32_t{0}));  // unchanged: its zeros become Null and it is written
    addDeclaration(4, Variant(int32_t{5}), null);
    for (int32_t action : {kCheckOnly, kWrite}) {
        SCOPED_TRACE(action);
        Ref<ado::Recordset> rs = readAll();
        addNew(*rs, Variant::missing(), "first");
        addNew(*rs, Variant(int32_t{0}), "zero");
        addNew(*rs, Variant(int32_t{7}), "seven");
        addNew(*rs, Variant::missing(), "last");
        ASSERT_TRUE(goTo(*rs, "des_operaz", "zero"));
        const Variant current = rs->Bookmark();
        Variant errori, warning;
        Ref<ado::Recordset> out = save(*bo_, rs, action, errori, warning, info_);
        ASSERT_TRUE(entries(errori).empty()) << entries(errori)[0].text;
        EXPECT_EQ(out.get(), rs.get());
        EXPECT_EQ(rs->Bookmark(), current);
        const int base = action == kCheckOnly ? 40 : 43;  // the check-only save drew 41-43 already
        EXPECT_EQ(rigaOf(*rs, "first"), std::to_string(base + 1));
        EXPECT_EQ(rigaOf(*rs, "zero"), std::to_string(base + 2));
        EXPECT_EQ(rigaOf(*rs, "seven"), "7");
        EXPECT_EQ(rigaOf(*rs, "last"), std::to_string(base + 3));
        ASSERT_TRUE(goTo(*rs, "prg_riga", "3"));
        EXPECT_EQ(text(rs->Fields("num_prg_dich").Value()), "<null>");
        EXPECT_EQ(text(rs->Fields("num_prg_dich_int").Value()), "<null>");
        ASSERT_TRUE(goTo(*rs, "prg_riga", "4"));
        EXPECT_EQ(text(rs->Fields("num_prg_dich").Value()), "5");
        if (action == kCheckOnly) {
            EXPECT_EQ(count("CO_DICH_INT"), 2);  // nothing written
            EXPECT_EQ(text(scalar("SELECT num_prg_dich FROM CO_DICH_INT WHERE prg_riga = 3")), "0");
        } else {
            EXPECT_EQ(count("CO_DICH_INT"), 6);
            EXPECT_EQ(count("CO_DICH_INT", "prg_riga IN (44, 45, 46, 7)"), 4);
            EXPECT_EQ(text(scalar("SELECT num_prg_dich FROM CO_DICH_INT WHERE prg_riga = 3")), "<null>");
            EXPECT_EQ(text(scalar("SELECT num_prg_dich_int FROM CO_DICH_INT WHERE prg_riga = 3")), "<null>");
        }
        EXPECT_EQ(openLevel(), 0);
    }
}

// The number service fails on the second of three new rows: the first keeps its
// number, the second 0, the third stays empty; the clone on the second row comes back.
TEST_P(Declarations, ANumberServiceErrorReturnsTheCloneOnTheRowBeingNumbered) {
    counterAt(10);
    Ref<ado::Recordset> rs = readAll();
    for (const char* op : {"one", "two", "three"}) addNew(*rs, Variant::missing(), op);
    rs->MoveFirst();
    std::vector<Variant> failAt{Variant(int32_t{2})};
    call(tx_, "FailStatement", failAt);  // the second draw's statement
    Variant errori, warning;
    Ref<ado::Recordset> out = save(*bo_, rs, kWrite, errori, warning, info_);
    ASSERT_EQ(entries(errori).size(), 1u);
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), rs.get());
    EXPECT_EQ(text(out->Fields("des_operaz").Value()), "two");
    EXPECT_EQ(rigaOf(*rs, "one"), "11");
    EXPECT_EQ(rigaOf(*rs, "two"), "0");
    EXPECT_EQ(rigaOf(*rs, "three"), "<null>");
    EXPECT_EQ(count("CO_DICH_INT"), 0);
    EXPECT_EQ(openLevel(), 0);
}

// An error listed before the save: the first row to number draws, the save ends
// there with the clone; with no row to number the template's refusal follows.
TEST_P(Declarations, AnErrorListedBeforeTheSaveStopsAtTheFirstRowToNumber) {
    counterAt(20);
    auto util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    for (bool rowToNumber : {true, false}) {
        SCOPED_TRACE(rowToNumber);
        Ref<ado::Recordset> rs = readAll();
        addNew(*rs, rowToNumber ? Variant::missing() : Variant(int32_t{9}), "only");
        Variant errori, warning;
        util->AggiungiErrore(errori, 5, "before", "test", "", Variant(true), Variant(0.0));
        Ref<ado::Recordset> out = save(*bo_, rs, kWrite, errori, warning, info_);
        EXPECT_EQ(entries(errori).size(), 1u);
        EXPECT_EQ(out.get() != rs.get(), rowToNumber);
        EXPECT_EQ(rigaOf(*rs, "only"), rowToNumber ? "0" : "9");
        EXPECT_EQ(count("CO_DICH_INT"), 0);
    }
}

// A caller's filter that shows no row: the pass is skipped, hidden rows keep their empty numbers.
TEST_P(Declarations, ACallersViewWithoutRowsIsNotNumbered) {
    counterAt(30);
    Ref<ado::Recordset> rs = readAll();
    addNew(*rs, Variant::missing(), "hidden");
    rs->setFilter(Variant("des_operaz = 'none'"));
    Variant errori, warning;
    save(*bo_, rs, kCheckOnly, errori, warning, info_);
    EXPECT_TRUE(entries(errori).empty());
    rs->setFilter(ado::adFilterNone);
    EXPECT_EQ(rigaOf(*rs, "hidden"), "<null>");
    EXPECT_EQ(vb::CLng(scalar("SELECT num_ultimo FROM CO_PROGNUM")), 30);
}

TEST_P(Declarations, TheDefaultPlafondTypeFollowsTheMainActivity) {
    insert("CO_ATTIVITA", {{"cod_attivita", Variant("A1")}, {"flg_att_principale", Variant("1")}});
    insert("CO_ATTIVITA", {{"cod_attivita", Variant("A2")}, {"flg_att_principale", Variant("0")}});
    const Variant null{Null{}};
    for (auto [attivita, anno, plafond] : {std::tuple{"A1", 2024, Variant("2")}, {"A2", 2024, Variant("1")},
                                          {"A1", 2023, Variant("1")}, {"A1", 2022, null}, {"A2", 2021, Variant("2")}})
        insert("CO_ATTIVITA_IVA", {{"cod_attivita", Variant(attivita)}, {"num_anno", Variant(int32_t{anno})},
                                   {"ind_plafond", plafond}});
    struct Case {
        const char* ind;
        int32_t anno;
        const char* expected;
    } cases[] = {
        {"C", 2024, "<null>"}, {"F", 2024, "M"}, {"c", 2024, "M"}, {"", 2024, "M"},  {"F", 2023, "F"},
        {"F", 2022, "F"},      {"F", 2021, "F"}, {"F", 2030, "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ind) + " " + std::to_string(c.anno));
        std::vector<Variant> args{Variant::byRef(tx_), Variant(c.ind), Variant(c.anno)};
        EXPECT_EQ(text(call(obj_, "TornaDefaultIndTipoPlafond", args)), c.expected);
        EXPECT_EQ(openLevel(), 0);
    }
    // A customer reads nothing; anyone else gets the read's failure raised.
    raw().execute("DROP TABLE CO_ATTIVITA_IVA", {});
    std::vector<Variant> customer{Variant::byRef(tx_), Variant("C"), Variant(int32_t{2024})};
    EXPECT_TRUE(call(obj_, "TornaDefaultIndTipoPlafond", customer).isNull());
    std::vector<Variant> supplier{Variant::byRef(tx_), Variant("F"), Variant(int32_t{2024})};
    EXPECT_NE(errorOf([&] { call(obj_, "TornaDefaultIndTipoPlafond", supplier); }), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Declarations, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
