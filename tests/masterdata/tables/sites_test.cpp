// The sites table object and the CRM table objects on both engines: their
// texts, the transfer-status marking of a writing save under setting 32, the
// linked-prospect warning of the delete (0x8004256C, its number and text), and
// the prospect that follows each pending site with and without the CRM module:
// created, updated, linked to the subject's prospect, marked as a customer's,
// and a refused prospect stopping the save before the next row.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/business_object.h"
#include "suite/params/parameter_bag.h"
#include "suite/schema/catalogue.h"
#include "suite/system/info_system.h"
#include "tests/masterdata/tables/save_actions.h"
#include "tests/support/db_fixture.h"
#include "tests/support/table_texts.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {


struct Entry {
    int32_t number;
    std::string text;
};
// A list is an array whose first index picks the field, 0 for the number and 1 for the text, and
// whose second picks the entry. Anything that is not an allocated array, such as the Empty variant
// left by a save without errors, counts as no entries, so tests can ask for the size without
// looking at the type first.
std::vector<Entry> entries(const Variant& list) {
    std::vector<Entry> out;
    if (!list.isArray() || !list.asArray().allocated()) return out;
    const SafeArray& a = list.asArray();
    for (int32_t j = a.lbound(2); j <= a.ubound(2); ++j) out.push_back({a.at(0, j).asLong(), vb::CStr(a.at(1, j))});
    return out;
}

// Holds what the calls on the sites object need: the transaction, the system information, the
// parameter bag and the object itself. The tests insert rows directly with SQL, read them through
// the object, change the recordset, save or delete, and then compare the recordset, the tables or
// both. The bag starts as Nothing, which is the state without the CRM module, until crm replaces
// it.
class Sites : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A failed ASSERT in the base class only leaves the base's SetUp, so this one has to stop
        // by itself before it uses the database.
        if (HasFatalFailure()) return;
        createTables({"CA_SEDI", "CA_PROSPECT", "CO_PROSPECT", "CA_ANAGRAFICHE", "CO_CLIFOR", "SY_MESSAGGI",
                      "SY_TRACE", "SY_REGOLE_VALIDAZIONE"});
        raw().execute("INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (?, ?)",
                      std::vector<Variant>{Variant(kLinkedProspect), Variant("Attenzione! Esiste un prospect collegato.")});
        tx_ = newTransaction();
        bo_ = CreateObjectAs<IBusinessObject>("ORVBGAnag.clsBtCA_SEDI");
        info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
    }

    // Changes the object held in info_, so it applies to every later save of the test until the
    // next call. It cannot be used once a test has set info_ to missing.
    void setting(int16_t v) { info_.asObject<IclsInfoSystem>()->ModalitaOperativa(v); }
    // Builds a new bag each time, so entries from an earlier call do not linger.
    void crm(const std::vector<std::pair<std::string, Variant>>& entries) {
        bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        for (const auto& [k, v] : entries) bag_.asObject<IclsParametriManager>()->Aggiungi(k, v, 0, "", 0);
    }
    // Give every site its own cdn, even across subjects: site and goTo look a row up by that
    // number alone. The fixed des_campo_libero14 lets a test show that a prospect does not take it
    // over.
    void insertSite(const std::string& subject, int cdn, const Variant& stato, const Variant& guid = Variant(Null{}),
                    const std::string& name = "Sede") {
        raw().execute(
            "INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede, ind_stato_trasf, guid_prospect, des_sede, "
            "des_campo_libero14, prg_net) VALUES (?, 'A', ?, ?, ?, ?, 'libero14', 0)",
            std::vector<Variant>{Variant(subject), Variant(int32_t{cdn}), stato, guid, Variant(name)});
    }
    void insertProspect(const std::string& guid, const std::string& ragsoc, const std::string& note = "") {
        raw().execute("INSERT INTO CA_PROSPECT (guid_prospect, des_ragsoc, des_note) VALUES (?, ?, ?)",
                      std::vector<Variant>{Variant(guid), Variant(ragsoc), Variant(note)});
    }
    // The default SELECT ends in a blank, so the ORDER BY can be appended as it is. The ordering
    // makes the current row after a read, and after MoveFirst, the site with the lowest cdn_sede;
    // the delete tests depend on that.
    Ref<ado::Recordset> readSites() {
        Variant none = Variant::missing(), errori = Variant::missing(), warning = Variant::missing();
        return bo_->LeggiRecords(tx_, bo_->SQLDefault(bag_) + "ORDER BY cdn_sede", none, none, errori, warning, true,
                                 bag_);
    }
    Ref<ado::Recordset> save(const Ref<ado::Recordset>& rs, int32_t action, Variant& errori, Variant& warning,
                             bool bloccanti = true) {
        Variant none = Variant::missing();
        return bo_->Salva(tx_, rs, errori, action, warning, none, info_, bloccanti, none, "", bag_);
    }
    // Reads the table and not a recordset, so it shows what a save really wrote and not a change
    // that is still pending.
    Variant site(int cdn, const std::string& column) {
        return scalar("SELECT " + column + " FROM CA_SEDI WHERE cdn_sede = ?", {Variant(int32_t{cdn})});
    }
    Variant prospect(const Variant& guid, const std::string& column, const std::string& table = "CA_PROSPECT") {
        return scalar("SELECT " + column + " FROM " + table + " WHERE guid_prospect = ?", {guid});
    }
    int32_t count(const std::string& table) { return vb::CLng(scalar("SELECT COUNT(*) FROM " + table)); }
    // Moves the caller's recordset and leaves it on the found row, or past the end when it returns
    // false. Rows hidden by a filter are not visited, so look a row up before setting a filter
    // that excludes it.
    static bool goTo(ado::Recordset& rs, int cdn) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (vb::CLng(rs.Fields("cdn_sede").Value()) == cdn) return true;
        return false;
    }

    Variant tx_, info_, bag_ = Variant::nothing();
    Ref<IBusinessObject> bo_;
};

