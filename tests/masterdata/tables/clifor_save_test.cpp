// The customer/supplier table object's save on both engines, with the real
// validation class: the companion and last-change columns of the current row
// only (Null against the empty text, also when only checking), the cod_tabella
// stamp only on a write, the transfer marking under setting 32, and the
// failures of its own steps going into the error list.
#include <gtest/gtest.h>

#include <cmath>

#include "suite/interfaces/utility_service.h"
#include "suite/interfaces/validators.h"
#include "tests/masterdata/tables/clifor_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

// Checks what a save does to customer and supplier rows, both in the caller's recordset and in the
// table behind it. Each test inserts rows directly, reads them through the table object, edits the
// recordset and saves it, then compares the recordset with a separate SQL read. That double look
// tells a value completed in memory from one that was written. The position of the recordset
// matters, because the completion works on its current row, so tests place it before saving.
class CliForSave : public CliForTest {
protected:
    void SetUp() override {
        CliForTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CO_CLIFOR", "SY_MESSAGGI", "SY_REGOLE_VALIDAZIONE"});
        bo_ = CreateObjectAs<IBusinessObject>("ORVBGAnag.clsBtCO_CLIFOR");
    }
    void addClifor(const std::string& ind, const std::string& code, Values more = {}) {
        Values v{{"ind_clifor", Variant(ind)}, {"cod_clifor", Variant(code)}, {"prg_net", Variant(int32_t{1})}};
        v.insert(v.end(), more.begin(), more.end());
        insert("CO_CLIFOR", v);
    }
    Ref<ado::Recordset> readAll() {
        return read(*bo_, bo_->SQLDefault(bag_) + "ORDER BY ind_clifor, cod_clifor", "CO_CLIFOR");
    }
    Variant stored(const std::string& code, const std::string& column) {
        return scalar("SELECT " + column + " FROM CO_CLIFOR WHERE cod_clifor = ?", {Variant(code)});
    }

    Ref<IBusinessObject> bo_;
};

