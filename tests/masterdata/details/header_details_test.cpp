// The two correlations of a customer/supplier header and its detail rows on
// both engines, through the library loaded by ProgID: the point-of-sale codes
// (the header written only when it has pending changes) and the e-mail
// addresses (the header never written, its changes left pending, the rows
// re-read in the order of their sites and groups); the rows' key columns
// taken from the header; pending rows under an empty header refused; the
// delete taking the detail rows and never the customer/supplier; a failed
// typed delete handing back records not marked deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/details/detail_fixture.h"

namespace orv::test {
namespace {

// What the two classes differ in: their ProgID, detail table and a new detail row's columns.
struct HeaderClass {
    const char* progId;
    const char* detail;
    std::vector<std::pair<const char*, Variant>> (*row)(int n);
};

std::vector<std::pair<const char*, Variant>> pointOfSale(int n) {
    return {{"cod_punto_vendita", Variant("PV" + std::to_string(n))}, {"cod_clifor_temp", Variant("T")}};
}
std::vector<std::pair<const char*, Variant>> mail(int n) {
    return {{"prg_riga", Variant(int32_t{n})}, {"ind_sede", Variant("D")}, {"cdn_sede", Variant(int32_t{n})},
            {"des_email_a", Variant("a" + std::to_string(n) + "@example.com")}};
}

const HeaderClass kPointOfSaleClass{kPointsOfSale, "DT_CLIFOR_CORR", pointOfSale};
const HeaderClass kMailClass{kMails, "CO_CLIFOR_EMAIL", mail};

class HeaderDetails : public DetailTest {
protected:
    void SetUp() override {
        DetailTest::SetUp();
        if (HasFatalFailure()) return;
        exec("INSERT INTO DT_PUNTO_VENDITA (cod_punto_vendita, des_punto_vendita) VALUES ('PV1', 'Centro')");
        addCustomer("000001");
        exec("UPDATE CO_CLIFOR SET cod_utente_mod = 'before' WHERE cod_clifor = '000001'");
    }
    int64_t detailRows(const HeaderClass& c, const std::string& code = "000001") {
        return count(c.detail, "cod_clifor = '" + code + "'");
    }
    // The customer's record with `rows` new detail rows whose key columns are left empty.
    Variant withNewRows(const HeaderClass& c, int rows) {
        use(c.progId);
        Variant errori;
        Variant array = readRecord({Variant("C"), Variant("000001")}, errori);
        EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        for (int n = 1; n <= rows; ++n) addRow(rs(array, 1), c.row(n));
        return array;
    }
};

TEST_P(HeaderDetails, TheReadJoinsTheSubjectAndTheLookupsOuter) {
    addCustomer("000002");
    exec("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra = '000002'");
    exec("INSERT INTO DT_CLIFOR_CORR (ind_clifor, cod_clifor, cod_punto_vendita, prg_net) VALUES "
         "('C', '000002', 'PV1', 1), ('C', '000002', 'PV9', 1)");
    use(kPointsOfSale);
    Variant errori;
    Variant array = readRecord({Variant("C"), Variant("000001")}, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(str(get(rs(array, 0), "des_ragsoc")), "Rossi");
    EXPECT_EQ(rs(array, 1)->RecordCount(), 0);
    array = readRecord({Variant("C"), Variant("000002")}, errori);
    ASSERT_EQ(rs(array, 0)->RecordCount(), 1) << "a header without its subject is still read";
    EXPECT_TRUE(get(rs(array, 0), "des_ragsoc").isNull());
    Ref<ado::Recordset> codes = rs(array, 1);
    ASSERT_EQ(codes->RecordCount(), 2);
    std::vector<std::string> seen;
    for (codes->MoveFirst(); !codes->Eof(); codes->MoveNext())
        seen.push_back(str(get(codes, "cod_punto_vendita")) + ":" + str(get(codes, "des_punto_vendita")));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"PV1:Centro", "PV9:"}));
}

