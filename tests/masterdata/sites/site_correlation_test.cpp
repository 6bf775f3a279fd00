// The single-site correlation on both engines: the read by the site key with
// its lookups (a site whose subject is missing is not read), a new record with
// a new row in both tables, the numbering of a site without a number, the
// agent row created, keyed, re-keyed and refused when it names another site,
// a site deleted through the save, and the delete of both tables with the
// linked-prospect warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "tests/masterdata/sites/site_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

// The tests take an array of two recordsets from a read or from Nuovo, the site at position 0 and
// its agent row at position 1, edit it and hand it to the save or the delete. They then look
// separately at the entries handed back, the recordsets the caller still holds and the rows in the
// database, since these need not agree. With kValidateOnly, for example, the caller's row gets its
// number while the database stays as it was. SetUp seeds site 000001/D/1 with an agent row; the
// table-driven tests reset the tables at the top of each pass, so a case does not see the previous
// one's rows.
constexpr int32_t kValidateOnly = 12286;

using Sites = SiteTest;

// The orphan 000009 is added beside the seeded site to show what each join does when its partner
// row is absent: the site needs its subject, while the agent row does not need its zone.
TEST_P(Sites, AReadGivesTheSiteWithItsLookupsAndHidesASiteWithoutItsSubject) {
    addSite("000009", "D", 1, "Orfana");  // no subject 000009
    addAgent("000009", "D", 1, "000001", "Z9");
    Variant errori;
    Variant array = readSite("000001", "D", 1, errori);
    EXPECT_EQ(entryCount(errori), 0);
    ASSERT_TRUE(rs(array, 0) && rs(array, 1));
    EXPECT_EQ(rs(array, 0)->RecordCount(), 1);
    EXPECT_EQ(vb::textOf(value(rs(array, 0), "des_ragsoc")), "Rossi");
    EXPECT_EQ(vb::textOf(value(rs(array, 0), "des_naz")), "Italia");
    EXPECT_TRUE(value(rs(array, 0), "guid_prospect_sede").isNull());
    // The seeded agent code is 000001, the same subject that owns the site, so the agent's name is
    // Rossi as well.
    EXPECT_EQ(vb::textOf(value(rs(array, 1), "des_ragsoc_ag")), "Rossi");
    EXPECT_EQ(vb::textOf(value(rs(array, 1), "des_zona")), "Nord");
    // addAgent fills only the key, the agent, the zone and prg_net, so this lookup has nothing to
    // match. It reads Null and the agent row stays in the result.
    EXPECT_TRUE(value(rs(array, 1), "des_pag").isNull());

    array = readSite("000009", "D", 1, errori);
    EXPECT_EQ(rs(array, 0)->RecordCount(), 0);  // the inner join hides it
    // The agent row is read on its own, so a hidden site does not hide it. Its zone Z9 has no row
    // in CO_ZONE, which costs it only the description checked next.
    EXPECT_EQ(rs(array, 1)->RecordCount(), 1);
    EXPECT_TRUE(value(rs(array, 1), "des_zona").isNull());

    // A key that matches nothing is not an error: D/2 gives two empty recordsets and no entry.
    array = readSite("000001", "D", 2, errori);
    EXPECT_EQ(rs(array, 0)->RecordCount() + rs(array, 1)->RecordCount(), 0);
    EXPECT_EQ(entryCount(errori), 0);
}

TEST_P(Sites, ANewRecordHasOneNewRowInEachTable) {
    Variant errori;
    Variant array = newSite(errori);
    EXPECT_EQ(entryCount(errori), 0);
    for (int32_t i : {0, 1}) {
        ASSERT_TRUE(rs(array, i));
        EXPECT_EQ(rs(array, i)->RecordCount(), 1);
        // Status 1 is ADO's mark for a new record, so the row is still pending and a save would
        // insert it.
        EXPECT_EQ(rs(array, i)->Status(), 1);
    }
    EXPECT_TRUE(value(rs(array, 0), "des_naz").isEmpty()) << "a field of a new row reads Empty until set";
}

