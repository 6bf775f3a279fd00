// The bank-account table object on both engines: before its save every row,
// hidden ones included, trades the all-zero identifier for a new GUID and a
// site number 0 for Null, whatever the save action; the caller's filter and
// row stay; a failure there is raised with the error list untouched.
#include <gtest/gtest.h>

#include <set>

#include "tests/masterdata/tables/clifor_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

// Exercises the save of bank-account rows by comparing the caller's recordset with the database
// table afterwards. Stored rows are inserted first, since the default query can only read what the
// table already holds; further rows are then added to that recordset alone. The save receives the
// recordset, and the tests read back its values, filter and position, plus the table where writing
// matters. One object serves two routes: typed calls go through its interface pointer, and the
// late-bound call goes through the Variant it was taken from.
class Banks : public CliForTest {
protected:
    void SetUp() override {
        CliForTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // setup would go on after a failed start.
        if (HasFatalFailure()) return;
        createTables({"CO_CLIFOR_BANCHE", "SY_MESSAGGI", "SY_REGOLE_VALIDAZIONE"});
        obj_ = Variant(CreateObject("ORVBGAnag.clsBtCO_CLIFOR_BANCHE"));
        bo_ = obj_.asObject<IBusinessObject>();
    }
    void addAccount(const std::string& guid, const Variant& sede, const char* principale, const char* cc) {
        insert("CO_CLIFOR_BANCHE", {{"guid_banche", Variant(guid)}, {"cdn_sede", sede}, {"ind_clifor", Variant("C")},
                                    {"cod_clifor", Variant("S1")}, {"flg_banca_princ", Variant(principale)},
                                    {"sig_ccbanc", Variant(cc)}, {"prg_net", Variant(int32_t{1})}});
    }
    // ORDER BY is appended without a leading space, so the default SQL must end in a way that lets
    // a clause follow.
    Ref<ado::Recordset> readAll() {
        return read(*bo_, bo_->SQLDefault(bag_) + "ORDER BY sig_ccbanc", "CO_CLIFOR_BANCHE");
    }
    // The flag is fixed at "0" so that new rows stay visible under the first test's filter. Update
    // completes the row in the recordset only; the table gains it when the save writes.
    static void addNew(ado::Recordset& rs, const Variant& guid, const Variant& sede, const char* cc) {
        rs.AddNew();
        rs.Fields("guid_banche").setValue(guid);
        rs.Fields("cdn_sede").setValue(sede);
        rs.Fields("ind_clifor").setValue(Variant("C"));
        rs.Fields("cod_clifor").setValue(Variant("S1"));
        rs.Fields("flg_banca_princ").setValue(Variant("0"));
        rs.Fields("sig_ccbanc").setValue(Variant(cc));
        rs.Fields("prg_net").setValue(Variant(int32_t{1}));
        rs.Update();
    }

    Variant obj_;
    Ref<IBusinessObject> bo_;
};