// The CRM table objects select their tables' columns as the catalogue holds them.
TEST_P(Sites, TheCrmTableObjectsAnswerTheirCataloguesColumns) {
    // The three objects are asked for texts only, so CA_CONTATTI can be among them although SetUp
    // creates no such table. The second ProgID is written in other letter cases and must still
    // find its class.
    struct Crm {
        const char* progId;
        const char* table;
        const char* keys;
    } members[] = {{"ORVBGCrm.clsbtCA_PROSPECT", "CA_PROSPECT", "guid_prospect"},
                   {"orvbgcrm.CLSBTCO_PROSPECT", "CO_PROSPECT", "guid_prospect"},
                   {"ORVBGCrm.clsBtCA_CONTATTI", "CA_CONTATTI", "guid_contatto"}};
    for (const Crm& m : members) {
        SCOPED_TRACE(m.progId);
        Variant obj(CreateObject(m.progId));
        EXPECT_EQ(call(obj, "NomeTabella").asString(), m.table);
        EXPECT_EQ(strings(call(obj, "CampiChiave")), words(m.keys));
        // The catalogue's columns in their order, twice: with prg_net for the SELECT, and without
        // it for ElencoCampi, which does not list it.
        std::vector<std::string> physical, listed;
        for (const auto& c : schema::table(m.table).columns) {
            physical.push_back(c.name);
            if (c.name != "prg_net") listed.push_back(c.name);
        }
        EXPECT_EQ(getProperty(obj, "SQLDefault").asString(), defaultSelect(m.table, physical));
        std::vector<Variant> info{Variant::nothing()};
        EXPECT_EQ(strings(call(obj, "ElencoCampi", info)), listed);
    }
}

