// The sites-of-a-subject correlation on both engines: the read of a subject
// with its sites (agent columns joined) and agent rows, the new record, the
// agent rows aligned with the pending sites, the header never written, the
// re-read of every site, new sites numbered by the validator, a blocking
// warning of the sites' write undoing the save, the delete of the agent rows,
// the sites and the subject with its history and contacts, over subjects made
// by import, and every road that deletes a subject.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/params/parameter_bag.h"
#include "tests/masterdata/sites/site_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

// The record under test is an array of three recordsets: 0 the subject, 1 its sites with the agent
// columns joined, 2 the agent rows. The tests read it, edit the sites recordset in memory, save or
// delete through the correlation and then compare the tables. Agent values are edited on the site
// rows, and the save carries them to CO_SEDI_AGE. For the deletes, importSubject() builds a
// complete subject through the import entry points and held() sums up its rows as five digits,
// compared before and after.
constexpr int32_t kWriteRequery = 0x800 | 0x1000;

// obj_ and corr_ are two handles on one correlation: obj_ for late-bound calls, corr_ for typed
// ones. The helpers defined further down use the subject's and the site's own correlations to
// build data.
class SubjectSites : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // An ASSERT that fails in the base SetUp does not stop this one, hence the check.
        if (HasFatalFailure()) return;
        addSite("000001", "D", 2, "Magazzino");  // no agent row
        obj_ = Variant(CreateObject(kSubjectSites));
        corr_ = typed(obj_);
    }
    Variant readAll(Variant& errori) { return read("000001", errori); }
    void importSubject(const std::string& code, bool sites);
    void importDoc(const char* progId, const std::string& doc);
    std::string held(const std::string& code);
    // The site row of number n in the record's site recordset.
    static Ref<ado::Recordset> siteRow(const Variant& array, int32_t n) {
        auto sites = rs(array, 1);
        // The filter stays on the shared recordset after the return, so the caller sees one row,
        // or none if n is absent, until it is lifted or replaced.
        sites->setFilter(Variant("cdn_sede = " + std::to_string(n)));
        return sites;
    }
};

TEST_P(SubjectSites, AReadGivesTheSubjectItsSitesWithTheirAgentColumnsAndTheirAgentRows) {
    Variant errori;
    Variant array = readAll(errori);
    ASSERT_EQ(entryCount(errori), 0);
    EXPECT_EQ(rs(array, 0)->RecordCount(), 1);
    EXPECT_EQ(rs(array, 1)->RecordCount(), 2);
    // Two sites but one agent row, since site 2 was added without one.
    EXPECT_EQ(rs(array, 2)->RecordCount(), 1);
    auto first = siteRow(array, 1);
    EXPECT_EQ(vb::textOf(value(first, "cod_zona")), "Z1");
    EXPECT_EQ(vb::textOf(value(first, "des_zona")), "Nord");
    EXPECT_EQ(vb::textOf(value(first, "des_ragsoc")), "Rossi");  // the agent's name
    EXPECT_EQ(vb::textOf(value(first, "des_naz")), "Italia");
    // This moves the filter of the same recordset, so `first` shows site 2 from here on; its
    // checks have to come before.
    auto second = siteRow(array, 2);
    // A site without an agent row still appears, with Null in the agent columns and in the
    // descriptions that depend on them.
    for (const char* c : {"cod_agente", "cod_zona", "cod_szona", "cod_pag", "des_ragsoc", "des_zona", "des_pag"})
        EXPECT_TRUE(value(second, c).isNull()) << c;

    // An unknown subject gives three recordsets without rows, so the indexes 0 to 2 stay usable.
    array = read("000404", errori);
    for (int32_t i : {0, 1, 2}) EXPECT_EQ(rs(array, i)->RecordCount(), 0);

    Variant warning;
    array = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false);
    // A new record has its header row ready, while sites and agent rows start empty.
    EXPECT_EQ(rs(array, 0)->RecordCount(), 1);
    EXPECT_EQ(rs(array, 1)->RecordCount() + rs(array, 2)->RecordCount(), 0);
    // The joined agent columns exist even without rows, so a caller can fill them on the first
    // site it adds.
    EXPECT_GE(rs(array, 1)->fieldIndex("cod_agente"), 0);
}