// cod_banca1, ind_gruclifor and ind_clifo_cee follow their codes on the row the
// recordset stands on; an empty text clears only cod_banca1.
TEST_P(CliForSave, CompanionColumnsFollowTheirCodesOnTheCurrentRowOnly) {
    // Null and the empty text are separate cases here because they lead to different results: an
    // empty group code still gives "F", while a Null one gives Null.
    const Variant null{Null{}};
    struct Case {
        const char* what;
        Variant agenzia1, gruclifor, clifoCee;
        const char* banca1;  // expected
        const char* indGruclifor;
        const char* indClifoCee;
    } cases[] = {
        {"all Null", null, null, null, "<null>", "<null>", "<null>"},
        {"empty texts", Variant(""), Variant(""), Variant(""), "<null>", "F", "C"},
        {"codes set", Variant("A1"), Variant("G1"), Variant("X1"), "B1", "F", "C"},
    };
    // The recordset expectations are the same for both actions; the table expectations further
    // down differ.
    for (int32_t action : {kWrite, kCheckOnly}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (action == kWrite ? ", write" : ", check only"));
            // Every case inserts the same two keys again, so the rows of the case before must go
            // first.
            raw().execute("DELETE FROM CO_CLIFOR", {});
            // The supplier row is the current one; the customer row gets the same values and must keep them.
            for (const char* ind : {"C", "F"})
                addClifor(ind, "S1", {{"cod_banca1", Variant("B1")}, {"ind_gruclifor", Variant("Z")},
                                      {"ind_clifo_cee", Variant("Z")}, {"cod_utente_mod", Variant("old")}});
            Ref<ado::Recordset> rs = readAll();
            // The codes are changed on both rows, so both are pending when the save starts. The
            // companion columns are left alone and still hold "B1" and "Z", which makes a missing
            // or a misplaced completion visible.
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                rs->Fields("cod_agenzia1").setValue(c.agenzia1);
                rs->Fields("cod_gruclifor").setValue(c.gruclifor);
                rs->Fields("cod_clifo_cee").setValue(c.clifoCee);
            }
            // Rows are ordered by indicator, so "C" comes first; moving to "F" proves that the
            // current row is completed and not simply the first one.
            ASSERT_TRUE(goTo(*rs, "ind_clifor", "F"));
            const Variant current = rs->Bookmark();
            Variant errori, warning;
            // Taken before the save as the lower bound for the change date.
            const double before = vb::Now().serial;
            Ref<ado::Recordset> out = save(*bo_, rs, action, errori, warning, info_);
            ASSERT_TRUE(entries(errori).empty()) << entries(errori)[0].text;
            // The save hands back the caller's own recordset, not a copy, still standing on the
            // row it was given.
            EXPECT_EQ(out.get(), rs.get());
            EXPECT_EQ(rs->Bookmark(), current);
            EXPECT_EQ(text(rs->Fields("cod_banca1").Value()), c.banca1);
            EXPECT_EQ(text(rs->Fields("ind_gruclifor").Value()), c.indGruclifor);
            EXPECT_EQ(text(rs->Fields("ind_clifo_cee").Value()), c.indClifoCee);
            EXPECT_EQ(text(rs->Fields("cod_utente_mod").Value()), "mario");
            const double mod = vb::CDate(rs->Fields("dat_utente_mod").Value()).serial;
            // Date serials count days, so multiplying by 86400 gives seconds. The lower bound is
            // cut to the whole second to allow for a stored time without fractions: a start at
            // 10:00:00.7 accepts 10:00:00. The 1e-9 days, under a tenth of a millisecond, absorb
            // rounding.
            EXPECT_GE(mod, std::floor(before * 86400) / 86400 - 1e-9);
            EXPECT_LE(mod, vb::Now().serial + 1e-9);

            ASSERT_TRUE(goTo(*rs, "ind_clifor", "C"));  // the other row is as the caller left it
            EXPECT_EQ(text(rs->Fields("cod_banca1").Value()), "B1");
            EXPECT_EQ(text(rs->Fields("ind_gruclifor").Value()), "Z");
            EXPECT_EQ(text(rs->Fields("cod_utente_mod").Value()), "old");

            const bool written = action == kWrite;
            // A check-only save completes the row in memory, but the table must still show the
            // inserted "B1" and "Z".
            EXPECT_EQ(text(scalar("SELECT cod_banca1 FROM CO_CLIFOR WHERE ind_clifor = 'F'")),
                      written ? c.banca1 : "B1");
            EXPECT_EQ(text(scalar("SELECT ind_clifo_cee FROM CO_CLIFOR WHERE ind_clifor = 'F'")),
                      written ? c.indClifoCee : "Z");
            // Holds for the writing save too: the customer row has pending codes of its own, yet
            // its user column stays "old".
            EXPECT_EQ(text(scalar("SELECT cod_utente_mod FROM CO_CLIFOR WHERE ind_clifor = 'C'")), "old");
            EXPECT_EQ(openLevel(), 0);
        }
    }
}

// The checks see the completed row: a rule refusing ind_clifo_cee "C" fires for a set cod_clifo_cee.
TEST_P(CliForSave, TheChecksSeeTheCompletedRow) {
    auto va = CreateObjectAs<validation::IclsVaTabella>("ORVVAAnag.clsVaCO_CLIFOR");
    // The literal is above the largest int32_t, so it is cast to the negative number that the
    // error list returns.
    constexpr int32_t kRule = static_cast<int32_t>(0x8004FB10);
    va->AggiungiRegola(tx_, "CO_CLIFOR", "ind_clifo_cee", "ind_clifo_cee = 'C'", kRule, false);
    // The status is set so that a save passing the checks would have a reason to stamp
    // cod_tabella. Its absence afterwards shows that the refusal comes before the stamp.
    addClifor("C", "S1", {{"cod_stato_lib", Variant("S1")}});
    Ref<ado::Recordset> rs = readAll();
    rs->Fields("cod_clifo_cee").setValue(Variant("X"));
    Variant errori, warning;
    // The write bit is present, so it is the rule that keeps the row out of the table. The next
    // test shows that 0x100 alone does not write.
    save(*bo_, rs, kWrite | 0x100, errori, warning, info_);
    ASSERT_EQ(entries(errori).size(), 1u);
    EXPECT_EQ(entries(errori)[0].number, kRule);
    // Refused: the row keeps its completed values, but neither the stamp nor a write.
    EXPECT_EQ(text(rs->Fields("ind_clifo_cee").Value()), "C");
    EXPECT_EQ(text(rs->Fields("cod_tabella").Value()), "<null>");
    // The recordset has "C" while the table has Null: completion happened, the write did not.
    EXPECT_EQ(text(stored("S1", "ind_clifo_cee")), "<null>");
}