// Setting 32: pending rows not deleted go from "R"/"F" to "M", or "I" when added since the read.
TEST_P(Sites, AWritingSaveMarksTheTransferStatusUnderSetting32) {
    const Variant null{Null{}};
    insertSite("S", 1, Variant("R"));  // changed: M
    insertSite("S", 2, Variant("R"));  // unchanged: R
    insertSite("S", 3, Variant("R"));  // deleted
    insertSite("S", 4, Variant("I"));  // changed, other letters and Null: as they were
    insertSite("S", 5, Variant("X"));
    insertSite("S", 6, null);
    insertSite("S", 7, Variant("F"));  // changed and hidden by the caller's filter: M
    // The second value is the control: the same edits under 31 must leave each status as it was,
    // including the F of the added row.
    for (int16_t modalita : {int16_t{32}, int16_t{31}}) {
        SCOPED_TRACE(modalita);
        // The first pass turns sites 1 and 7 into M, so both are put back to a letter that marking
        // would change.
        raw().execute("UPDATE CA_SEDI SET ind_stato_trasf = 'R' WHERE cdn_sede IN (1, 2)", {});
        raw().execute("UPDATE CA_SEDI SET ind_stato_trasf = 'F' WHERE cdn_sede = 7", {});
        setting(modalita);
        Ref<ado::Recordset> rs = readSites();
        for (int cdn : {1, 4, 5, 6, 7}) {
            ASSERT_TRUE(goTo(*rs, cdn));
            rs->Fields("des_sede").setValue(Variant("changed " + std::to_string(modalita)));
        }
        // Only the first pass can delete site 3; in the second it is gone, and goTo would fail the
        // ASSERT.
        if (modalita == 32) {
            ASSERT_TRUE(goTo(*rs, 3));
            rs->Delete();
        }
        // The new row gets cdn_sede 42 under setting 32 and 41 under 31, so the two passes do not
        // collide on the key.
        rs->AddNew();
        const std::vector<std::pair<const char*, Variant>> added = {{"cod_anagra_sede", Variant("S")},
                                                                     {"ind_sede", Variant("A")},
                                                                     {"cdn_sede", Variant(int32_t{10 + modalita})},
                                                                     {"ind_stato_trasf", Variant("F")}};
        for (const auto& [c, v] : added) rs->Fields(c).setValue(v);
        rs->Update();
        // The change to site 7 is already pending when the filter hides it; it must still be
        // marked and written.
        rs->setFilter(Variant("cdn_sede <> 7"));
        Variant errori, warning;
        save(rs, kWrite, errori, warning);
        EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
        const bool on = modalita == 32;
        EXPECT_EQ(site(1, "ind_stato_trasf").asString(), on ? "M" : "R");
        EXPECT_EQ(site(2, "ind_stato_trasf").asString(), "R");
        EXPECT_EQ(site(4, "ind_stato_trasf").asString(), "I");
        EXPECT_EQ(site(5, "ind_stato_trasf").asString(), "X");
        EXPECT_TRUE(site(6, "ind_stato_trasf").isNull());
        EXPECT_EQ(site(7, "ind_stato_trasf").asString(), on ? "M" : "F");
        EXPECT_EQ(site(10 + modalita, "ind_stato_trasf").asString(), on ? "I" : "F");
    }
    // Null means that no row 3 is left, as cdn_sede was filled in for every inserted site.
    EXPECT_TRUE(site(3, "cdn_sede").isNull());
}

