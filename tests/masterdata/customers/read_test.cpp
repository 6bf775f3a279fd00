// The customer/supplier correlation's frame, read and new record on both
// engines, through the library loaded by ProgID: the rights merged over the
// ten function codes, the extended texts, the metadata, a customer read whole
// (the main bank hidden, the foreign account number shown whole, the subject
// in the bag), a code without a row, the new record, the detail keys and the
// foreign account split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/masterdata/customers/customer_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {


// Adds nothing to the fixture; a type of its own gives these parameterized tests the suite name
// that the instantiation at the end needs.
class CustomerRead : public CustomerTest {};

TEST_P(CustomerRead, RightsComeFromAnyOfTheTenFunctionCodes) {
    // The two numbers are those expected in the first entry of each list, 0 standing for an empty
    // list. A missing read or insert right has its own number as long as some other right is held;
    // with no right at all both calls answer kNoRight.
    struct Case {
        const char* what;
        const char* code;
        const char* rights;
        int32_t readError;
        int32_t newError;
    } cases[] = {
        {"all rights on the first code", "COGSCLIE", "LMIC", 0, 0},
        {"read right on the last code only", "Z_VW_CLIFOR_INTRA", "L", 0, kNoInsert},
        {"insert right only", "COGSFORN", "I", kNoRead, 0},
        {"no right on any code", "", "", kNoRight, kNoRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away what the previous case granted, leaving the rights on CAGSANAG in place.
        exec("DELETE FROM SY_ABILITAZIONI WHERE cod_funzione <> 'CAGSANAG'");
        if (*c.code) grant(c.code, c.rights);
        // A new object for each case, so that nothing kept from the rights of the previous one can
        // affect the result.
        Variant obj(CreateObject(kCustomers));
        Ref<ICorrelation> corr = typed(obj);
        Variant errori, warning, bag = Variant::nothing();
        // No customer is added in this test. A code without a row is read without an error, so an
        // entry here can come from the rights alone.
        Variant r = corr->Leggi(tx_, clifor("000001"), info_, errori, warning, true, bag, false);
        EXPECT_EQ(entryCount(errori) ? vb::CLng(entryValue(errori, 0, 0)) : 0, c.readError);
        errori = Variant();
        bag = Variant::nothing();
        corr->Nuovo(tx_, info_, errori, warning, true, bag, true);
        EXPECT_EQ(entryCount(errori) ? vb::CLng(entryValue(errori, 0, 0)) : 0, c.newError);
        // The opening level must be back at 0 after the refused calls as well as after the
        // successful ones.
        EXPECT_EQ(vb::CLng(getProperty(tx_, "LivelloApertura")), 0) << "every connection is closed";
    }
}

TEST_P(CustomerRead, MetadataAnswersByTable) {
    Variant none = Variant::nothing();
    // The get property answers the base text, never the extended one.
    EXPECT_EQ(vb::CStr(getProperty(obj_, "SQL_where_CO_CLIFOR_ESER")),
              " WHERE CO_CLIFOR_ESER.ind_clifor= ? AND CO_CLIFOR_ESER.cod_clifor= ? ");
    // The position is found whatever the case of the name, and it is the index of the table's
    // recordset in the record's array.
    EXPECT_EQ(corr_->PosizioneTabella("co_clifor_banche", tx_, info_, none), 6);
    EXPECT_EQ(corr_->PosizioneTabella("CO_CLIFOR", tx_, info_, none), 0);
    // An unknown table also answers 0, the position of CO_CLIFOR, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(corr_->PosizioneTabella("nessuna", tx_, info_, none), 0);
    auto size = [](const Variant& v) { return v.deref().asArray().size(); };
    // Unlike the position, the field list depends on the case of the name: the lower-case one
    // gives an empty array.
    EXPECT_EQ(size(corr_->ElencoCampi(tx_, "co_clifor", info_, none)), 0);
    EXPECT_GT(size(corr_->ElencoCampi(tx_, "CO_CLIFOR", info_, none)), 100);
    Variant saldi = corr_->CampiChiave(tx_, "CO_CLIFOR_SALDI_V", info_, none);
    ASSERT_EQ(size(saldi), 7);
    EXPECT_EQ(vb::CStr(saldi.deref().asArray().at(6)), "cod_valuta");
    EXPECT_EQ(size(corr_->CampiChiave(tx_, "CO_CLIFOR_BANCHE", info_, none)), 1);
    // An unknown table has an empty key list and raises no error.
    EXPECT_EQ(size(corr_->CampiChiave(tx_, "XX", info_, none)), 0);
    EXPECT_EQ(vb::CStr(getProperty(obj_, "NomeClasseValidazioneCr")), "ORVVAAnag.clsVcCliFor");
    EXPECT_EQ(vb::CLng(getProperty(tx_, "LivelloApertura")), 0);
}

TEST_P(CustomerRead, ACustomerIsReadWhole) {
    addCustomer("000001");
    // With the foreign flag at '1' the read joins the two parts, "AB12" and "345", into the
    // "AB12345" expected below.
    exec("UPDATE CO_CLIFOR SET flg_cc_estero = '1', sig_iban1 = 'AB12', sig_bban1 = '345'");
    manageSubject();
    Variant errori;
    Variant r = readCustomer("000001", errori);
    ASSERT_EQ(entryCount(errori), 0);
    // The seven recordsets stand in table order, from CO_CLIFOR at 0 to CO_CLIFOR_BANCHE at 6.
    for (int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rs(r, i));
        EXPECT_EQ(rs(r, i)->RecordCount(), 1);  // the bank rows show the one that is not the main bank
    }
    Ref<ado::Recordset> master = rs(r, 0);
    EXPECT_EQ(str(get(master, "cod_conto_estero")), "AB12345");
    EXPECT_EQ(str(get(master, "des_ragsoc")), "Rossi");  // the subject's name through the lookup
    EXPECT_EQ(str(get(rs(r, 6), "flg_banca_princ")), "0");
    EXPECT_EQ(str(get(rs(r, 1), "des_piacont")), "Clienti Italia");
    // The read itself puts this entry in the bag. It is the flag by which a later save is asked to
    // rebuild the balances, so it has to start as False.
    EXPECT_EQ(str(bagValue("riscostrusci_saldo")), "False");
    Variant subject = bagValue("Par_RS_CA_ANAGRAFICHE");
    ASSERT_TRUE(subject.holdsObject());
    EXPECT_EQ(str(subject.asObject<ado::Recordset>()->Fields(Variant("cod_anagra")).Value()), "000001");
    for (const std::string& v : customerVotes()) EXPECT_EQ(v, "SetComplete");
}