TEST_P(Sites, TheMetadataNameTheTwoTablesExactly) {
    Variant none = Variant::nothing();
    // PosizioneTabella accepts the name in lower case, unlike CampiChiave and ElencoCampi below.
    EXPECT_EQ(corr_->PosizioneTabella("co_sedi_age", tx_, info_, none), 1);
    EXPECT_EQ(corr_->PosizioneTabella("CA_SEDI", tx_, info_, none), 0);
    // A table outside this correlation also gives 0, the position of CA_SEDI, so a caller cannot
    // tell from 0 alone that the table was found.
    EXPECT_EQ(corr_->PosizioneTabella("CA_ANAGRAFICHE", tx_, info_, none), 0);
    EXPECT_EQ(corr_->CampiChiave(tx_, "CO_SEDI_AGE", info_, none).deref().asArray().size(), 3u);
    // The lower-case name yields empty arrays here, not an error, so a caller that gets the case
    // wrong sees a table without keys or fields.
    EXPECT_EQ(corr_->CampiChiave(tx_, "ca_sedi", info_, none).deref().asArray().size(), 0u);
    EXPECT_EQ(corr_->ElencoCampi(tx_, "ca_sedi", info_, none).deref().asArray().size(), 0u);
    EXPECT_EQ(vb::CStr(getProperty(obj_, "NomeClasseValidazioneCr")), "ORVVAAnag.clsVcSedi");
}

