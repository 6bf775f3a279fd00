// The bank-account correlation on both engines, through the library loaded by
// ProgID: the foreign account number split by the widths of its two columns
// (stored whole when it fits the first, refused when it fits neither) and
// composed on the read; the main bank's copy on the customer/supplier (set,
// cleared only while it still shows the account, rewritten only in its audit
// columns otherwise; one main account per customer/supplier), in the save's
// and the delete's transaction; an all-zero GUID replaced before the re-read;
// EsisteBancaPrincipale; a failing statement anywhere in a save.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/details/detail_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

const std::string kMain = "{B0000000-0000-0000-0000-000001000001}";   // the customer's main account
const std::string kOther = "{B0000000-0000-0000-0000-000001000002}";  // its other account
const std::string kZero = "{00000000-0000-0000-0000-000000000000}";

// Tests that change the stored rows in a loop call freshCustomer again for each case, so that one
// case's result can't serve as the next one's starting point.
class Banks : public DetailTest {
protected:
    void SetUp() override {
        DetailTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the rows would be built on a fixture that isn't ready.
        if (HasFatalFailure()) return;
        freshCustomer();
    }
    // Customer 000001 alone, its main bank 03069/01/1000 on the record and on account kMain.
    void freshCustomer() {
        // The rows of the previous case have to go first, because the same customer code is
        // inserted again.
        clearRecords();
        addCustomer("000001");
        // The marker shows later whether the customer row was written: a save that reaches it
        // leaves kUser in the column, while a rolled-back save or the delete of the other account
        // leaves 'before'.
        exec("UPDATE CO_CLIFOR SET cod_utente_mod = 'before' WHERE cod_clifor = '000001'");
        use(kBanks);
    }
    // Reads one account by its key through the library. A key without a row is expected to give an
    // empty recordset and no error entry, which the EsisteBancaPrincipale test relies on.
    Variant account(const std::string& guid) {
        Variant errori;
        Variant array = readRecord({Variant(guid)}, errori);
        // The streamed message is evaluated only when the check fails, so entry 0 is not asked of
        // an empty list.
        EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        return array;
    }
    // A new account of customer 000001 with the all-zero key.
    Variant newAccount(const std::string& banca, const std::string& flag) {
        // Nothing is stored until the caller passes the array to save. The agency and account
        // number, 03 and 3000, differ from the main bank's 01 and 1000, so the two can't be
        // confused.
        Variant errori;
        Variant array = newRecord(errori);
        EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        // The recordset is the one held by the array, so the values set through r are in the array
        // that is returned.
        Ref<ado::Recordset> r = rs(array, 0);
        set(r, "guid_banche", Variant(kZero));
        set(r, "ind_clifor", Variant("C"));
        set(r, "cod_clifor", Variant("000001"));
        set(r, "cod_banca", Variant(banca));
        set(r, "cod_agenzia", Variant("03"));
        set(r, "sig_ccbanc", Variant("3000"));
        set(r, "flg_banca_princ", Variant(flag));
        set(r, "flg_cc_estero", Variant("0"));
        set(r, "flg_default", Variant("0"));
        return array;
    }
    // Reads the copy on the customer row, not the account itself, so it shows whether a write to
    // an account also reached the customer.
    std::string mainBank() { return column("SELECT cod_banca1 FROM CO_CLIFOR WHERE cod_clifor = '000001'"); }
    std::string auditUser() { return column("SELECT cod_utente_mod FROM CO_CLIFOR WHERE cod_clifor = '000001'"); }
    // Goes to the database rather than to a returned row, because a save of one account can change
    // the flag of another that was not passed to it.
    std::string flagOf(const std::string& guid) {
        return column("SELECT flg_banca_princ FROM CO_CLIFOR_BANCHE WHERE guid_banche = ?", {Variant(guid)});
    }
};