TEST_P(CustomerRead, ACodeWithoutARowGivesTheDefaultTotalsRow) {
    // The forced kind of subject has no row to go on: the read still succeeds.
    bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    std::array<Variant, 2> kv{Variant("Par_ind_tipo_sogg_3000"), Variant("2")};
    call(bag_, "ImpostaValore", kv);
    Variant errori;
    Variant r = readCustomer("999999", errori);
    EXPECT_EQ(entryCount(errori), 0);
    // Every table but the totals at position 4 comes back as an open recordset without rows.
    for (int32_t i : {0, 1, 2, 3, 5, 6}) EXPECT_EQ(rs(r, i)->RecordCount(), 0) << i;
    ASSERT_EQ(rs(r, 4)->RecordCount(), 1);
    // 1 is ADO's adRecNew: the row exists in memory and would be inserted by a save.
    EXPECT_EQ(rs(r, 4)->Status(), 1);  // new, its key left to the save
    EXPECT_EQ(str(bagValue("riscostrusci_saldo")), "False");

    // With a row the forced kind becomes a change of the record.
    addCustomer("000002");
    // The bag is still the one with the forced kind "2", which is now laid over the value read
    // from the row.
    r = readCustomer("000002", errori);
    EXPECT_EQ(str(get(rs(r, 0), "ind_tipo_sogg_3000")), "2");
    // 2 is ADO's adRecModified: the forced kind is a pending change, to be written by a later
    // save.
    EXPECT_EQ(rs(r, 0)->Status(), 2);
}

TEST_P(CustomerRead, TheNewRecordHasTheMasterAndTotalsRowsAndOptionallyASubject) {
    manageSubject();
    Variant errori, warning;
    Variant r;
    activated([&] { r = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, true); });
    ASSERT_EQ(entryCount(errori), 0);
    // One row at position 0 for the master and one at 4 for the totals; the other five recordsets
    // start empty.
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(rs(r, i)->RecordCount(), i == 0 || i == 4 ? 1 : 0) << i;
    // Neither Empty nor 0, which is ADO's adFilterNone, hides any rows, so bank rows added to a
    // new record stay visible.
    EXPECT_TRUE(rs(r, 6)->Filter().isEmpty() || vb::CLng(rs(r, 6)->Filter()) == 0);
    Variant subject = bagValue("Par_RS_CA_ANAGRAFICHE");
    ASSERT_TRUE(subject.holdsObject());
    EXPECT_EQ(subject.asObject<ado::Recordset>()->RecordCount(), 1);
    for (const std::string& v : customerVotes()) EXPECT_EQ(v, "SetComplete");
}