TEST_P(Banks, PlaceholderIdentifiersAndZeroSitesAreReplacedOnEveryRow) {
    const Variant null{Null{}};
    const std::string other = "{11111111-2222-3333-4444-555555555555}";
    for (int32_t action : {kCheckOnly, kWrite}) {
        SCOPED_TRACE(action);
        raw().execute("DELETE FROM CO_CLIFOR_BANCHE", {});
        addAccount(kZeroGuid, Variant(int32_t{0}), "1", "01 read, main");   // hidden by the filter
        addAccount(other, Variant(int32_t{3}), "0", "02 read, other");     // unchanged
        Ref<ado::Recordset> rs = readAll();
        addNew(*rs, Variant(kZeroGuid), Variant(int32_t{0}), "03 new");
        addNew(*rs, Variant(kZeroGuid), null, "04 new");
        // The same zeros without braces are a different text from the placeholder, so this
        // identifier must survive, as must the non-zero site 2.
        addNew(*rs, Variant("00000000-0000-0000-0000-000000000000"), Variant(int32_t{2}), "05 no braces");
        rs->setFilter(Variant("flg_banca_princ = '0'"));
        // Under the filter the visible rows are 02 to 05, so 04 is neither first nor last and a
        // save that left the cursor at either end would be noticed.
        ASSERT_TRUE(goTo(*rs, "sig_ccbanc", "04 new"));
        const Variant current = rs->Bookmark();
        Variant errori, warning;
        save(*bo_, rs, action, errori, warning, info_);
        ASSERT_TRUE(entries(errori).empty()) << entries(errori)[0].text;
        EXPECT_EQ(text(rs->Filter()), "flg_banca_princ = '0'");
        EXPECT_EQ(rs->Bookmark(), current);

        rs->setFilter(ado::adFilterNone);
        std::set<std::string> given;
        struct Expect {
            const char* cc;
            bool newGuid;
            const char* guid;  // when kept
            const char* sede;
        } expected[] = {{"01 read, main", true, nullptr, "<null>"},
                        {"02 read, other", false, other.c_str(), "3"},
                        {"03 new", true, nullptr, "<null>"},
                        {"04 new", true, nullptr, "<null>"},
                        {"05 no braces", false, "00000000-0000-0000-0000-000000000000", "2"}};
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.cc);
            ASSERT_TRUE(goTo(*rs, "sig_ccbanc", e.cc));
            const std::string guid = text(rs->Fields("guid_banche").Value());
            if (e.newGuid) {
                EXPECT_NE(guid, kZeroGuid);
                // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
                EXPECT_EQ(guid.size(), 38u);
                given.insert(guid);
            } else {
                EXPECT_EQ(guid, e.guid);
            }
            EXPECT_EQ(text(rs->Fields("cdn_sede").Value()), e.sede);
            if (action == kWrite) {
                // Looking the row up by the recordset's identifier also shows that the table
                // received the same GUID the caller now holds.
                EXPECT_EQ(text(scalar("SELECT cdn_sede FROM CO_CLIFOR_BANCHE WHERE guid_banche = ?", {Variant(guid)})),
                          e.sede);
            }
        }
        EXPECT_EQ(given.size(), 3u);  // one new GUID per row
        // Two stored rows plus three new ones make 5 after a write; a check alone leaves the 2,
        // one still carrying the placeholder.
        EXPECT_EQ(count("CO_CLIFOR_BANCHE"), action == kWrite ? 5 : 2);
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "guid_banche = '" + std::string(kZeroGuid) + "'"),
                  action == kWrite ? 0 : 1);
    }
}

// Hidden rows are changed only when the filter shows at least one row; here it matches none, so
// both placeholder values stay.
TEST_P(Banks, ACallersViewWithoutRowsLeavesEveryRowAsItIs) {
    addAccount(kZeroGuid, Variant(int32_t{0}), "1", "01");
    Ref<ado::Recordset> rs = readAll();
    rs->setFilter(Variant("sig_ccbanc = 'none'"));
    Variant errori, warning;
    save(*bo_, rs, kCheckOnly, errori, warning, info_);
    rs->setFilter(ado::adFilterNone);
    rs->MoveFirst();
    EXPECT_EQ(text(rs->Fields("guid_banche").Value()), kZeroGuid);
    EXPECT_EQ(text(rs->Fields("cdn_sede").Value()), "0");
}

// The rules run before the save's trap: their failure reaches the caller, typed
// and late-bound, the error list untouched and no connection opened; the rows
// changed before the failure keep their changes.
TEST_P(Banks, AFailureOfTheRulesIsRaisedWithTheErrorListUntouched) {
    addAccount(kZeroGuid, Variant(int32_t{0}), "1", "01");
    // The query leaves out cdn_sede, so the site rule fails with 3265, ADO's error for an item not
    // in the collection. The identifier was already replaced by then, as the last check of this
    // recordset shows.
    Ref<ado::Recordset> rs = read(*bo_, "SELECT guid_banche, sig_ccbanc FROM CO_CLIFOR_BANCHE", "CO_CLIFOR_BANCHE");
    Variant errori, warning;
    EXPECT_EQ(errorOf([&] { save(*bo_, rs, kWrite, errori, warning, info_); }), 3265);
    EXPECT_TRUE(errori.isEmpty());
    EXPECT_EQ(openLevel(), 0);
    rs->MoveFirst();
    EXPECT_NE(text(rs->Fields("guid_banche").Value()), kZeroGuid);

    // An empty recordset reference gives 91, the VB error for an object variable that is not set.
    std::vector<Variant> args{Variant::byRef(tx_),    Variant(Ref<ado::Recordset>()), Variant::byRef(errori),
                              Variant(kWrite),        Variant::byRef(warning),        Variant::missing(),
                              info_};
    EXPECT_EQ(errorOf([&] { call(obj_, "Salva", args); }), 91);
    EXPECT_TRUE(errori.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Banks, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
