// The customer/supplier and its CRM prospect on both engines: a save made
// with the CRM module in use copies a customer's commercial codes and free
// fields into the linked CO_PROSPECT row (created with the CRM defaults when
// missing) and marks it, the site prospects following a customer's mark; a
// delete removes the mark of the record's kind; no link, no alignment; a
// failing site update is one error entry and the save writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/masterdata/customers/customer_fixture.h"

namespace orv::test {
namespace {

// The three sites differ in their starting mark, so sites() reads "0||1" until something changes
// them; site B's Null shows as the empty text in the middle.
constexpr const char* kSiteA = "{A0000000-0000-0000-0000-00000000000A}";  // customer mark '0'
constexpr const char* kSiteB = "{A0000000-0000-0000-0000-00000000000B}";  // customer mark Null
constexpr const char* kSiteC = "{A0000000-0000-0000-0000-00000000000C}";  // customer mark '1'

// The customer 000001 is linked through its subject to kProspect, which owns three sites. The
// set-up writes CO_PROSPECT rows for the sites but none for kProspect itself: a test that wants
// one calls prospectRow, and one that doesn't leaves the save to create it.
class CustomerProspect : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so without this
        // check the inserts below would run on a half-built database.
        if (HasFatalFailure()) return;
        addCustomer("000001");
        // The customer's second free field is Null while prospectRow writes 'prospect' there, so a
        // copied Null can be told from a column left alone.
        exec("UPDATE CO_CLIFOR SET cod_zona = 'Z1', des_campo_libero1 = 'cliente', des_campo_libero2 = NULL");
        exec("UPDATE CA_ANAGRAFICHE SET guid_prospect = ? WHERE cod_anagra = '000001'", {Variant(kProspect)});
        // guid_prospect_sede ties each site to its prospect; the mark of a site stands in its own
        // CO_PROSPECT row, written next.
        exec("INSERT INTO CA_PROSPECT (guid_prospect, guid_prospect_sede) VALUES (?, ?), (?, ?), (?, ?)",
             {Variant(kSiteA), Variant(kProspect), Variant(kSiteB), Variant(kProspect), Variant(kSiteC),
              Variant(kProspect)});
        exec("INSERT INTO CO_PROSPECT (guid_prospect, flg_cliente) VALUES (?, '0'), (?, NULL), (?, '1')",
             {Variant(kSiteA), Variant(kSiteB), Variant(kSiteC)});
    }
    // A null pointer stores a Null mark. The zone 'ZP' and the text 'prospect' differ from the
    // customer's values, so a copy into the row is visible.
    void prospectRow(const char* cliente, const char* fornitore) {
        exec("INSERT INTO CO_PROSPECT (guid_prospect, flg_cliente, flg_fornitore, cod_zona, des_campo_libero2) "
             "VALUES (?, ?, ?, 'ZP', 'prospect')",
             {Variant(kProspect), cliente ? Variant(cliente) : Variant(Null{}),
              fornitore ? Variant(fornitore) : Variant(Null{})});
    }
    // The bag is created on the first entry and kept for the later ones, so a test that needs a
    // clean one must first set bag_ to nothing.
    void bagEntry(const char* key, Variant value) {
        if (!bag_.holdsObject()) bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        std::array<Variant, 2> kv{Variant(key), std::move(value)};
        call(bag_, "ImpostaValore", kv);
    }
    // The column name goes into the statement as text, while the identifier is bound as a
    // parameter. A Null comes back as an empty string.
    std::string prospect(const char* column, const char* guid = kProspect) {
        return str(scalar(std::string("SELECT ") + column + " FROM CO_PROSPECT WHERE guid_prospect = ?",
                          {Variant(guid)}));
    }
    std::string sites() { return prospect("flg_cliente", kSiteA) + "|" + prospect("flg_cliente", kSiteB) + "|" +
                                 prospect("flg_cliente", kSiteC); }
    // The record read and saved again with every check, its zone changed.
    Variant resave(const std::string& kind = "C") {
        Variant errori, warning;
        Variant array = readCustomer("000001", errori, kind);
        EXPECT_EQ(entryCount(errori), 0);
        set(rs(array, 0), "cod_zona", Variant("Z2"));
        // The list is emptied after the read, so what the caller gets back holds the entries of
        // the save alone.
        errori = Variant();
        save(array, kSaveAll, errori, warning);
        return errori;
    }
    void deleteRecord(Variant& errori, const std::string& kind = "C") {
        // The record is read first because Cancella takes the recordsets and not a code. Read and
        // delete share the caller's list, so a count of its entries covers both steps.
        Variant array = readCustomer("000001", errori, kind);
        Variant warning;
        activated([&] { corr_->Cancella(tx_, array, false, errori, warning, info_, true, bag_); });
    }
};