// A validate-only save hands back the caller's own recordsets as the checks
// saw them: detail keys filled and foreign account numbers split.
TEST_P(CustomerRead, DetailKeysAndTheForeignAccountSplitBeforeTheChecks) {
    Variant errori, warning;
    Variant r = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, true);
    set(rs(r, 0), "ind_clifor", Variant("C"));
    set(rs(r, 0), "cod_clifor", Variant("000007"));
    Ref<ado::Recordset> accounts = rs(r, 1);
    // The first account row gets neither kind nor code, so both must come from the master: "C" and
    // "000007".
    accounts->AddNew();
    set(accounts, "cod_piacont", Variant("C01"));
    // The second row brings its own code and lacks the kind. Only the gap is filled, giving
    // "C000099".
    accounts->AddNew();
    set(accounts, "cod_clifor", Variant("000099"));
    set(accounts, "cod_piacont", Variant("C02"));
    set(rs(r, 4), "ind_clifor", Variant("F"));
    set(rs(r, 4), "cod_clifor", Variant("123456"));
    save(r, kCheckOnly, errori, warning);
    // The save worked on this same recordset, so the cursor has to be set back to the first row
    // before reading.
    accounts->MoveFirst();
    EXPECT_EQ(str(get(accounts, "ind_clifor")) + str(get(accounts, "cod_clifor")), "C000007");
    accounts->MoveNext();
    EXPECT_EQ(str(get(accounts, "ind_clifor")) + str(get(accounts, "cod_clifor")), "C000099");
    // The totals row is treated differently from the account rows: its "F" and "123456" are
    // overwritten with the master's key, not kept.
    EXPECT_EQ(str(get(rs(r, 4), "ind_clifor")) + str(get(rs(r, 4), "cod_clifor")), "C000007");
    for (const std::string& v : customerVotes()) EXPECT_NE(v, "SetAbort");

    // CO_CLIFOR holds the IBAN part in 34 characters and the BBAN part in 26.
    const std::string i34(34, 'I');
    // The first 34 characters go to the IBAN part and the rest to the BBAN part, so 36 characters
    // split into 34 and "BB". 61 exceed the 60 that both can hold: the number is refused and the
    // old parts stay. "old1old2" equals the parts joined and is left alone, although a split by
    // length would put all eight characters in the IBAN part.
    struct Case {
        const char* what;
        Variant whole;
        Variant iban, bban;  // after the split
        bool refused = false;
    } cases[] = {
        {"fills the IBAN part and more", Variant(i34 + "BB"), Variant(i34), Variant("BB")},
        {"exactly the IBAN part", Variant(i34), Variant(i34), Variant("")},
        {"shorter than the IBAN part: whole in it", Variant("DE89370400440532013000"), Variant("DE89370400440532013000"),
         Variant("")},
        {"what the parts already say", Variant("old1old2"), Variant("old1"), Variant("old2")},
        {"longer than both parts", Variant(std::string(61, 'X')), Variant("old1"), Variant("old2"), true},
        {"empty", Variant(""), Variant(Null{}), Variant(Null{})},
        {"Null", Variant(Null{}), Variant(Null{}), Variant(Null{})},
    };
    // One master row serves all the cases. Each round writes both parts back to "old1" and "old2"
    // first, so a result left by the previous case cannot pass for the new one.
    Ref<ado::Recordset> m = rs(r, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(m, "flg_cc_estero", Variant("1"));
        set(m, "sig_iban1", Variant("old1"));
        set(m, "sig_bban1", Variant("old2"));
        set(m, "cod_conto_estero", c.whole);
        Variant list;
        save(r, kCheckOnly, list, warning);
        // str gives an empty text for a Null, so this comparison does not tell a Null part from an
        // empty one.
        EXPECT_EQ(str(get(m, "sig_iban1")), str(c.iban));
        EXPECT_EQ(str(get(m, "sig_bban1")), str(c.bban));
        // Other checks may add entries of their own, so only those naming the account field in row
        // 3 are counted; a refused number must give exactly one.
        int found = 0;
        for (int32_t i = 0; i < entryCount(list); ++i)
            if (vb::CStr(entryValue(list, 3, i)) == "cod_conto_estero") ++found;
        EXPECT_EQ(found, c.refused ? 1 : 0);
    }
}

TEST_P(CustomerRead, TheForeignAccountNumberIsShownWhole) {
    addCustomer("000001");
    // A Null part counts as empty text: Null and "345" show "345", and two Nulls show nothing.
    // With the flag at "0" the number stays empty even though both parts are filled.
    struct Case {
        Variant iban, bban, flag;
        const char* shown;
    } cases[] = {
        {Variant("AB12"), Variant("345"), Variant("1"), "AB12345"},
        {Variant(Null{}), Variant("345"), Variant("1"), "345"},
        {Variant(Null{}), Variant(Null{}), Variant("1"), ""},
        {Variant("AB12"), Variant("345"), Variant("0"), ""},
    };
    for (const Case& c : cases) {
        // No WHERE is needed: the test has added a single customer.
        exec("UPDATE CO_CLIFOR SET sig_iban1 = ?, sig_bban1 = ?, flg_cc_estero = ?",
                      std::vector<Variant>{c.iban, c.bban, c.flag});
        Variant errori;
        Variant r = readCustomer("000001", errori);
        EXPECT_EQ(str(get(rs(r, 0), "cod_conto_estero")), c.shown);
    }
}

// Each test above runs once per engine, so an expected value has to hold on both.
INSTANTIATE_TEST_SUITE_P(Engines, CustomerRead, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