TEST_P(CliForSave, TheStatusTableIsStampedOnlyOnAWrite) {
    const Variant null{Null{}};
    // One save per case. The two flags put an entry into the error or warning list before the
    // save, and the two expected texts separate the recordset from the table.
    struct Case {
        const char* what;
        int32_t action;
        Variant statoLib;         // set by the caller
        const char* tabellaBefore;
        bool errorBefore, blockingWarning;
        const char* expected;     // cod_tabella in the recordset afterwards
        const char* stored;       // and in the table
    } cases[] = {
        {"write, status set", kWrite, Variant("S1"), nullptr, false, false, "CO_CLIFOR", "CO_CLIFOR"},
        {"write, status emptied", kWrite, Variant(""), "CO_CLIFOR", false, false, "<null>", "<null>"},
        {"write, status Null", kWrite, null, "CO_CLIFOR", false, false, "<null>", "<null>"},
        {"check only", kCheckOnly, Variant("S1"), nullptr, false, false, "<null>", "<null>"},
        {"no write bit", 0x100, Variant("S1"), nullptr, false, false, "<null>", "<null>"},
        {"an error already listed", kWrite, Variant("S1"), nullptr, true, false, "<null>", "<null>"},
        {"a blocking warning", kWrite, Variant("S1"), nullptr, false, true, "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CO_CLIFOR", {});
        // A null pointer stands for a stored Null. The cases with an emptied or Null status start
        // from "CO_CLIFOR" instead, so that clearing the stamp can be told from never setting it.
        addClifor("C", "S1", {{"cod_tabella", c.tabellaBefore ? Variant(c.tabellaBefore) : null}});
        Ref<ado::Recordset> rs = readAll();
        rs->Fields("cod_stato_lib").setValue(c.statoLib);
        Variant errori, warning;
        auto util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
        // The save receives the list already filled. Its size is still one afterwards, so stopping
        // for an earlier error adds no second entry.
        if (c.errorBefore) util->AggiungiErrore(errori, 5, "before", "test", "", Variant(true), Variant(0.0));
        // The error list stays empty in this case, so the warning alone is what holds back the
        // stamp and the write.
        if (c.blockingWarning) util->AggiungiWarning(warning, "careful", 7, "test", "", Variant(true), Variant(0.0));
        save(*bo_, rs, c.action, errori, warning, info_);
        EXPECT_EQ(entries(errori).size(), c.errorBefore ? 1u : 0u);
        EXPECT_EQ(text(rs->Fields("cod_tabella").Value()), c.expected);
        EXPECT_EQ(text(stored("S1", "cod_tabella")), c.stored);
    }
}

// Setting 32: the pending rows not deleted go from "R"/"F" to "M", or "I" when
// added since the read; any other setting leaves the status as the caller set it.
TEST_P(CliForSave, AWritingSaveMarksTheTransferStatusUnderSetting32) {
    // Each row is one starting status with one kind of edit. "B" stays "R" because it has no
    // pending change, and "D" stays "r" because the comparison minds upper and lower case.
    struct Row {
        const char* code;
        const char* stato;  // as stored
        enum { Changed, Unchanged, Deleted } what;
        const char* expected32;
    } rows[] = {
        {"A", "F", Row::Changed, "M"},   {"B", "R", Row::Unchanged, "R"}, {"C", "R", Row::Deleted, nullptr},
        {"D", "r", Row::Changed, "r"},   {"E", "M", Row::Changed, "M"},   {"F", "I", Row::Changed, "I"},
        {"G", nullptr, Row::Changed, "<null>"}, {"H", "R", Row::Changed, "M"},
    };
    // 33 is there to tell equality from a bit test: 33 & 32 is not zero, yet the statuses must
    // stay as they were.
    for (int16_t modalita : {int16_t{32}, int16_t{0}, int16_t{33}}) {
        SCOPED_TRACE(modalita);
        raw().execute("DELETE FROM CO_CLIFOR", {});
        for (const Row& r : rows)
            addClifor("C", r.code, {{"ind_stato_trasf", r.stato ? Variant(r.stato) : Variant(Null{})}});
        // Set on the shared information object before the read, so the read and the save of this
        // round see the same setting.
        setting(modalita);
        Ref<ado::Recordset> rs = readAll();
        for (const Row& r : rows) {
            // The search starts again from the first row each time, so the order of edits and the
            // deleted row do not disturb the next step.
            ASSERT_TRUE(goTo(*rs, "cod_clifor", r.code));
            if (r.what == Row::Changed) rs->Fields("des_campo_libero1").setValue(Variant("changed"));
            if (r.what == Row::Deleted) rs->Delete();
        }
        // A row added after the read takes the other branch: its "R" becomes "I" under 32 and
        // stays "R" otherwise.
        rs->AddNew();
        rs->Fields("ind_clifor").setValue(Variant("C"));
        rs->Fields("cod_clifor").setValue(Variant("N"));
        rs->Fields("ind_stato_trasf").setValue(Variant("R"));
        rs->Fields("prg_net").setValue(Variant(int32_t{1}));
        rs->Update();
        Variant errori, warning;
        save(*bo_, rs, kWrite, errori, warning, info_);
        ASSERT_TRUE(entries(errori).empty()) << entries(errori)[0].text;
        EXPECT_EQ(text(stored("N", "ind_stato_trasf")), modalita == 32 ? "I" : "R");
        // The deletion reaches the table under every setting tried; only the marking depends on
        // it.
        EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = 'C'"), 0);
        for (const Row& r : rows) {
            if (r.what == Row::Deleted) continue;
            SCOPED_TRACE(r.code);
            // Outside 32 the expected value is simply the one inserted, with a null pointer
            // compared as "<null>".
            EXPECT_EQ(text(stored(r.code, "ind_stato_trasf")),
                      modalita == 32 ? r.expected32 : (r.stato ? r.stato : "<null>"));
        }
    }
}