TEST_P(CustomerProspect, ASaveWithTheCrmModuleInUseCopiesTheCustomerIntoItsProspect) {
    struct Case {
        const char* what;
        Variant gestCrm, aggiorna;  // Empty: no entry in the bag
        bool aligned;
    } cases[] = {
        {"no CRM entry in the bag", Variant(), Variant(), false},
        {"the CRM module in use", Variant("1"), Variant(), true},
        {"the CRM module in use, given as a number", Variant(int32_t{1}), Variant(), true},
        {"the CRM module in use, the prospect alignment turned off", Variant("1"), Variant(false), false},
        {"the CRM module not in use", Variant("0"), Variant(true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An aligned case changes the prospect's row and site A, so both are put back before each
        // round. Sites B and C need no reset: an aligned save is expected to leave them as they
        // are.
        exec("DELETE FROM CO_PROSPECT WHERE guid_prospect = ?", {Variant(kProspect)});
        exec("UPDATE CO_PROSPECT SET flg_cliente = '0' WHERE guid_prospect = ?", {Variant(kSiteA)});
        prospectRow("0", "0");
        bag_ = Variant::nothing();
        if (!c.gestCrm.isEmpty()) bagEntry("Par_GestCRM", c.gestCrm);
        if (!c.aggiorna.isEmpty()) bagEntry("Par_AggiornaCO_PROSPECT", c.aggiorna);
        // With neither CRM entry there would be no bag at all. This unrelated entry makes one, so
        // the first case tests a bag that lacks the CRM entry.
        if (!bag_.holdsObject()) bagEntry("Par_GestisceAnagrafica", Variant(false));
        Variant errori = resave();
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(str(scalar("SELECT cod_zona FROM CO_CLIFOR")), "Z2");
        if (c.aligned) {
            EXPECT_EQ(prospect("flg_cliente"), "1");
            // Saving a customer sets the customer mark and must leave the supplier mark at the '0'
            // that prospectRow wrote.
            EXPECT_EQ(prospect("flg_fornitore"), "0");
            EXPECT_EQ(prospect("cod_zona"), "Z2");
            EXPECT_EQ(prospect("des_campo_libero1"), "cliente");
            EXPECT_EQ(prospect("des_campo_libero2"), "") << "a Null of the customer is a Null of the prospect";
            // prospectRow does not write this column, so the 1000 comes from the customer's own
            // account number.
            EXPECT_EQ(prospect("sig_ccbanc1"), "1000");
            EXPECT_EQ(sites(), "1||1") << "only a site prospect marked '0' becomes a customer";
        } else {
            // Without alignment the row must still hold what prospectRow wrote, although the
            // customer itself was saved with zone Z2.
            EXPECT_EQ(prospect("flg_cliente"), "0");
            EXPECT_EQ(prospect("cod_zona"), "ZP");
            EXPECT_EQ(sites(), "0||1");
        }
    }
}

TEST_P(CustomerProspect, TheKindOfTheRecordDecidesTheMarkAndTheCopy) {
    // A supplier: its mark only; no copy and no site update. A prospect
    // without a CO_PROSPECT row gets one with the CRM defaults.
    exec("UPDATE CO_CLIFOR SET ind_clifor = 'F'");
    // The kind is part of the key by which the detail rows are found, so it has to change in the
    // detail tables together with the master row.
    for (const char* t : {"CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER", "CO_CLIFOR_PROG", "CO_DICH_INT",
                          "CO_CLIFOR_BANCHE"})
        exec(std::string("UPDATE ") + t + " SET ind_clifor = 'F'");
    bagEntry("Par_GestCRM", Variant("1"));
    Variant errori = resave("F");
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    // No prospectRow call came before, so this one row was created by the save.
    EXPECT_EQ(count("CO_PROSPECT", "guid_prospect = '" + std::string(kProspect) + "'"), 1);
    EXPECT_EQ(prospect("flg_fornitore"), "1");
    // The supplier was saved with zone Z2; an empty zone here shows that nothing was copied into
    // the created row.
    EXPECT_EQ(prospect("cod_zona"), "");
    EXPECT_EQ(sites(), "0||1");

    // Deleting the supplier takes its mark away, again without a site update.
    errori = Variant();
    deleteRecord(errori, "F");
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CO_CLIFOR"), 0);
    EXPECT_EQ(prospect("flg_fornitore"), "0");
    EXPECT_EQ(sites(), "0||1");
}

TEST_P(CustomerProspect, ADeletedCustomerLeavesItsProspectAndItsSitesUnmarked) {
    // Both marks start at '1', so the test can see that deleting a customer clears one and keeps
    // the other. No CRM entry is put in the bag here, and the mark must go all the same.
    prospectRow("1", "1");
    exec("UPDATE CO_PROSPECT SET flg_cliente = '1' WHERE guid_prospect = ?", {Variant(kSiteA)});
    Variant errori;
    deleteRecord(errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CO_CLIFOR"), 0);
    EXPECT_EQ(prospect("flg_cliente"), "0");
    EXPECT_EQ(prospect("flg_fornitore"), "1");
    EXPECT_EQ(prospect("cod_zona"), "ZP") << "the delete copies nothing";
    // Sites A and C both go from '1' to '0', while site B keeps its Null and is not turned into
    // '0'.
    EXPECT_EQ(sites(), "0||0");
}

TEST_P(CustomerProspect, NoLinkNoAlignment) {
    exec("UPDATE CA_ANAGRAFICHE SET guid_prospect = NULL");
    // The CRM module is in use, so the missing link is the one thing that can stop the alignment.
    bagEntry("Par_GestCRM", Variant("1"));
    Variant errori = resave();
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    errori = Variant();
    deleteRecord(errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    // The three rows are those of the sites: the save created none for the unlinked prospect.
    EXPECT_EQ(count("CO_PROSPECT"), 3);
    EXPECT_EQ(sites(), "0||1");
}

TEST_P(CustomerProspect, AFailingSiteUpdateIsOneEntryAndTheRecordStaysAsItWas) {
    prospectRow("0", "0");
    // Without this table the sites of the prospect cannot be found, while CO_PROSPECT is still
    // there. The save therefore gets as far as writing the prospect's row before it fails, which
    // makes the rollback visible.
    exec("DROP TABLE CA_PROSPECT");
    bagEntry("Par_GestCRM", Variant("1"));
    Variant errori = resave();
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(vb::CLng(entryValue(errori, 4, 0)), -1);
    EXPECT_EQ(str(scalar("SELECT cod_zona FROM CO_CLIFOR")), "Z1") << "the save's own transaction is rolled back";
    EXPECT_EQ(prospect("flg_cliente"), "0") << "with the prospect row it had written";

    errori = Variant();
    // The delete meets the same missing table. The read before it shares the list, so the single
    // entry also shows that the read added none.
    deleteRecord(errori);
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_EQ(count("CO_CLIFOR"), 1);
    // The last vote counts: a failed delete must end by asking for the transaction to be aborted.
    EXPECT_EQ(customerVotes().back(), "SetAbort");
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerProspect, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
