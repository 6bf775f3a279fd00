// The privacy-consent correlation on both engines: a consent type from the
// new record to the database and back, an edit hidden by the caller's own
// filter still written and re-read, a save of an empty record that writes
// nothing, the delete, and the one table's metadata.
#include <gtest/gtest.h>

#include "tests/masterdata/groups/groups_fixture.h"

namespace orv::test {
namespace {

class PrivacyTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        if (HasFatalFailure()) return;
        use(kPrivacy, "CAGSPRIV");
        exec("INSERT INTO CA_PRIVACY_CONS (cod_privacy_cons, des_privacy_cons, flg_agg_release, prg_net) "
             "VALUES ('P1', 'Marketing', '0', 1)");
    }
    std::string description(const char* code) {
        return vb::textOf(scalar("SELECT des_privacy_cons FROM CA_PRIVACY_CONS WHERE cod_privacy_cons = ?", {Variant(code)}));
    }
};

TEST_P(PrivacyTest, AConsentTypeGoesFromTheNewRecordToTheDatabaseAndBack) {
    Variant errori;
    Variant array = fresh(errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    ASSERT_EQ(array.deref().asArray().size(), 1);
    set(rs(array, 0), "cod_privacy_cons", Variant("P2"));
    set(rs(array, 0), "des_privacy_cons", Variant("Profilazione"));
    Variant result = save(array, kSaveAll, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(description("P2"), "Profilazione");
    EXPECT_EQ(rs(result, 0)->Status(), 8) << "the re-read row";
    Variant read = readKeys(keys("P2"), errori);
    EXPECT_EQ(str(rs(read, 0), "des_privacy_cons"), "Profilazione");
    remove(read, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(count("CA_PRIVACY_CONS"), 1);
    Variant none = Variant::nothing();
    for (const char* name : {"CA_PRIVACY_CONS", "ca_privacy_cons", "CO_VETTORI"})
        EXPECT_EQ(corr_->PosizioneTabella(name, tx_, info_, none), 0) << name;
}

// The caller's filter hides the changed row: it is still written, and the
// re-read by its key brings it back rather than an empty recordset.
TEST_P(PrivacyTest, AnEditHiddenByTheCallersFilterIsWrittenAndReRead) {
    Variant errori;
    Variant array = readKeys(keys("P1"), errori);
    set(rs(array, 0), "des_privacy_cons", Variant("Newsletter"));
    rs(array, 0)->setFilter(Variant("cod_privacy_cons = 'NESSUNO'"));
    Variant result = save(array, kSaveAll, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(description("P1"), "Newsletter");
    ASSERT_EQ(rs(result, 0)->RecordCount(), 1);
    EXPECT_EQ(str(rs(result, 0), "des_privacy_cons"), "Newsletter");
}

TEST_P(PrivacyTest, ASaveOfAnEmptyRecordWritesNothingAndHandsItBack) {
    Variant errori;
    Variant array = readKeys(keys("NESSUNO"), errori);
    Variant result = save(array, kSaveAll, errori);
    EXPECT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(rs(result, 0).get(), rs(array, 0).get());
    EXPECT_EQ(count("CA_PRIVACY_CONS"), 1);
    EXPECT_EQ(ownVotes().back(), "SetComplete");
}

INSTANTIATE_TEST_SUITE_P(Engines, PrivacyTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