// New rows take the header's key when theirs is empty; a key already there stays.
TEST_P(HeaderDetails, NewRowsTakeTheHeadersKeyAndKeepTheirOwn) {
    addCustomer("000002");
    for (const HeaderClass* c : {&kPointOfSaleClass, &kMailClass}) {
        SCOPED_TRACE(c->progId);
        Variant array = withNewRows(*c, 2);
        Ref<ado::Recordset> rows = rs(array, 1);
        rows->MoveLast();
        set(rows, "cod_clifor", Variant("000002"));
        Variant errori, warning;
        save(array, kSaveAll, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(detailRows(*c), 1);
        EXPECT_EQ(detailRows(*c, "000002"), 1);
        EXPECT_EQ(count(c->detail, "ind_clifor = 'C'"), 2);
    }
}

TEST_P(HeaderDetails, ThePointOfSaleHeaderIsWrittenOnlyWithPendingChanges) {
    Variant array = withNewRows(kPointOfSaleClass, 1);
    Variant errori, warning;
    save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(detailRows(kPointOfSaleClass), 1);
    EXPECT_EQ(column("SELECT cod_utente_mod FROM CO_CLIFOR WHERE cod_clifor = '000001'"), "before");

    array = withNewRows(kPointOfSaleClass, 0);
    set(rs(array, 0), "des_campo_libero1", Variant("changed"));
    Variant saved = save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(column("SELECT cod_utente_mod FROM CO_CLIFOR WHERE cod_clifor = '000001'"), kUser);
    EXPECT_EQ(column("SELECT des_campo_libero1 FROM CO_CLIFOR WHERE cod_clifor = '000001'"), "changed");
    EXPECT_EQ(rs(saved, 1)->RecordCount(), 1) << "the re-read gives every code row of the customer";
}

// The e-mail header is never written: its changes come back pending.
TEST_P(HeaderDetails, TheMailHeaderComesBackPendingWithItsChanges) {
    Variant array = withNewRows(kMailClass, 1);
    set(rs(array, 0), "des_campo_libero1", Variant("changed"));
    Variant errori, warning;
    Variant saved = save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(detailRows(kMailClass), 1);
    EXPECT_EQ(column("SELECT cod_utente_mod FROM CO_CLIFOR WHERE cod_clifor = '000001'"), "before");
    EXPECT_EQ(column("SELECT des_campo_libero1 FROM CO_CLIFOR WHERE cod_clifor = '000001'"), "");
    Ref<ado::Recordset> header = rs(saved, 0);
    ASSERT_EQ(header->RecordCount(), 1);
    EXPECT_EQ(header->Status(), 2);
    EXPECT_EQ(str(get(header, "des_campo_libero1")), "changed");
}

TEST_P(HeaderDetails, TheMailReReadGivesEveryRowInSiteAndGroupOrder) {
    exec("INSERT INTO CA_GRUPPO_EMAIL (cod_gruppo_email, des_gruppo_email) VALUES ('G1', 'Fatture')");
    exec("INSERT INTO CO_CLIFOR_EMAIL (ind_clifor, cod_clifor, prg_riga, ind_sede, cdn_sede, cod_gruppo_email, "
         "prg_net) VALUES ('C', '000001', 10, 'A', 1, 'G1', 1), ('C', '000001', 11, 'D', 2, NULL, 1)");
    Variant array = withNewRows(kMailClass, 0);
    addRow(rs(array, 1), {{"prg_riga", Variant(int32_t{12})}, {"ind_sede", Variant("D")}, {"cdn_sede", Variant(int32_t{1})},
                          {"cod_gruppo_email", Variant("G1")}});
    Variant errori, warning;
    Variant saved = save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    Ref<ado::Recordset> rows = rs(saved, 1);
    std::vector<std::string> order;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        order.push_back(str(get(rows, "prg_riga")) + ":" + str(get(rows, "des_gruppo_email")));
    EXPECT_EQ(order, (std::vector<std::string>{"12:Fatture", "11:", "10:Fatture"}));
}

// Detail rows pending under a header that holds no row are refused, not dropped.
TEST_P(HeaderDetails, PendingRowsUnderAnEmptyHeaderRefuseTheSave) {
    for (const HeaderClass* c : {&kPointOfSaleClass, &kMailClass}) {
        SCOPED_TRACE(c->progId);
        use(c->progId);
        Variant errori, warning;
        Variant array = readRecord({Variant("C"), Variant("NONE")}, errori);
        ASSERT_EQ(rs(array, 0)->RecordCount(), 0);
        std::vector<std::pair<const char*, Variant>> values = c->row(1);
        values.push_back({"ind_clifor", Variant("C")});
        values.push_back({"cod_clifor", Variant("000001")});
        addRow(rs(array, 1), values);
        save(array, kSaveAll, errori, warning);
        ASSERT_EQ(entryCount(errori), 1);
        EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kEmptyHeader);
        EXPECT_EQ(detailRows(*c), 0);
        EXPECT_EQ(ownVotes().back(), "SetAbort");
    }
}

// The delete removes the detail rows; the customer/supplier record stays.
TEST_P(HeaderDetails, TheDeleteTakesTheDetailRowsAndKeepsTheCustomer) {
    for (const HeaderClass* c : {&kPointOfSaleClass, &kMailClass}) {
        SCOPED_TRACE(c->progId);
        Variant array = withNewRows(*c, 2);
        Variant errori, warning;
        save(array, kSaveAll, errori, warning);
        ASSERT_EQ(detailRows(*c), 2);
        array = readRecord({Variant("C"), Variant("000001")}, errori);
        remove(array, errori);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(detailRows(*c), 0);
        EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = '000001'"), 1);
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "cod_clifor = '000001'"), 2);
        EXPECT_EQ(ownVotes().back(), "SetComplete");
    }
}

// A delete that fails hands the caller's arguments copies whose rows are not
// marked deleted, so a later save of them deletes nothing.
TEST_P(HeaderDetails, AFailedTypedDeleteHandsBackTheRecordUndeleted) {
    Variant array = withNewRows(kPointOfSaleClass, 1);
    Variant errori, warning;
    save(array, kSaveAll, errori, warning);
    array = readRecord({Variant("C"), Variant("000001")}, errori);
    Variant m(rs(array, 0)), d(rs(array, 1));
    CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
        ->AggiungiErrore(errori, 1, "prima", "test", "", Variant(true), Variant(int32_t{0}));
    std::vector<Variant> args{Variant::byRef(tx_),   Variant::byRef(m), Variant::byRef(d),
                              Variant(false),        Variant::byRef(errori), Variant::byRef(warning),
                              info_,                 Variant(true),     Variant::byRef(bag_)};
    callPublic("Cancella", args);
    EXPECT_EQ(detailRows(kPointOfSaleClass), 1);
    EXPECT_EQ(ownVotes().back(), "SetAbort");
    for (Variant* back : {&m, &d}) {
        ASSERT_TRUE(back->holdsObject());
        Ref<ado::Recordset> r = back->asObject<ado::Recordset>();
        r->setFilter(ado::adFilterNone);
        for (r->MoveFirst(); !r->Eof(); r->MoveNext()) EXPECT_NE(r->Status(), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HeaderDetails, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