// A case rebuilds the same two sites, makes one edit, runs a full save and compares the agent rows
// left in the table. The agent recordset of the record is not touched by hand: the save has to
// derive its changes from the pending sites.
TEST_P(SubjectSites, TheAgentRowsFollowThePendingSites) {
    enum class Edit { None, NewSite, ChangeOther, ChangeAgent, Delete, DeleteWithoutAgent, ChangeKey };
    struct Case {
        const char* what;
        Edit edit;
        const char* agents;  // the agent rows afterwards: "number:zone" in number order
    } cases[] = {
        {"no pending site touches no agent row, not even for a site without one", Edit::None, "1:Z1"},
        {"a new site gets an agent row with its key and agent values", Edit::NewSite, "1:Z1 3:Z3"},
        {"a changed site copies its agent values, also when others changed", Edit::ChangeOther, "1:Z1"},
        {"a site whose agent column changed", Edit::ChangeAgent, "1:Z7"},
        {"a deleted site deletes its agent row", Edit::Delete, ""},
        {"a deleted site without agent row changes nothing", Edit::DeleteWithoutAgent, "1:Z1"},
        {"a site whose key changed takes its agent row along", Edit::ChangeKey, "8:Z1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case must not see what the one before left. With sites 1 and 2 stored again, the new
        // site is expected to get number 3.
        for (const char* t : {"CA_SEDI", "CO_SEDI_AGE", "CO_PROGNUM"}) raw().execute(std::string("DELETE FROM ") + t, {});
        addSite("000001", "D", 1, "Sede principale");
        addSite("000001", "D", 2, "Magazzino");
        addAgent("000001", "D", 1, "000001", "Z1");
        Variant errori, warning;
        Variant array = readAll(errori);
        auto sites = rs(array, 1);
        switch (c.edit) {
            case Edit::None: break;
            case Edit::NewSite:
                sites->AddNew();
                set(sites, "ind_sede", Variant("D"));  // code from the header, number from the validator
                set(sites, "des_sede", Variant("Nuova"));
                set(sites, "cod_zona", Variant("Z3"));
                // Update() closes the row begun by AddNew, which leaves it pending in the
                // recordset until the save.
                sites->Update();
                break;
            // Only the name changes here, and the agent row must still hold Z1 after its values
            // are copied again.
            case Edit::ChangeOther: set(siteRow(array, 1), "des_sede", Variant("Rinominata")); break;
            case Edit::ChangeAgent: set(siteRow(array, 1), "cod_zona", Variant("Z7")); break;
            case Edit::Delete: siteRow(array, 1)->Delete(); break;
            case Edit::DeleteWithoutAgent: siteRow(array, 2)->Delete(); break;
            // The number goes from 1 to 8, so the agent row has to move with it: the expected text
            // is 8:Z1, with nothing left under 1.
            case Edit::ChangeKey: set(siteRow(array, 1), "cdn_sede", Variant(int32_t{8})); break;
        }
        // siteRow() left a filter on in most of the cases; the save gets the recordset with its
        // rows in view again.
        sites->setFilter(ado::adFilterNone);
        save(array, kFullSave, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
        std::string agents;
        // The range ends at 8 to reach the site renumbered by ChangeKey. stored() gives Null where
        // there is no agent row, and that number is left out of the text.
        for (int32_t n = 1; n <= 8; ++n) {
            const Variant zone = stored("CO_SEDI_AGE", "cod_zona", "000001", "D", n);
            if (zone.isNull()) continue;
            agents += (agents.empty() ? "" : " ") + std::to_string(n) + ":" + vb::textOf(zone);
        }
        EXPECT_EQ(agents, c.agents);
    }
}

// Edits the header and site 2 together, to show that only the site reaches the database, and then
// compares a save with the re-read to one without it.
TEST_P(SubjectSites, TheHeaderIsNeverWrittenAndARequeryGivesEverySiteAsStored) {
    Variant errori, warning;
    Variant array = readAll(errori);
    set(rs(array, 0), "des_ragsoc", Variant("Mai scritto"));
    set(siteRow(array, 2), "des_sede", Variant("Magazzino nord"));
    rs(array, 1)->setFilter(ado::adFilterNone);
    // With the 0x1000 bit the save returns recordsets read again from the database instead of
    // those passed in.
    Variant result = save(array, kWriteRequery, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
    // The edit of the header was dropped without an error entry.
    EXPECT_EQ(vb::textOf(scalar("SELECT des_ragsoc FROM CA_ANAGRAFICHE WHERE cod_anagra = '000001'")), "Rossi");
    EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 2)), "Magazzino nord");
    auto sites = rs(result, 1);
    ASSERT_TRUE(sites);
    // A different object proves the re-read; the caller's own recordset is still in array.
    EXPECT_NE(sites.get(), rs(array, 1).get());
    EXPECT_EQ(sites->RecordCount(), 2);  // both sites, not only the one written
    // The untouched site comes back with its joined description too, so the re-read runs the full
    // query and not just the written row.
    EXPECT_EQ(vb::textOf(value(siteRow(result, 1), "des_zona")), "Nord");

    // Without the re-read the caller's recordsets come back without filter.
    set(rs(array, 0), "des_ragsoc", Variant("Ancora"));
    // A filter is left on deliberately, to see that the save takes it off.
    rs(array, 1)->setFilter(Variant("cdn_sede = 1"));
    // 0x800 alone writes without reading again, so the result holds the very recordset that was
    // passed.
    result = save(array, 0x800, errori, warning);
    EXPECT_EQ(rs(result, 1).get(), rs(array, 1).get());
    // 0 is adFilterNone.
    EXPECT_EQ(rs(result, 1)->Filter().asLong(), 0);
}