// Each case looks at both sides: the recordset must still hold R and the table the old name.
// Because no case writes, one inserted site serves all three, each on a freshly read recordset.
TEST_P(Sites, ASaveThatDoesNotWriteMarksNothing) {
    insertSite("S", 1, Variant("R"));
    setting(32);
    struct Case {
        const char* name;
        // kCheckOnly is 12286, or 0x2FFE, and so contains the 0x800 of kWrite; that bit alone
        // therefore does not decide that a save writes. The second case has only 0x2 and lacks the
        // bit, and the third has it but comes with an error already in the list.
        int32_t action;
        bool errorBefore;
    } cases[] = {{"check only", kCheckOnly, false}, {"no write bit", 0x2, false}, {"errors present", kWrite, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ado::Recordset> rs = readSites();
        rs->Fields("des_sede").setValue(Variant("changed"));
        Variant errori, warning;
        if (c.errorBefore) {
            SafeArray e({{0, 6}, {0, 1}});
            e.set(0, 0, Variant(int32_t{5}));
            e.set(1, 0, Variant("before"));
            errori = Variant(std::move(e));
        }
        save(rs, c.action, errori, warning);
        EXPECT_EQ(rs->Fields("ind_stato_trasf").Value().asString(), "R");
        EXPECT_EQ(site(1, "des_sede").asString(), "Sede");
    }
}

// Without system information the save is expected to stop with one entry in the list and not with
// an exception, and to hand back the recordset it was given.
TEST_P(Sites, AWriteWithoutSystemInformationIsOneErrorAndNothingWritten) {
    insertSite("S", 1, Variant("R"));
    info_ = Variant::missing();
    Ref<ado::Recordset> rs = readSites();
    rs->Fields("des_sede").setValue(Variant("changed"));
    Variant errori, warning;
    Ref<ado::Recordset> result = save(rs, kWrite, errori, warning);
    EXPECT_EQ(result.get(), rs.get());
    EXPECT_EQ(entries(errori).size(), 1u);
    EXPECT_EQ(site(1, "des_sede").asString(), "Sede");
}

// ---- the delete's linked-prospect check ----

TEST_P(Sites, DeletingASiteWithALinkedProspectWarnsAndBlocksWhenWarningsBlock) {
    const std::string g = "{11111111-2222-3333-4444-555555555555}";
    insertSite("S", 1, Variant("R"), Variant(g));
    insertSite("S", 2, Variant("R"));
    insertProspect(g, "Prospect");
    // The blocking pass runs first because it leaves both rows in the table; the second pass
    // deletes them. The warning is reported in either case, and only the number of rows left, 2 or
    // 0, tells the two apart.
    for (bool bloccanti : {true, false}) {
        SCOPED_TRACE(bloccanti);
        Ref<ado::Recordset> rs = readSites();
        rs->MoveFirst();  // the site with the prospect is current
        Variant errori, warning;
        bo_->Cancella(tx_, rs, errori, warning, info_, bloccanti, bag_);
        EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
        const auto w = entries(warning);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].number, kLinkedProspect);
        EXPECT_EQ(w[0].text, "Attenzione! Esiste un prospect collegato.");
        rs->setFilter(ado::adFilterNone);
        EXPECT_TRUE(rs->Eof() && rs->Bof());  // every row marked deleted
        EXPECT_EQ(count("CA_SEDI"), bloccanti ? 2 : 0);
        EXPECT_EQ(count("CA_PROSPECT"), 1);  // the prospect stays
    }
}

// Covers two ways a prospect could be counted wrongly. In the first delete the prospect belongs to
// the second site while the first is current, and all three sites go without a warning. In the
// second, the current site is read with a GUID that has no prospect and is then given one that
// has; a check of the changed value would warn.
TEST_P(Sites, OnlyTheCurrentSitesProspectAsReadCounts) {
    const std::string g = "{11111111-2222-3333-4444-555555555555}";
    const std::string other = "{99999999-2222-3333-4444-555555555555}";
    insertSite("S", 1, Variant("R"));
    insertSite("S", 2, Variant("R"), Variant(g));
    insertSite("S", 3, Variant("R"), Variant(other));
    insertProspect(g, "Prospect");
    {
        Ref<ado::Recordset> rs = readSites();
        rs->MoveFirst();  // the current site has no prospect; the second has one
        Variant errori, warning;
        bo_->Cancella(tx_, rs, errori, warning, info_, true, bag_);
        EXPECT_TRUE(entries(warning).empty());
        EXPECT_EQ(count("CA_SEDI"), 0);
    }
    insertSite("S", 3, Variant("R"), Variant(other));
    Ref<ado::Recordset> rs = readSites();
    rs->Fields("guid_prospect").setValue(Variant(g));  // changed, not saved: the GUID as read counts
    Variant errori, warning;
    bo_->Cancella(tx_, rs, errori, warning, info_, true, bag_);
    EXPECT_TRUE(entries(warning).empty());
}