TEST_P(Banks, AForeignNumberIsSplitByTheWidthsOfItsTwoColumns) {
    struct Case {
        size_t length;
        bool stored;  // false: refused with an entry, the columns kept
        // The number of characters expected in each column. For the refused length they stay 0 and
        // are not compared.
        size_t iban, bban;
    };
    // sig_iban holds 34 characters, sig_bban 26.
    const Case cases[] = {{0, true, 0, 0}, {10, true, 10, 0}, {34, true, 34, 0}, {35, true, 34, 1},
                          {60, true, 34, 26}, {61, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        freshCustomer();
        // A known old value lets the refused case prove that the column was kept, and the
        // zero-length case prove that it was overwritten.
        exec("UPDATE CO_CLIFOR_BANCHE SET sig_iban = 'OLD' WHERE guid_banche = ?", {Variant(kOther)});
        Variant array = account(kOther);
        std::string number;
        // The letters cycle so that neighbours differ and a split at the wrong place shows. At
        // length 35, index 33 is 'H' and ends sig_iban, while index 34 (34 % 26 = 8) is 'I' and
        // goes alone to sig_bban.
        for (size_t i = 0; i < c.length; ++i) number += static_cast<char>('A' + i % 26);
        set(rs(array, 0), "flg_cc_estero", Variant("1"));
        set(rs(array, 0), "cod_conto_estero", Variant(number));
        Variant errori, warning;
        Variant saved = save(array, kSaveAll, errori, warning);
        const std::string iban = column("SELECT sig_iban FROM CO_CLIFOR_BANCHE WHERE guid_banche = ?", {Variant(kOther)});
        const std::string bban = column("SELECT sig_bban FROM CO_CLIFOR_BANCHE WHERE guid_banche = ?", {Variant(kOther)});
        if (!c.stored) {
            ASSERT_EQ(entryCount(errori), 1);
            EXPECT_EQ(vb::CStr(entryValue(errori, 3, 0)), "cod_conto_estero");
            EXPECT_EQ(iban, "OLD") << "nothing written";
            continue;
        }
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(iban, number.substr(0, c.iban));
        // When the number fits the first column, c.iban equals its length. substr accepts that
        // position and gives an empty string, so lengths 0, 10 and 34 need no branch of their own.
        EXPECT_EQ(bban, number.substr(c.iban, c.bban));
        if (c.length == 0) {
            // The column was compared as text above, which can't tell Null from an empty string,
            // so Null is checked on the raw value.
            EXPECT_TRUE(scalar("SELECT sig_iban FROM CO_CLIFOR_BANCHE WHERE guid_banche = ?", {Variant(kOther)}).isNull());
        }
        EXPECT_EQ(str(get(rs(saved, 0), "cod_conto_estero")), number) << "the re-read row shows the number whole";
    }
}

// With the flag at "1" a Null part counts as nothing, so Null and "X" give "X", but two Null parts
// give Null. With the flag at "0" the result is Null even though both parts are filled. Each case
// overwrites all three columns, so no reset is needed between them.
TEST_P(Banks, TheReadComposesOnlyAForeignNumber) {
    struct Case {
        const char* flag;
        const char* iban;  // nullptr: Null
        const char* bban;
        const char* whole;  // nullptr: Null
    };
    const Case cases[] = {{"1", "AB", "CD", "ABCD"}, {"1", nullptr, "X", "X"}, {"1", nullptr, nullptr, nullptr},
                          {"0", "AB", "CD", nullptr}};
    auto value = [](const char* s) { return s ? Variant(s) : Variant(Null{}); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + (c.iban ? c.iban : "-") + (c.bban ? c.bban : "-"));
        exec("UPDATE CO_CLIFOR_BANCHE SET flg_cc_estero = ?, sig_iban = ?, sig_bban = ? WHERE guid_banche = ?",
             {Variant(c.flag), value(c.iban), value(c.bban), Variant(kOther)});
        Variant whole = get(rs(account(kOther), 0), "cod_conto_estero");
        // A null expected pointer can't be compared as a string, so it selects the Null check
        // instead.
        if (c.whole)
            EXPECT_EQ(str(whole), c.whole);
        else
            EXPECT_TRUE(whole.isNull()) << str(whole);
    }
}