// A number of 0 or Null asks for numbering. With site 1 already stored the next number is 2,
// whereas a given 7 is kept even though it leaves a gap.
TEST_P(Sites, ASiteWithoutANumberGetsTheNextOneOfItsSubject) {
    struct Case {
        const char* what;
        Variant code;
        Variant number;
        int32_t action;
        Variant expected;  // the number the caller's row holds afterwards
        int64_t written;   // sites of 000001 in the database afterwards
    } cases[] = {
        {"number 0", Variant("000001"), Variant(int32_t{0}), kFullSave, Variant(int32_t{2}), 2},
        {"Null number", Variant("000001"), Variant(Null{}), kFullSave, Variant(int32_t{2}), 2},
        {"validate only still numbers", Variant("000001"), Variant(int32_t{0}), kValidateOnly, Variant(int32_t{2}), 1},
        {"a given number stays", Variant("000001"), Variant(int32_t{7}), kFullSave, Variant(int32_t{7}), 2},
        {"no subject code: no number", Variant(""), Variant(int32_t{0}), kValidateOnly, Variant(int32_t{0}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from the one site numbered 1 and an empty CO_PROGNUM, which is
        // why 2 can be expected more than once.
        raw().execute("DELETE FROM CA_SEDI WHERE cdn_sede <> 1", {});
        raw().execute("DELETE FROM CO_SEDI_AGE WHERE cdn_sede <> 1", {});
        raw().execute("DELETE FROM CO_PROGNUM", {});
        Variant errori, warning;
        Variant array = newSite(errori);
        // This reference is taken before the save, so the number checked afterwards is the one put
        // into the caller's own recordset, not into the returned one.
        auto site = rs(array, 0);
        set(site, "cod_anagra_sede", c.code);
        set(site, "ind_sede", Variant("D"));
        set(site, "cdn_sede", c.number);
        set(site, "des_sede", Variant("Nuova"));
        save(array, c.action, errori, warning);
        // The case without a subject code leaves the entries unchecked; what it pins down is that
        // the number stays 0 and no site is added.
        if (!vb::textOf(c.code).empty()) {
            EXPECT_EQ(entryCount(errori), 0) << (entryCount(errori) ? entryText(errori, 0) : "");
        }
        // Both sides are compared as text, so the integer type in which the column comes back does
        // not matter.
        EXPECT_EQ(vb::textOf(value(site, "cdn_sede")), vb::textOf(c.expected));
        EXPECT_EQ(count("CA_SEDI", "cod_anagra_sede = '000001'"), c.written);
        // Only the cases that really wrote get here, with n equal to 2 for the numbered sites and
        // 7 for the given number.
        if (c.written == 2) {
            // Both rows under the final key, in one transaction.
            const int32_t n = vb::CLng(c.expected);
            EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", n)), "Nuova");
            // The test never touches the new agent row, so the save itself must copy the final key
            // into it, after the numbering; copied earlier, the key would still hold 0 or Null.
            EXPECT_EQ(count("CO_SEDI_AGE", "cod_anagra_sede = '000001' AND ind_sede = 'D' AND cdn_sede = " +
                                               std::to_string(n)),
                      1);
        }
    }
}

// The agent row's key is derived from the site: the caller changes only the site's number, and the
// save must create or move the agent row to match.
TEST_P(Sites, TheAgentRowFollowsItsSite) {
    struct Case {
        const char* what;
        bool dropAgent;      // the site has no agent row
        bool changeSite;     // a site column changed
        bool changeAgent;    // an agent column changed
        bool changeKey;      // the site moves to number 5
        int64_t agentRows;   // agent rows of subject 000001 afterwards
        const char* agentAt; // where the agent row stands: "1" or "5"
        const char* zone;    // its zone
    } cases[] = {
        {"no agent row: one is appended under the site's key", true, true, false, false, 1, "1", ""},
        {"agent row unchanged: only the site is written", false, true, false, false, 1, "1", "Z1"},
        {"only the agent row changed", false, false, true, false, 1, "1", "Z2"},
        {"a changed site key takes the agent row along", false, false, false, true, 1, "5", "Z1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied because the last edit can leave the site under number 5; each
        // case needs exactly one site, at number 1.
        raw().execute("DELETE FROM CA_SEDI", {});
        raw().execute("DELETE FROM CO_SEDI_AGE", {});
        addSite("000001", "D", 1, "Sede principale");
        if (!c.dropAgent) addAgent("000001", "D", 1, "000001", "Z1");
        Variant errori, warning;
        Variant array = readSite("000001", "D", 1, errori);
        if (c.changeSite) set(rs(array, 0), "des_sede", Variant("Cambiata"));
        if (c.changeAgent) set(rs(array, 1), "cod_zona", Variant("Z2"));
        // Only the site's row gets the new number. The agent recordset still says 1 when it is
        // handed to the save.
        if (c.changeKey) set(rs(array, 0), "cdn_sede", Variant(int32_t{5}));
        save(array, kFullSave, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
        EXPECT_EQ(count("CO_SEDI_AGE", "cod_anagra_sede = '000001'"), c.agentRows);
        // Together with the total above, this proves a move and not a copy: with one agent row in
        // all and one at number 5, none can remain at number 1.
        EXPECT_EQ(count("CO_SEDI_AGE", std::string("cdn_sede = ") + c.agentAt), c.agentRows);
        // For an appended agent row the zone was never set, so its text is empty; for a moved row
        // Z1 must survive the change of key.
        EXPECT_EQ(vb::textOf(stored("CO_SEDI_AGE", "cod_zona", "000001", "D", std::stoi(c.agentAt))), c.zone);
        EXPECT_EQ(count("CA_SEDI", std::string("cdn_sede = ") + c.agentAt), 1);
    }
}

// An agent key that the caller edits itself is treated differently from one that merely lags
// behind its site: here it contradicts the site, and the save refuses it instead of overwriting
// it.
TEST_P(Sites, AnAgentRowThatNamesAnotherSiteRefusesTheSave) {
    Variant errori, warning;
    Variant array = readSite("000001", "D", 1, errori);
    set(rs(array, 0), "des_sede", Variant("Cambiata"));
    set(rs(array, 1), "ind_sede", Variant("A"));
    set(rs(array, 1), "cdn_sede", Variant(int32_t{3}));
    // The save runs under an activation because the test also checks the vote it casts.
    activeSave(array, kFullSave, errori, warning);
    // Both ind_sede and cdn_sede disagree with the site, yet there is a single entry, and its
    // column 3 names ind_sede, the first of the two in key order.
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(entryNumber(errori, 0), -1);
    EXPECT_EQ(vb::CStr(entryValue(errori, 3, 0)), "CO_SEDI_AGE.ind_sede");
    // The site's own edit was valid, but it must not be written either: site and agent row are
    // saved together or not at all.
    EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 1)), "Sede principale");
    EXPECT_EQ(count("CO_SEDI_AGE"), 1);
    EXPECT_EQ(lastVote(kSite), "SetAbort");
}

TEST_P(Sites, ARequeryHandsBackTheWrittenTablesWithTheirLookups) {
    Variant errori, warning;
    Variant array = readSite("000001", "D", 1, errori);
    set(rs(array, 0), "des_sede", Variant("Cambiata"));
    // This keeps the caller's agent recordset, so that the last check can compare object identity
    // and not just contents.
    auto agents = rs(array, 1);
    Variant result = save(array, kFullSave, errori, warning);
    ASSERT_EQ(entryCount(errori), 0);
    EXPECT_EQ(vb::textOf(value(rs(result, 0), "des_sede")), "Cambiata");
    // des_naz comes from CA_NAZIONI through the read's join, so the returned site row must still
    // carry its lookup columns after the write.
    EXPECT_EQ(vb::textOf(value(rs(result, 0), "des_naz")), "Italia");
    EXPECT_EQ(rs(result, 1).get(), agents.get());  // no agent row pending: the caller's recordset
}

TEST_P(Sites, ASaveWithoutTheInsertRightWritesNothing) {
    // SetUp granted LMIC on this code; the grant is now LM, while CAGSSEDI keeps its full set.
    grant("CAGSSEDIM", "LM");
    Variant errori, warning;
    Variant array = newSite(errori);
    // The refusal already comes from Nuovo, as its only entry, before anything is handed to a
    // save.
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(entryNumber(errori, 0), static_cast<int32_t>(0x80041DB7));
}

// A site the caller deletes in its recordset and hands to the public Salva,
// late-bound under an activation as the suite's site maintenance calls it:
// the site keeps its number, the agent row is handled after the site's write
// (a deleted agent row deleted with it, none made for a site without one), and
// an agent row left behind is refused at the commit with nothing written.
TEST_P(Sites, ASiteDeletedThroughSalvaIsDeletedWithItsAgentRow) {
    struct Case {
        const char* what;
        bool agentStored;   // the site has its agent row in the database
        bool deleteAgent;   // the caller deletes the agent row too
        int32_t error;      // the first error's number, 0 for none
        int64_t sitesLeft, agentsLeft;
        const char* vote;
    } cases[] = {
        {"site and agent row deleted", true, true, 0, 0, 0, "SetComplete"},
        {"a site without agent row: none is made for it", false, false, 0, 0, 0, "SetComplete"},
        {"the agent row left behind: refused at the commit", true, false, static_cast<int32_t>(0x80040E2F), 1, 1,
         "SetAbort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CO_SEDI_AGE", {});
        raw().execute("DELETE FROM CA_SEDI", {});
        addSite("000001", "D", 1, "Sede principale");
        if (c.agentStored) addAgent("000001", "D", 1, "000001", "Z1");
        Variant errori, warning;
        Variant array = readSite("000001", "D", 1, errori);
        ASSERT_EQ(entryCount(errori), 0);
        // The late-bound Salva takes the two recordsets as separate arguments, not as an array,
        // and each needs a named Variant that the by-reference arguments can point to.
        Variant site(rs(array, 0)), agents(rs(array, 1));
        // Delete only marks the row in the caller's recordset; the database row goes when Salva
        // writes the pending change.
        site.asObject<ado::Recordset>()->Delete();
        if (c.deleteAgent) agents.asObject<ado::Recordset>()->Delete();
        // The log is emptied after the read, so the vote checked at the end can only come from
        // this save.
        complus::clearVoteLog();
        Variant gestVal = Variant::nothing();
        std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(site), Variant::byRef(agents), Variant(false),
                                  Variant(kFullSave), Variant::byRef(warning), gestVal, info_};
        {
            // The scope must enclose the call for the object to run as an activated component. The
            // entries are Salva's return value here, not an output argument as in the typed call.
            complus::ActivationScope scope(obj_.asUnknown());
            scope.run([&] { errori = call(obj_, "Salva", args); });
        }
        if (c.error) {
            ASSERT_GE(entryCount(errori), 1);
            EXPECT_EQ(entryNumber(errori, 0), c.error);
            // The message must name the table that caused the refusal, since the number alone does
            // not say which one it was.
            EXPECT_NE(entryText(errori, 0).find("CO_SEDI_AGE"), std::string::npos) << entryText(errori, 0);
        } else {
            EXPECT_EQ(entryCount(errori), 0) << entryText(errori, 0);
        }
        EXPECT_EQ(count("CA_SEDI"), c.sitesLeft);
        EXPECT_EQ(count("CO_SEDI_AGE"), c.agentsLeft);
        // A site deleted without an agent row must not lead the save to append a new one, which
        // would have no site key to take over.
        EXPECT_EQ(count("CO_SEDI_AGE", "cod_anagra_sede IS NULL"), 0);
        EXPECT_EQ(lastVote(kSite), c.vote);
    }
}