// The check fails when the count cannot run, or when the recordset has no
// current row: one error entry, no row marked deleted, nothing written.
TEST_P(Sites, AFailingLinkedProspectCheckIsOneErrorAndMarksNothing) {
    insertSite("S", 1, Variant("R"), Variant("{11111111-2222-3333-4444-555555555555}"));
    // Dropping the table has to be the last case, as it stays dropped for the rest of the test.
    for (const char* failure : {"past the last row", "no prospect table"}) {
        SCOPED_TRACE(failure);
        Ref<ado::Recordset> rs = readSites();
        if (std::string(failure) == "past the last row") rs->MoveNext();
        else raw().execute("DROP TABLE CA_PROSPECT", {});
        Variant errori, warning;
        bo_->Cancella(tx_, rs, errori, warning, info_, true, bag_);
        EXPECT_EQ(entries(errori).size(), 1u);
        EXPECT_TRUE(entries(warning).empty());
        rs->MoveFirst();
        EXPECT_FALSE(rs->Eof());  // not marked deleted
        EXPECT_EQ(count("CA_SEDI"), 1);
    }
}

// In a save, a pending deleted site gets the delete-mode check: its linked
// prospect is a warning that, blocking, stops the write.
TEST_P(Sites, APendingDeletedSiteWithALinkedProspectStopsABlockingSave) {
    const std::string g = "{11111111-2222-3333-4444-555555555555}";
    insertSite("S", 1, Variant("R"), Variant(g));
    insertProspect(g, "Prospect");
    crm({{"Par_GestCRM", Variant("1")}});
    Ref<ado::Recordset> rs = readSites();
    rs->Delete();
    Variant errori, warning;
    save(rs, kWrite, errori, warning);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    const auto w = entries(warning);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].number, kLinkedProspect);
    EXPECT_EQ(count("CA_SEDI"), 1);
    EXPECT_EQ(prospect(Variant(g), "des_ragsoc").asString(), "Prospect");
}

// ---- the prospect step ----

TEST_P(Sites, WithoutTheCrmModuleNoProspectFollows) {
    const Variant absent;
    const std::vector<std::vector<std::pair<std::string, Variant>>> bags = {
        {}, {{"Par_GestCRM", Variant("0")}}, {{"Par_GestCRM", Variant("1")}, {"Par_AggiornaCA_PROSPECT", Variant(false)}}};
    insertSite("S", 1, Variant("R"));
    // Four passes for three bags: an empty one, one with the module off, one with the module on
    // but the prospect update off, and at i = 3 no bag at all. The saved text contains i, so each
    // pass has a real change to write.
    for (size_t i = 0; i <= bags.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < bags.size()) crm(bags[i]);
        else bag_ = Variant::nothing();
        Ref<ado::Recordset> rs = readSites();
        rs->Fields("des_sede").setValue(Variant("changed " + std::to_string(i)));
        Variant errori, warning;
        save(rs, kWrite, errori, warning);
        EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
        EXPECT_TRUE(site(1, "guid_prospect").isNull());
        EXPECT_EQ(count("CA_PROSPECT"), 0);
    }
}