// The stored sites are 1 and 2, the record adds one with Null, one with 6 and one with 0. The 6 is
// kept; Null and 0 both ask for a number and get 7 and 8, past the highest number in the table and
// in the record, so 3 is not handed out.
TEST_P(SubjectSites, NewSitesAreNumberedPastTheStoredOnesAndTheRecordsOwn) {
    Variant errori, warning;
    Variant array = readAll(errori);
    auto sites = rs(array, 1);
    for (const Variant& n : {Variant(Null{}), Variant(int32_t{6}), Variant(int32_t{0})}) {
        sites->AddNew();
        set(sites, "ind_sede", Variant("D"));
        set(sites, "cdn_sede", n);
        sites->Update();
    }
    save(array, kFullSave, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
    // Two stored sites plus three new ones.
    EXPECT_EQ(count("CA_SEDI", "cod_anagra_sede = '000001'"), 5);
    EXPECT_EQ(count("CA_SEDI", "cdn_sede IN (1, 2, 6, 7, 8)"), 5);
    // Site 2 is missing from this list: it was not pending, so the save gave it no agent row.
    EXPECT_EQ(count("CO_SEDI_AGE", "cdn_sede IN (1, 6, 7, 8)"), 4);
    // An action without the whole-record check (write, re-read, detail keys) numbers a new site all the same.
    Variant errori2, warning2;
    // Read again so that the next new site is added to the five now stored.
    array = readAll(errori2);
    sites = rs(array, 1);
    sites->AddNew();
    set(sites, "ind_sede", Variant("D"));
    set(sites, "cdn_sede", Variant(Null{}));
    sites->Update();
    // 6148 is kWriteRequery (0x1800, or 6144) plus 4.
    save(array, 6148, errori2, warning2);
    ASSERT_EQ(entryCount(errori2), 0) << entryText(errori2, 0);
    // The highest stored number was 8, so the new site becomes 9.
    EXPECT_EQ(count("CA_SEDI", "cod_anagra_sede = '000001' AND cdn_sede = 9"), 1);
    EXPECT_EQ(count("CO_SEDI_AGE", "cod_anagra_sede = '000001' AND cdn_sede = 9"), 1);
}

// Deletes a site that is linked to a prospect, which raises a warning during the write. The
// blocking run comes first because it leaves the site in place for the second run, which really
// deletes it.
TEST_P(SubjectSites, ABlockingWarningWhileTheSitesAreWrittenUndoesTheSave) {
    const std::string guid = "{00000000-0000-0000-0000-00000000AB02}";
    // Site and prospect share the GUID; without this link the delete would give no warning to
    // test.
    raw().execute("UPDATE CA_SEDI SET guid_prospect = ? WHERE cdn_sede = 1", std::vector<Variant>{Variant(guid)});
    raw().execute("INSERT INTO CA_PROSPECT (guid_prospect, des_ragsoc) VALUES (?, 'P')",
                  std::vector<Variant>{Variant(guid)});
    for (bool bloccanti : {true, false}) {
        SCOPED_TRACE(bloccanti ? "blocking" : "not blocking");
        Variant errori, warning;
        // A new bag for this run, with Par_GestCRM set to 1 before the read, so that the read and
        // the save work with the same parameters.
        bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        bag_.asObject<IclsParametriManager>()->Aggiungi("Par_GestCRM", Variant("1"), 0, "", 0);
        Variant array = readAll(errori);
        siteRow(array, 1)->Delete();
        rs(array, 1)->setFilter(ado::adFilterNone);
        Variant result = save(array, kFullSave, errori, warning, bloccanti);
        // The warning is there in both runs; only bloccanti decides whether it undoes the save.
        ASSERT_GE(entryCount(warning), 1);
        EXPECT_EQ(entryNumber(warning, 0), kLinkedProspect);
        // Blocking leaves 1 site and 1 agent row, 2 in sum; otherwise both are gone.
        EXPECT_EQ(count("CA_SEDI", "cdn_sede = 1") + count("CO_SEDI_AGE", "cdn_sede = 1"), bloccanti ? 2 : 0);
        if (bloccanti) {
            EXPECT_NE(rs(result, 1).get(), rs(array, 1).get());  // the copies
        }
    }
}

// A subject made as a user makes one: its import writes its history period,
// a save through its correlation its contact; with `sites`, two site
// documents give it two sites, each with its agent row.
void SubjectSites::importSubject(const std::string& code, bool sites) {
    grantAll();
    importDoc(kSubjects, "<Record operation=\"Insert\"><CA_ANAGRAFICHE><cod_anagra>" + code +
                             "</cod_anagra><des_ragsoc>Bassi</des_ragsoc><cod_naz>IT</cod_naz><flg_pers_fis>0"
                             "</flg_pers_fis><dat_iniz_validita>2020-03-15</dat_iniz_validita></CA_ANAGRAFICHE>"
                             "</Record>");
    // This is the subject's own correlation, not the one under test, because contacts are written
    // through it.
    Ref<ICorrelation> subject = typed(newCorrelation());
    Variant errori, warning, gestVal = Variant::nothing();
    Variant array = subject->Leggi(tx_, keys(code), info_, errori, warning, true, bag_, false);
    // In the subject's record, index 2 holds the contacts; in the record under test the same index
    // holds the agent rows.
    auto contacts = rs(array, 2);
    ASSERT_TRUE(contacts);
    // The GUID below is built from the six-digit code, so that subjects do not share a contact
    // key: 000005 ends in 0000050000C9, the twelve digits the last group needs.
    contacts->AddNew();
    set(contacts, "guid_contatto", Variant("{00000000-0000-0000-0000-" + code + "0000C9}"));
    set(contacts, "des_cogn", Variant("Zeta"));
    contacts->Update();
    subject->Salva(tx_, array, false, kFullSave, errori, warning, gestVal, info_, true, bag_);
    // A failed ASSERT ends only this helper; the comparison of held() in the delete test then
    // stops a run with an incomplete subject.
    ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
    if (!sites) return;
    for (const char* n : {"1", "2"}) {
        // Only the first document carries an agent element. Site 2 gets its agent row from the
        // import itself, which is why held() shows 2 agent rows.
        const std::string agent = std::string(n) == "1" ? "<CO_SEDI_AGE><cod_anagra_sede>" + code +
                                                              "</cod_anagra_sede><ind_sede>D</ind_sede><cdn_sede>1"
                                                              "</cdn_sede><cod_agente>000001</cod_agente><cod_zona>Z1"
                                                              "</cod_zona></CO_SEDI_AGE>"
                                                        : "";
        importDoc(kSite, "<Record operation=\"Insert\"><CA_SEDI><cod_anagra_sede>" + code +
                             "</cod_anagra_sede><ind_sede>D</ind_sede><cdn_sede>" + n + "</cdn_sede><des_sede>Sede " + n +
                             "</des_sede><cod_naz>IT</cod_naz></CA_SEDI>" + agent + "</Record>");
    }
}

void SubjectSites::importDoc(const char* progId, const std::string& doc) {
    // A new object for this document, so that no state passes from one import to the next.
    Variant obj(CreateObject(progId)), errori, warning;
    // The order is fixed by SaveFromXml. errori and warning go by reference to receive the
    // entries, so they have to outlive the call.
    std::vector<Variant> a{Variant::byRef(tx_), info_, Variant(doc), Variant::byRef(errori), Variant::byRef(warning),
                           Variant(false), Variant(true)};
    ASSERT_TRUE(call(obj, "SaveFromXml", a).asBool()) << entryText(errori, 0) << doc;
}

// The subject's rows of each table: subject, history, contacts, sites, agent rows.
std::string SubjectSites::held(const std::string& code) {
    // The subject's own tables use cod_anagra as the key, the site tables cod_anagra_sede.
    const std::string subject = "cod_anagra = '" + code + "'", site = "cod_anagra_sede = '" + code + "'";
    // One digit per table, readable as long as no count passes 9: 11122 is one subject, one
    // history row, one contact, two sites and two agent rows.
    return std::to_string(count("CA_ANAGRAFICHE", subject)) + std::to_string(count("CA_ANAGRAFICHE_STO", subject)) +
           std::to_string(count("CA_CONTATTI", subject)) + std::to_string(count("CA_SEDI", site)) +
           std::to_string(count("CO_SEDI_AGE", site));
}

// Builds a full subject for a case, links its site 1 to a prospect where asked, deletes the record
// and compares the five counts. A blocked delete must leave 11122 as it was, a completed one
// 00000.
TEST_P(SubjectSites, ADeleteRemovesTheAgentRowsTheSitesAndTheSubjectWithItsOwnRows) {
    struct Case {
        const char* what;
        const char* code;
        bool linked;
        bool bloccanti;
        const char* left;  // held() afterwards
    } cases[] = {{"every row of the three tables, the subject's history and contact with them", "000005", false, true,
                  "00000"},
                 {"the current site linked to a prospect, blocking", "000006", true, true, "11122"},
                 {"the current site linked to a prospect, not blocking", "000007", true, false, "00000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        importSubject(c.code, true);
        // Without this check, 00000 after the delete could also come from an import that wrote
        // nothing.
        ASSERT_EQ(held(c.code), "11122");
        if (c.linked) {
            // The CRM links the site to its prospect.
            const std::string guid = "{00000000-0000-0000-0000-" + std::string(c.code) + "00AB03}";
            raw().execute("INSERT INTO CA_PROSPECT (guid_prospect, des_ragsoc) VALUES (?, 'P')",
                          std::vector<Variant>{Variant(guid)});
            // Only site 1 is linked, which is also the site left in view by the filter below.
            raw().execute("UPDATE CA_SEDI SET guid_prospect = ? WHERE cod_anagra_sede = ? AND cdn_sede = 1",
                          std::vector<Variant>{Variant(guid), Variant(c.code)});
        }
        Variant errori, warning;
        Variant array = read(c.code, errori);
        rs(array, 1)->setFilter(Variant("cdn_sede = 1"));  // one site shown: both go
        corr_->Cancella(tx_, array, false, errori, warning, info_, c.bloccanti, bag_);
        // A blocked delete adds no error entry: the caller learns of it from the warning alone.
        EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(entryCount(warning), c.linked ? 1 : 0);
        EXPECT_EQ(held(c.code), c.left);
    }
    // The fixture's subject has two history rows, two contacts, two sites and one agent row, and
    // the deletes above must not touch them.
    EXPECT_EQ(held("000001"), "12221");  // another subject's rows stay
}

// Every road that deletes a subject, over a subject made by import: the
// subject's own delete (through ICorrelation, and from a delete document) removes a
// subject without sites; the delete of all its sites (late-bound, and through
// ICorrelation) removes a subject with sites. The subject's own delete leaves
// the sites alone, so the database refuses it for a subject that has some.
TEST_P(SubjectSites, ASubjectMadeByImportGoesOnEveryDeleteRoad) {
    // Subject and SubjectXml go through the subject's own correlation, SitesLateBound and Sites
    // through the one under test.
    enum class Road { Subject, SubjectXml, SitesLateBound, Sites };
    struct Case {
        const char* what;
        const char* code;
        Road road;
        bool sites;
        const char* left;  // held() afterwards
        // Left empty where the delete is expected to succeed; only the refused case sets it.
        const char* names = "";  // the table the refusal names
    } cases[] = {
        {"the subject's delete", "000021", Road::Subject, false, "00000"},
        {"the subject's delete document", "000022", Road::SubjectXml, false, "00000"},
        {"the public delete of all its sites", "000023", Road::SitesLateBound, true, "00000"},
        {"the delete of all its sites", "000024", Road::Sites, true, "00000"},
        {"the subject's delete of a subject with sites: refused, nothing deleted", "000025", Road::Subject, true,
         "11122", "CA_SEDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The subject's own delete is tried both without sites, where it succeeds, and with them,
        // where it is refused.
        importSubject(c.code, c.sites);
        Variant errori, warning;
        switch (c.road) {
            case Road::Subject: {
                Ref<ICorrelation> subject = typed(newCorrelation());
                // The delete works on a record, so the subject is read first and its recordsets
                // are passed on.
                Variant array = subject->Leggi(tx_, keys(c.code), info_, errori, warning, true, bag_, false);
                ASSERT_EQ(entryCount(errori), 0);
                subject->Cancella(tx_, array, false, errori, warning, info_, true, bag_);
                break;
            }
            case Road::SubjectXml: {
                // No record is read here: the root element of the document names the owner and
                // gives the key as an attribute.
                std::vector<Variant> a{Variant::byRef(tx_), info_,
                                       Variant("<Record owner=\"" + std::string(kSubjects) + "\" cod_anagra=\"" +
                                               c.code + "\"/>"),
                                       Variant::byRef(errori), Variant::byRef(warning), Variant(false), Variant(true)};
                EXPECT_TRUE(call(newCorrelation(), "DeleteFromXml", a).asBool());
                break;
            }
            case Road::SitesLateBound: {
                Variant array = read(c.code, errori);
                // The late-bound Cancella takes the three recordsets as separate arguments by
                // reference instead of one array. The vector is filled completely before
                // references to its elements are taken, because a later growth could move them.
                std::vector<Variant> recordsets{Variant(rs(array, 0)), Variant(rs(array, 1)), Variant(rs(array, 2))};
                std::vector<Variant> a{Variant::byRef(tx_)};
                for (Variant& r : recordsets) a.push_back(Variant::byRef(r));
                // The remaining arguments follow the recordsets in the same order as in the typed
                // call.
                a.insert(a.end(), {Variant(false), Variant::byRef(errori), Variant::byRef(warning), info_,
                                   Variant(true), Variant::byRef(bag_)});
                callByName(obj_, "Cancella", InvokeKind::Method, a);
                break;
            }
            case Road::Sites: {
                Variant array = read(c.code, errori);
                corr_->Cancella(tx_, array, false, errori, warning, info_, true, bag_);
                break;
            }
        }
        if (*c.names) {
            ASSERT_GE(entryCount(errori), 1);
            // The text of the refusal has to name the table whose rows still point to the subject.
            EXPECT_NE(entryText(errori, 0).find(c.names), std::string::npos) << entryText(errori, 0);
        } else {
            EXPECT_EQ(entryCount(errori), 0) << entryText(errori, 0);
        }
        // For the refused case this shows that the history and the contact are still there too,
        // not just the subject and its sites.
        EXPECT_EQ(held(c.code), c.left);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SubjectSites, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