// The own steps fail into the error list: nothing is raised, nothing written,
// the caller's recordset comes back and the connection is closed.
TEST_P(CliForSave, FailuresOfTheOwnStepsGoIntoTheErrorList) {
    // Inserted without a change user, so the Null checked at the end of each case proves that no
    // write got through.
    addClifor("C", "S1");
    // Each case breaks a different need of the save: a current row, the companion columns, the
    // information object. The first two expect the ADO numbers for no current record and for an
    // item not found; 0 means that only the presence of one entry is checked.
    struct Case {
        const char* what;
        std::string sql;
        bool withInfo;
        int32_t number;
    } cases[] = {
        {"no row", bo_->SQLDefault(bag_) + "WHERE 1 = 2", true, 3021},
        {"a column missing", "SELECT ind_clifor, cod_clifor, cod_agenzia1, cod_banca1 FROM CO_CLIFOR", true, 3265},
        {"no system information", bo_->SQLDefault(bag_), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<ado::Recordset> rs = read(*bo_, c.sql, "CO_CLIFOR");
        Variant errori, warning;
        Ref<ado::Recordset> out;
        // The result 0 means that the call raised nothing; the failure must be found in the list
        // instead.
        EXPECT_EQ(errorOf([&] { out = save(*bo_, rs, kWrite, errori, warning, c.withInfo ? info_ : Variant::missing()); }), 0);
        ASSERT_EQ(entries(errori).size(), 1u);
        if (c.number) {
            EXPECT_EQ(entries(errori)[0].number, c.number);
        }
        EXPECT_EQ(out.get(), rs.get());
        // The failed save must also have given back any connection level it took, or the next case
        // would start with one open.
        EXPECT_EQ(openLevel(), 0);
        EXPECT_EQ(text(stored("S1", "cod_utente_mod")), "<null>");
    }
}

// The key is passed as an array in the order indicator, code. The second read uses the same code
// with the other indicator, which shows that both parts count.
TEST_P(CliForSave, TheReadByKeyAnswersOneRowOrNone) {
    addClifor("C", "S1");
    Variant bag = Variant::nothing();
    Ref<ado::Recordset> found = bo_->LeggiRecordPerChiave(tx_, Variant(SafeArray::of({Variant("C"), Variant("S1")})),
                                                          info_, "", bag);
    EXPECT_EQ(found->RecordCount(), 1);
    // Pins the width of the row, so a change to the columns read by key has to be matched here.
    EXPECT_EQ(found->Fields().Count(), 149);
    Ref<ado::Recordset> none = bo_->LeggiRecordPerChiave(tx_, Variant(SafeArray::of({Variant("F"), Variant("S1")})),
                                                         info_, "", bag);
    // Bof and Eof together mean an empty recordset; an unknown key gives that and not a missing
    // object.
    EXPECT_TRUE(none->Bof() && none->Eof());
}

// Runs each test once per engine, with the engine name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, CliForSave, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