// Two subjects show the two outcomes. S is in CA_ANAGRAFICHE with a prospect and has a C row in
// CO_CLIFOR, so its site's prospect is linked and gets a CO_PROSPECT row; T has only an F row
// there, so its site's prospect gets neither. Site 1 starts from the all-zero GUID and site 2 from
// Null, and both must end with new, different ones.
TEST_P(Sites, ANewSiteGetsAGuidAndAProspectLinkedToItsSubjectsAndACustomersRow) {
    const std::string subjectProspect = "{AAAAAAAA-0000-0000-0000-000000000001}";
    raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, guid_prospect, prg_net) VALUES ('S', ?, 0)",
                  std::vector<Variant>{Variant(subjectProspect)});
    raw().execute("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, prg_net) VALUES ('C', 'S', 0)", {});
    raw().execute("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, prg_net) VALUES ('F', 'T', 0)", {});
    insertSite("S", 1, Variant("R"), Variant("{00000000-0000-0000-0000-000000000000}"), "Sede uno");
    insertSite("T", 2, Variant("R"), Variant(Null{}), "Sede fornitore");
    crm({{"Par_GestCRM", Variant("1")}});
    Ref<ado::Recordset> rs = readSites();
    for (int cdn : {1, 2}) {
        ASSERT_TRUE(goTo(*rs, cdn));
        rs->Fields("des_indir").setValue(Variant("Via " + std::to_string(cdn)));
    }
    Variant errori, warning;
    save(rs, kWrite, errori, warning);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_TRUE(warning.isEmpty()) << warning.debugString();

    const Variant g1 = site(1, "guid_prospect"), g2 = site(2, "guid_prospect");
    ASSERT_TRUE(g1.isString());
    ASSERT_TRUE(g2.isString());
    EXPECT_NE(g1.asString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_NE(g1.asString(), g2.asString());
    EXPECT_EQ(prospect(g1, "des_ragsoc").asString(), "Sede uno");
    EXPECT_EQ(prospect(g1, "des_indir_res").asString(), "Via 1");
    EXPECT_EQ(prospect(g1, "flg_sede").asString(), "0");
    EXPECT_EQ(prospect(g1, "guid_prospect_sede").asString(), subjectProspect);
    EXPECT_TRUE(prospect(g1, "des_campo_libero14").isNull());  // free fields 14 and 15 stay behind
    EXPECT_EQ(prospect(g2, "des_ragsoc").asString(), "Sede fornitore");
    EXPECT_TRUE(prospect(g2, "guid_prospect_sede").isNull());  // subject T is not in CA_ANAGRAFICHE
    // Only the customer's site has a commercial row.
    EXPECT_EQ(prospect(g1, "flg_cliente", "CO_PROSPECT").asString(), "1");
    EXPECT_EQ(count("CO_PROSPECT"), 1);
}

// Only sig_tel is changed, yet the prospect's name must become the site's as well, so the copy is
// not limited to changed columns. The prospect's des_note and cod_listino must survive, while its
// link to another prospect is cleared because the subject's own GUID is NULL.
TEST_P(Sites, AnExistingProspectIsUpdatedAndKeepsItsOtherColumns) {
    const std::string g = "{BBBBBBBB-0000-0000-0000-000000000001}";
    raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, guid_prospect, prg_net) VALUES ('S', NULL, 0)", {});
    raw().execute("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, prg_net) VALUES ('C', 'S', 0)", {});
    raw().execute("INSERT INTO CO_PROSPECT (guid_prospect, flg_cliente, cod_listino) VALUES (?, '0', 'L1')",
                  std::vector<Variant>{Variant(g)});
    insertSite("S", 1, Variant("R"), Variant(g), "Nuovo nome");
    insertProspect(g, "Vecchio nome", "note tenute");
    raw().execute("UPDATE CA_PROSPECT SET guid_prospect_sede = '{CCCCCCCC-0000-0000-0000-000000000001}'", {});
    crm({{"Par_GestCRM", Variant("1")}, {"Par_AggiornaCA_PROSPECT", Variant(true)}});
    Ref<ado::Recordset> rs = readSites();
    rs->Fields("sig_tel").setValue(Variant("0123"));
    Variant errori, warning;
    save(rs, kWrite, errori, warning);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_EQ(site(1, "guid_prospect").asString(), g);
    EXPECT_EQ(count("CA_PROSPECT"), 1);
    EXPECT_EQ(prospect(Variant(g), "des_ragsoc").asString(), "Nuovo nome");
    EXPECT_EQ(prospect(Variant(g), "sig_tel_res").asString(), "0123");
    EXPECT_EQ(prospect(Variant(g), "des_note").asString(), "note tenute");
    EXPECT_TRUE(prospect(Variant(g), "guid_prospect_sede").isNull());  // the subject's row has none
    EXPECT_EQ(prospect(Variant(g), "flg_cliente", "CO_PROSPECT").asString(), "1");
    EXPECT_EQ(prospect(Variant(g), "cod_listino", "CO_PROSPECT").asString(), "L1");
}