// The customer/supplier's copy of its main bank after a save of an account.
TEST_P(Banks, TheMainBankCopyFollowsTheAccountThatHoldsIt) {
    struct Case {
        const char* name;
        // A function rather than a ready array, because the record has to be read or created after
        // freshCustomer has rebuilt the rows for its case.
        std::function<Variant()> record;
        std::string copy;       // cod_banca1 of CO_CLIFOR afterwards
        std::string returned;   // cod_banca1 of the returned row
        std::string mainFlag;   // flg_banca_princ of kMain afterwards
        int64_t mains;          // accounts flagged as the main bank afterwards
    };
    const Case cases[] = {
        {"a new main account takes the copy and the old one its flag",
         [this] { return newAccount("07601", "1"); }, "07601", "07601", "0", 1},
        {"the main account unflagged empties the copy",
         [this] {
             Variant a = account(kMain);
             set(rs(a, 0), "flg_banca_princ", Variant("0"));
             return a;
         },
         "", "", "0", 0},
        {"an account unflagged while the copy shows another bank leaves it",
         [this] {
             // The copy is changed before the account is read, so the row being saved already
             // carries 09999. That differs from the account's own 03069, so removing the flag must
             // not empty it.
             exec("UPDATE CO_CLIFOR SET cod_banca1 = '09999' WHERE cod_clifor = '000001'");
             Variant a = account(kMain);
             set(rs(a, 0), "flg_banca_princ", Variant("0"));
             return a;
         },
         "09999", "09999", "0", 0},
        {"another account saved unchanged touches the audit columns only",
         [this] { return account(kOther); }, "03069", "03069", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCustomer();
        Variant array = c.record();
        Variant errori, warning;
        Variant saved = save(array, kSaveAll, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(mainBank(), c.copy);
        EXPECT_EQ(str(get(rs(saved, 0), "cod_banca1")), c.returned);
        EXPECT_EQ(flagOf(kMain), c.mainFlag);
        // Holds in all four cases, including the two where the copy stays as it was: saving an
        // account marks the customer row as modified even when its bank columns don't change.
        EXPECT_EQ(auditUser(), kUser);
        EXPECT_EQ(column("SELECT flg_cc_estero FROM CO_CLIFOR WHERE cod_clifor = '000001'"), "0");
        // No customer filter is needed, as freshCustomer leaves only the accounts of 000001. The
        // count catches a second main account that flagOf(kMain) alone would miss.
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '1'"), c.mains);
    }
}

TEST_P(Banks, DeletingTheMainAccountEmptiesTheCopyInTheSameTransaction) {
    struct Case {
        const char* name;
        // The pointers come from the constants at the top of the namespace, which outlive the
        // cases.
        const char* guid;
        const char* before;  // SQL run first, or nullptr
        bool failing;        // an error already in the caller's list fails the delete
        std::string copy;
        int64_t accounts;
    };
    const Case cases[] = {
        {"the main account", kMain.c_str(), nullptr, false, "", 1},
        {"the main account, the delete failing", kMain.c_str(), nullptr, true, "03069", 2},
        {"the main account while the copy shows another bank", kMain.c_str(),
         "UPDATE CO_CLIFOR SET cod_banca1 = '09999' WHERE cod_clifor = '000001'", false, "09999", 1},
        {"another account", kOther.c_str(), nullptr, false, "03069", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCustomer();
        if (c.before) exec(c.before);
        Variant array = account(c.guid);
        Variant errori;
        // The entry is put in the list before the delete starts. The delete must then undo its
        // work, so the copy stays at 03069 and both accounts remain.
        if (c.failing)
            CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
                ->AggiungiErrore(errori, 1, "prima", "test", "", Variant(true), Variant(int32_t{0}));
        remove(array, errori);
        // In the failing case the only entry is the one added beforehand; the delete adds none of
        // its own.
        EXPECT_EQ(entryCount(errori), c.failing ? 1 : 0);
        EXPECT_EQ(mainBank(), c.copy);
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "cod_clifor = '000001'"), c.accounts);
        if (std::string(c.guid) == kOther) {
            // Unlike a save of the same account, which writes the customer's audit columns, its
            // delete leaves them alone.
            EXPECT_EQ(auditUser(), "before") << "the customer row untouched";
        }
    }
}

TEST_P(Banks, AnAllZeroKeyIsReplacedAndTheReReadFindsTheRowByTheNewOne) {
    Variant array = newAccount("07601", "0");
    Variant errori, warning;
    Variant saved = save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    Ref<ado::Recordset> row = rs(saved, 0);
    // Checked fatally before the columns are read: a re-read by a key that is no longer stored
    // would return no row to read from.
    ASSERT_EQ(row->RecordCount(), 1);
    const std::string guid = str(get(row, "guid_banche"));
    EXPECT_NE(guid, kZero);
    EXPECT_EQ(str(get(row, "cod_banca")), "07601");
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "guid_banche = '" + guid + "'"), 1);
    EXPECT_EQ(str(get(row, "des_clifor")), "Rossi") << "the re-read joins the customer's subject";
}

