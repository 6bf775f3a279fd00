// The site updated from its CRM prospect on both engines, late-bound as the
// CRM components call it under an activation: the mapped columns (Null
// included) and only those, a site number past 16 bits, a prospect no site
// carries, a refused save under an own transaction and under the caller's,
// and a failure before the call's services exist: raised, nothing left begun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "suite/interfaces/business_object.h"
#include "suite/interfaces/database_service.h"
#include "tests/masterdata/sites/site_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

// This GUID ties a stored site to a prospect row, both written by SetUp. The tests read the
// prospect through its own business object, change the recordset in memory where a case needs it,
// and pass it to AggiornaCA_SEDICollegatoDaProspect inside an activation scope. The outcome is
// then read in three places: the entries in errori, the columns of the stored site and the last
// vote of the site component.
constexpr const char* kGuid = "{22222222-3333-4444-5555-666666666666}";
// Cut to 16 bits it would become 4464, and the update would miss the site that site() reads back.
constexpr int32_t kBigNumber = 70000;  // beyond a 16-bit integer

class SiteFromProspect : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        addSite("000001", "D", kBigNumber, "Filiale", Variant(kGuid));
        // Old values that tell the outcomes apart: des_email2 must be overwritten by a Null,
        // flg_predefinita must survive.
        raw().execute("UPDATE CA_SEDI SET des_email2 = 'old@x.it', sig_tel = '011', flg_predefinita = '1' WHERE "
                      "cdn_sede = ?",
                      std::vector<Variant>{Variant(kBigNumber)});
        // des_email2 is left out, so the prospect holds Null there.
        raw().execute(
            "INSERT INTO CA_PROSPECT (guid_prospect, des_ragsoc, des_indir_res, sig_tel_res, des_email1, "
            "des_campo_libero3) VALUES (?, 'Nome CRM', 'Via CRM 1', '099', 'crm@x.it', 'libero')",
            std::vector<Variant>{Variant(kGuid)});
    }
    Ref<ado::Recordset> prospect() {
        Variant noBag = Variant::nothing();
        return CreateObjectAs<IBusinessObject>("ORVBGCrm.clsBtCA_PROSPECT")
            ->LeggiRecordPerChiave(tx_, keys(kGuid), info_, "", noBag);
    }
    // attiva tells the call that the transaction in tx is already begun by the caller; only the
    // test with its own IniziaTransazione passes true.
    void update(const Ref<ado::Recordset>& p, Variant& errori, Variant& tx, bool attiva = false) {
        // The recordset needs a Variant of its own, as the argument list refers to it by
        // reference.
        Variant warning, pv(p);
        std::vector<Variant> args{Variant::byRef(tx),      info_,  Variant::nothing(), Variant(int32_t{0}),
                                  Variant::byRef(pv),      Variant::byRef(errori), Variant::byRef(warning),
                                  Variant(attiva)};
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run([&] { call(obj_, "AggiornaCA_SEDICollegatoDaProspect", args); });
    }
    // A Null column reads as an empty string here.
    std::string site(const char* column) { return vb::textOf(stored("CA_SEDI", column, "000001", "D", kBigNumber)); }
    static std::string lastVote() { return SiteTest::lastVote(kSite); }
};

TEST_P(SiteFromProspect, TheLinkedSiteTakesTheMappedColumnsAndKeepsTheOthers) {
    Ref<ado::Recordset> p = prospect();
    set(p, "sig_tel1_res", Variant(Null{}));
    Variant errori;
    update(p, errori, tx_);
    ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
    EXPECT_EQ(site("des_sede"), "Nome CRM");
    EXPECT_EQ(site("des_indir"), "Via CRM 1");
    EXPECT_EQ(site("sig_tel"), "099");
    EXPECT_EQ(site("des_email1"), "crm@x.it");
    EXPECT_EQ(site("des_email2"), "");  // mapped: the prospect's Null
    EXPECT_EQ(site("des_campo_libero3"), "libero");
    EXPECT_EQ(site("flg_predefinita"), "1");  // not mapped
    EXPECT_EQ(site("guid_prospect"), kGuid);
    // The subject's other site does not carry the GUID and keeps its name.
    EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 1)), "Sede principale");
    EXPECT_EQ(count("CO_SEDI_AGE", "cdn_sede = 70000"), 1);  // the save gave the site its agent row
    EXPECT_EQ(lastVote(), "SetComplete");
}

TEST_P(SiteFromProspect, FailuresAreEntriesAndNothingIsSaved) {
    struct Case {
        const char* what;
        const char* guid;   // the prospect row's GUID
        const char* rights;
        bool rule;          // a validation rule refuses the site
        int32_t number;
    } cases[] = {
        {"no site carries the GUID: no current row", "{99999999-0000-0000-0000-000000000000}", "LMIC", false, 3021},
        {"no read right", kGuid, "MIC", false, static_cast<int32_t>(0x80041DB9)},
        {"the save refused by validation", kGuid, "LMIC", true, kRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rights and rules are set afresh, so that a case fails for its own reason and not for one
        // left by the case before.
        grant("CAGSSEDIM", c.rights);
        raw().execute("DELETE FROM SY_REGOLE_VALIDAZIONE", {});
        if (c.rule) addRule("CA_SEDI", "des_sede", "des_sede = 'Nome CRM'", kRule);
        obj_ = Variant(CreateObject(kSite));
        // With the log emptied, lastVote() can only report the vote of this run.
        complus::clearVoteLog();
        Ref<ado::Recordset> p = prospect();
        set(p, "guid_prospect", Variant(c.guid));
        Variant errori;
        // The three failures come back as one entry and a SetAbort vote, not as a raised error.
        update(p, errori, tx_);
        ASSERT_EQ(entryCount(errori), 1);
        EXPECT_EQ(entryNumber(errori, 0), c.number);
        EXPECT_EQ(site("des_sede"), "Filiale");
        EXPECT_EQ(lastVote(), "SetAbort");
    }
}

TEST_P(SiteFromProspect, UnderTheCallersTransactionARefusalIsLeftToTheCaller) {
    addRule("CA_SEDI", "des_sede", "des_sede = 'Nome CRM'", kRule);
    Ref<IclsDB> db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    // ApriCn returns a mode that has to be handed back to ChiudiCn at the end.
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    // A mark written in the caller's transaction: it survives the commit below only if the refused
    // update did not roll that transaction back.
    db->EseguiSQL(tx_, "UPDATE CA_SEDI SET des_url = 'caller'", Variant::missing());
    Variant errori;
    update(prospect(), errori, tx_, true);
    EXPECT_EQ(entryCount(errori), 1);
    // The refusal is reported in errori alone; the vote stays SetComplete because the outcome
    // belongs to the caller.
    EXPECT_EQ(lastVote(), "SetComplete");
    db->TerminaTransazione(tx_, true);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(site("des_url"), "caller");
    EXPECT_EQ(site("des_sede"), "Filiale");
}

TEST_P(SiteFromProspect, AFailureBeforeTheServicesExistIsRaisedWithNothingBegun) {
    // A transaction object on a database that cannot be opened.
    Variant broken(CreateObject("ORVTransazione.clsTransazione"));
    // SQLite creates a missing file but not a missing folder, so the open fails.
    letProperty(broken, "StringaDatabase", Variant("sqlite:/nonexistent-folder/none/company.db"));
    Variant errori;
    // The prospect is read through tx_, which works, so the error comes from the update on the
    // broken transaction. errori stays empty, as the check below shows.
    expectError([&] { update(prospect(), errori, broken); }, anyNumber);
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(site("des_sede"), "Filiale");
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteFromProspect, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