// The prospect of the second of three pending sites is refused by the
// database: the third is not visited and no site is written, while the
// first two keep the GUIDs they were given.
TEST_P(Sites, ARefusedProspectStopsTheSaveBeforeTheNextRow) {
    // The unique index makes the database itself refuse the prospect of site 2, whose name Doppio
    // is already taken by the row inserted next.
    raw().execute("CREATE UNIQUE INDEX ux_prospect_ragsoc ON CA_PROSPECT (des_ragsoc)", {});
    insertProspect("{DDDDDDDD-0000-0000-0000-000000000001}", "Doppio");
    insertSite("S", 1, Variant("R"), Variant(Null{}), "Uno");
    insertSite("S", 2, Variant("R"), Variant(Null{}), "Doppio");
    insertSite("S", 3, Variant("R"), Variant(Null{}), "Tre");
    crm({{"Par_GestCRM", Variant("1")}});
    setting(32);
    Ref<ado::Recordset> rs = readSites();
    for (int cdn : {1, 2, 3}) {
        ASSERT_TRUE(goTo(*rs, cdn));
        rs->Fields("sig_tel").setValue(Variant("tel"));
    }
    Variant errori, warning;
    Ref<ado::Recordset> result = save(rs, kWrite, errori, warning);
    EXPECT_EQ(result.get(), rs.get());
    EXPECT_FALSE(entries(errori).empty());
    // From here on the recordset and the table differ: site 1 has a GUID and M in the recordset,
    // while its row still shows Null and R, because the prospects are handled before any site is
    // written.
    EXPECT_TRUE(site(1, "guid_prospect").isNull());  // no site written
    EXPECT_EQ(site(1, "ind_stato_trasf").asString(), "R");
    ASSERT_TRUE(goTo(*rs, 1));
    EXPECT_TRUE(rs->Fields("guid_prospect").Value().isString());
    EXPECT_EQ(rs->Fields("ind_stato_trasf").Value().asString(), "M");  // marked before the prospects
    ASSERT_TRUE(goTo(*rs, 2));
    EXPECT_TRUE(rs->Fields("guid_prospect").Value().isString());
    ASSERT_TRUE(goTo(*rs, 3));
    EXPECT_TRUE(rs->Fields("guid_prospect").Value().isNull());  // not visited
}

// The warning list comes in with one entry and must go out with one, so the save neither drops nor
// repeats it. With bloccanti false the entry holds back neither the site nor its prospect.
TEST_P(Sites, AProspectWarningThatDoesNotBlockLetsTheSitesBeWritten) {
    insertSite("S", 1, Variant("R"));
    crm({{"Par_GestCRM", Variant("1")}});
    Ref<ado::Recordset> rs = readSites();
    rs->Fields("sig_tel").setValue(Variant("tel"));
    Variant errori, warning;
    {
        SafeArray w({{0, 6}, {0, 1}});
        w.set(0, 0, Variant(int32_t{7}));
        w.set(1, 0, Variant("a warning"));
        warning = Variant(std::move(w));
    }
    save(rs, kWrite, errori, warning, false);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_EQ(entries(warning).size(), 1u);
    EXPECT_EQ(site(1, "sig_tel").asString(), "tel");
    EXPECT_EQ(count("CA_PROSPECT"), 1);
}

// Runs each test above once per engine, so the SQL written in the tests and helpers has to be
// accepted by both.
INSTANTIATE_TEST_SUITE_P(Engines, Sites, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