TEST_P(Banks, EsisteBancaPrincipaleAnswersFromTheRowsCopyOfTheMainBank) {
    struct Case {
        const char* update;
        bool holds;
    };
    const Case cases[] = {
        {"UPDATE CO_CLIFOR SET cod_banca1 = NULL, cod_agenzia1 = NULL, sig_ccbanc1 = NULL", false},
        {"UPDATE CO_CLIFOR SET cod_banca1 = NULL, cod_agenzia1 = NULL, sig_ccbanc1 = NULL, sig_bban1 = 'B'", true},
        {"UPDATE CO_CLIFOR SET cod_banca1 = '03069'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        // The update has to come before the account is read, because the answer is taken from the
        // columns of the row passed in. In the second case sig_bban1 alone is enough for a true
        // answer.
        exec(c.update);
        Variant r(rs(account(kOther), 0));
        std::vector<Variant> args{Variant::byRef(r)};
        EXPECT_EQ(vb::CBool(callPublic("EsisteBancaPrincipale", args)), c.holds);
    }
    // No account has this key, so the recordset is empty and the call must raise an error instead
    // of answering false.
    Variant empty(rs(account("{00000000-0000-0000-0000-00000000FFFF}"), 0));
    std::vector<Variant> args{Variant::byRef(empty)};
    expectError([&] { callPublic("EsisteBancaPrincipale", args); }, anyNumber);
}

// A failing statement anywhere in the save of a new main account: nothing of
// it stays (the old main bank keeps its flag and its copy), or all of it does.
TEST_P(Banks, EveryFailingStatementOfASaveLeavesAllOrNothing) {
    // Shared by the lambdas below: prepare builds the array that write saves, and errori carries
    // the outcome of the save.
    Variant array, errori;
    int failures = 0;
    FaultedWrite w;
    w.prepare = [&] {
        freshCustomer();
        array = newAccount("07601", "1");
    };
    w.write = [&] {
        // Cleared before the save, so that an entry left by an earlier failure doesn't make a
        // successful save count as failed.
        errori = Variant();
        Variant warning;
        save(array, kSaveAll, errori, warning);
        return entryCount(errori) > 0;
    };
    // Only two end states are accepted: three accounts with 07601 as the copy and the old main
    // flag at 0, or the two original accounts with 03069, the flag at 1 and the audit marker
    // untouched.
    w.check = [&](bool failed) {
        const int64_t accounts = count("CO_CLIFOR_BANCHE", "cod_clifor = '000001'");
        if (!failed) {
            EXPECT_EQ(accounts, 3);
            EXPECT_EQ(mainBank(), "07601");
            EXPECT_EQ(flagOf(kMain), "0");
            return;
        }
        ++failures;
        EXPECT_EQ(accounts, 2);
        EXPECT_EQ(mainBank(), "03069");
        EXPECT_EQ(flagOf(kMain), "1");
        EXPECT_EQ(auditUser(), "before");
    };
    failEachStatement(tx_, w);
    // Guards against an empty pass: if no fault reached the save, only the success branch would
    // run. At least four failed saves must have been checked.
    EXPECT_GT(failures, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, Banks, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