// The link exists when the site's guid_prospect matches a row in CA_PROSPECT. It is reported as a
// warning in either mode; the blocking flag decides only whether the delete still goes ahead.
TEST_P(Sites, ADeleteRemovesTheAgentRowThenTheSiteAndWarnsOfALinkedProspect) {
    const std::string guid = "{00000000-0000-0000-0000-00000000AB01}";
    struct Case {
        const char* what;
        bool linked;
        bool bloccanti;
        int64_t left;  // site and agent rows left
        int32_t warnings;
    } cases[] = {{"no prospect", false, true, 0, 0},
                 {"a linked prospect, blocking", true, true, 2, 1},
                 {"a linked prospect, not blocking", true, false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CA_SEDI", {});
        raw().execute("DELETE FROM CO_SEDI_AGE", {});
        raw().execute("DELETE FROM CA_PROSPECT", {});
        addSite("000001", "D", 1, "Sede principale", c.linked ? Variant(guid) : Variant(Null{}));
        addAgent("000001", "D", 1, "000001", "Z1");
        if (c.linked)
            raw().execute("INSERT INTO CA_PROSPECT (guid_prospect, des_ragsoc) VALUES (?, 'P')",
                          std::vector<Variant>{Variant(guid)});
        Variant errori, warning;
        Variant array = readSite("000001", "D", 1, errori);
        // The filter matches the row, so it hides nothing; it is set to see whether the delete
        // leaves the caller's filter as it was.
        rs(array, 0)->setFilter(Variant("cdn_sede = 1"));
        corr_->Cancella(tx_, array, false, errori, warning, info_, c.bloccanti, bag_);
        // Even a blocked delete returns no error entry, so a caller learns of it only from the
        // warning list.
        EXPECT_EQ(entryCount(errori), 0);
        ASSERT_EQ(entryCount(warning), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(entryNumber(warning, 0), kLinkedProspect);
            EXPECT_EQ(entryText(warning, 0), "Attenzione! Esiste un prospect collegato.");
        }
        // The sum covers both tables: 2 means that site and agent row are both still there, 0 that
        // both are gone, and a half-finished delete would give 1.
        EXPECT_EQ(count("CA_SEDI") + count("CO_SEDI_AGE"), c.left);
        if (c.left == 0) {
            EXPECT_EQ(vb::CStr(rs(array, 0)->Filter()), "cdn_sede = 1");
        }
    }
}

// Each test runs once per engine on a newly built fixture, so SetUp seeds the rows again for every
// run.
INSTANTIATE_TEST_SUITE_P(Engines, Sites, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
