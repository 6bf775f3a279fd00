// The customer/supplier save on both engines, through the library loaded by
// ProgID: a new customer with its new subject and a row in every detail table
// from the new record to the database (in a transaction of its own and in the
// caller's), the save actions, refusals with and without blocking warnings,
// the rights the master row asks for, the account rows under setting 32, the
// balance rebuild, the main-bank row and a failing statement anywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "suite/interfaces/database_service.h"
#include "tests/masterdata/customers/customer_fixture.h"
#include "tests/support/statement_faults.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {


class CustomerSave : public CustomerTest {
protected:
    // A new customer with a new subject (by default "000000": its code is drawn
    // when it is written) and one row in every detail table, built from the new record.
    Variant newCustomer(const std::string& code = "000000") {
        if (code == "000000")
            exec("INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES "
                 "('CA_ANAGRAFICHE', 'cod_anagra', 41)");
        manageSubject();
        Variant errori, warning;
        Variant array = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false);
        EXPECT_EQ(entryCount(errori), 0);
        Ref<ado::Recordset> subject = bagValue("Par_RS_CA_ANAGRAFICHE").asObject<ado::Recordset>();
        set(subject, "cod_anagra", Variant(code));
        set(subject, "des_ragsoc", Variant("Bianchi"));
        set(subject, "cod_naz", Variant("IT"));
        set(subject, "flg_pers_fis", Variant("0"));
        set(subject, "ind_dom_diverso", Variant("1"));
        Ref<ado::Recordset> m = rs(array, 0);
        set(m, "ind_clifor", Variant("C"));
        set(m, "cod_clifor", Variant(code));
        set(m, "cod_banca1", Variant("03069"));
        set(m, "cod_agenzia1", Variant("01"));
        set(m, "sig_ccbanc1", Variant("1000"));
        set(m, "flg_cc_estero", Variant("0"));
        auto add = [&](int32_t i, std::vector<std::pair<const char*, Variant>> values) {
            Ref<ado::Recordset> r = rs(array, i);
            r->AddNew();
            for (auto& [c, v] : values) set(r, c, v);
            r->Update();
        };
        add(1, {{"cod_piacont", Variant("C01")}, {"flg_default", Variant("1")}});
        add(2, {{"cod_piacont", Variant("C01")}, {"cod_attivita_cont", Variant("A1")},
                {"num_esercizio", Variant(int32_t{2024})}, {"cod_area", Variant("IT")},
                {"cod_valuta", Variant("EUR")}});
        add(3, {{"cod_attivita_cont", Variant("A1")}, {"num_esercizio", Variant(int32_t{2024})},
                {"num_anno", Variant(int32_t{2024})}, {"num_mese", Variant(int32_t{3})}});
        // prg_riga 0: the table object draws the line number when it writes the row.
        add(5, {{"ind_periodo", Variant("A")}, {"num_anno", Variant(int32_t{2024})}, {"prg_riga", Variant(int32_t{0})}});
        add(6, {{"guid_banche", Variant(kZero)}, {"flg_banca_princ", Variant("0")}, {"cod_banca", Variant("05034")},
                {"cod_agenzia", Variant("02")}, {"sig_ccbanc", Variant("2000")}});
        return array;
    }
    static constexpr const char* kZero = "{00000000-0000-0000-0000-000000000000}";
    static constexpr const char* kTables[] = {"CO_CLIFOR",      "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V",
                                              "CO_CLIFOR_ESER", "CO_CLIFOR_PROG",    "CO_DICH_INT",
                                              "CO_CLIFOR_BANCHE"};
    int64_t customerRows() {
        int64_t n = 0;
        for (const char* t : kTables) n += count(t);
        return n + count("CA_ANAGRAFICHE");
    }
    Ref<IclsDB> service() { return CreateObjectAs<IclsDB>("ORVDB.clsDB"); }
};

// The road of one request: a new customer and its subject, saved as one.
TEST_P(CustomerSave, ANewCustomerWithItsSubjectAndEveryDetailIsSavedAsOne) {
    for (bool callerOwns : {false, true}) {
        SCOPED_TRACE(callerOwns ? "in the caller's transaction" : "in a transaction of its own");
        clearRecords();
        bag_ = Variant::nothing();
        Variant array = newCustomer();
        Ref<IclsDB> db = service();
        int32_t modo = 0;
        if (callerOwns) {
            modo = db->ApriCn(tx_, "");
            db->IniziaTransazione(tx_);
        }
        complus::clearVoteLog();
        Variant errori, warning;
        Variant result = save(array, kSaveAll, errori, warning, true, callerOwns);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0)) << " / "
                                         << vb::CStr(entryValue(errori, 2, 0));
        if (callerOwns) {
            db->TerminaTransazione(tx_, true);
            db->ChiudiCn(tx_, modo);
        }
        EXPECT_EQ(customerVotes().back(), "SetComplete");
        // The subject's drawn code is the customer's, in every table.
        const std::string code = str(get(rs(result, 0), "cod_clifor"));
        EXPECT_EQ(code, "000042");
        EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = '000042'"), 1);
        for (const char* t : kTables) {
            SCOPED_TRACE(t);
            EXPECT_EQ(count(t, "cod_clifor = '000000'"), 0);
            // The bank rows: the one given and the main bank the record carries.
            EXPECT_EQ(count(t, "ind_clifor = 'C' AND cod_clifor = '000042'"), std::string(t) == "CO_CLIFOR_BANCHE" ? 2 : 1);
        }
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '1' AND cod_banca = '03069' AND sig_ccbanc = '1000'"), 1);
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "guid_banche = '" + std::string(kZero) + "'"), 0);
        EXPECT_FALSE(scalar("SELECT prg_dich_dest FROM CO_DICH_INT").isNull()) << "the declaration is numbered";
        // The re-read record comes back: the bank rows without the main bank.
        EXPECT_NE(rs(result, 0).get(), rs(array, 0).get());
        EXPECT_EQ(rs(result, 6)->RecordCount(), 1);
        EXPECT_EQ(rs(result, 0)->Status(), 8);
        Variant subject = bagValue("Par_RS_CA_ANAGRAFICHE");
        EXPECT_EQ(str(subject.asObject<ado::Recordset>()->Fields(Variant("cod_anagra")).Value()), "000042");
        EXPECT_EQ(vb::CLng(getProperty(tx_, "LivelloApertura")), 0);
    }
}

TEST_P(CustomerSave, TheSaveActionDecidesChecksAndWrite) {
    addRule("CO_CLIFOR", "des_campo_libero1", "des_campo_libero1 = 'rifiuta'", kRule);
    struct Case {
        const char* what;
        int32_t action;
        const char* value;  // "rifiuta" is refused by the record check
        bool ruleFound;
        bool written;
    } cases[] = {
        {"validate only: the checks run, nothing is written", kCheckOnly, "rifiuta", true, false},
        {"validate only without &H2000 checks and would write", 4094, "rifiuta", true, false},
        {"4094 writes what passes", 4094, "nuovo", false, true},
        {"0 takes the first-pass checks and writes nothing", 0, "nuovo", false, false},
        {"&H100 is or-ed with the first pass: still no write", 0x100, "nuovo", false, false},
        {"the creation operations' action writes", kSaveAll, "nuovo", false, true},
        {"the XML import's action writes", 4086, "nuovo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRecords();
        addCustomer("000001");
        Variant errori, warning;
        Variant array = readCustomer("000001", errori);
        set(rs(array, 0), "des_campo_libero1", Variant(c.value));
        save(array, c.action, errori, warning);
        const bool foundRule = entryCount(errori) > 0 && vb::CLng(entryValue(errori, 0, 0)) == kRule;
        EXPECT_EQ(foundRule, c.ruleFound);
        EXPECT_EQ(str(scalar("SELECT des_campo_libero1 FROM CO_CLIFOR")), c.written ? c.value : "");
    }
}

TEST_P(CustomerSave, ARefusalHandsBackWhatTheCallerHadAndWritesNothing) {
    addCustomer("000001");
    addRule("CO_CLIFOR", "des_campo_libero2", "des_campo_libero2 = 'avviso'", 1001, true);
    struct Case {
        const char* what;
        int32_t action;
        bool bloccanti;
        bool refused;
        bool copies;
    } cases[] = {
        {"a blocking warning, with copies", kSaveAll, true, true, true},
        {"a blocking warning, without copies: the caller's own recordsets", kSaveAll & ~1, true, true, false},
        {"a warning that does not block", kSaveAll, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("UPDATE CO_CLIFOR SET des_campo_libero2 = NULL");
        Variant errori, warning;
        Variant array = readCustomer("000001", errori);
        set(rs(array, 0), "des_campo_libero2", Variant("avviso"));
        complus::clearVoteLog();
        // The public Salva, as the maintenance form calls it.
        std::vector<Variant> recordsets(8);
        for (int32_t i = 0; i < 7; ++i) recordsets[i + 1] = Variant(rs(array, i));
        std::vector<Variant> args{Variant::byRef(tx_)};
        for (int32_t i = 1; i <= 7; ++i) args.push_back(Variant::byRef(recordsets[i]));
        args.insert(args.end(), {Variant(false), Variant(c.action), Variant::byRef(warning), Variant::nothing(),
                                 info_, Variant(c.bloccanti), Variant::byRef(bag_)});
        Ref<ado::Recordset> passed = rs(array, 0);
        activated([&] { errori = callByName(obj_, "Salva", InvokeKind::Method, args); });
        args = recordsets;
        EXPECT_EQ(str(scalar("SELECT des_campo_libero2 FROM CO_CLIFOR")), c.refused ? "" : "avviso");
        ASSERT_TRUE(args[1].holdsObject()) << "the caller keeps a recordset";
        Ref<ado::Recordset> back = args[1].asObject<ado::Recordset>();
        if (c.refused) {
            EXPECT_EQ(customerVotes().back(), "SetAbort");
            EXPECT_EQ(back.get() != passed.get(), c.copies);
            EXPECT_EQ(str(get(back, "des_campo_libero2")), "avviso") << "the edit is not lost";
        }
    }
}

TEST_P(CustomerSave, BadInputIsAnEntryNamingItsFieldAndNothingIsWritten) {
    addSubject("000001");
    struct Case {
        const char* what;
        int32_t table;
        const char* column;
        Variant value;
        const char* mention;  // what the entry names: its field, or the value in its text
    } cases[] = {
        {"a customer whose subject is missing", 0, "cod_clifor", Variant("000404"), "cod_clifor"},
        {"a declaration year out of range", 5, "num_anno", Variant(int32_t{-1}), "year of a declaration number"},
        {"a declaration kind out of range", 5, "ind_periodo", Variant("ZZ"), "ind_periodo"},
        {"a value of the wrong type", 3, "num_mese", Variant("marzo"), "num_mese"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRecords();
        addSubject("000001");
        bag_ = Variant::nothing();
        Variant array = newCustomer();
        if (c.table == 0) {
            // The record alone: its subject is not saved with it.
            std::array<Variant, 2> kv{Variant("Par_GestisceAnagrafica"), Variant(false)};
            call(bag_, "ImpostaValore", kv);
        }
        Variant errori, warning;
        try {
            Ref<ado::Recordset> r = rs(array, c.table);
            r->MoveFirst();
            set(r, c.column, c.value);
        } catch (const ComError& e) {
            SUCCEED() << "refused by the recordset: " << e.description();
            continue;
        }
        save(array, kSaveAll, errori, warning);
        ASSERT_GE(entryCount(errori), 1);
        std::string fields;
        for (int32_t i = 0; i < entryCount(errori); ++i)
            fields += vb::CStr(entryValue(errori, 3, i)) + "=" + vb::CStr(entryValue(errori, 1, i)) + "; ";
        EXPECT_NE(fields.find(c.mention), std::string::npos) << fields;
        EXPECT_EQ(customerRows(), 1) << "only the subject the test wrote";
    }
}

// A subject that the save itself wrote and read back needs no look-up; the
// next save of the same object looks again: the subject saved before and
// removed since by another connection leaves a customer of its code refused.
TEST_P(CustomerSave, TheSubjectOfAnEarlierSaveIsLookedUpAgain) {
    Variant array = newCustomer("000007");
    Variant errori, warning;
    save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = '000007'"), 1);
    clearRecords();

    bag_ = Variant::nothing();
    array = newCustomer("000007");
    std::array<Variant, 2> kv{Variant("Par_GestisceAnagrafica"), Variant(false)};
    call(bag_, "ImpostaValore", kv);
    Variant again, more;
    save(array, kSaveAll, again, more);
    ASSERT_GE(entryCount(again), 1);
    EXPECT_EQ(vb::CStr(entryValue(again, 3, 0)), "cod_clifor");
    EXPECT_THAT(vb::CStr(entryValue(again, 1, 0)), ::testing::HasSubstr("\"000007\" inesistente"));
    EXPECT_EQ(customerRows(), 0);
}

TEST_P(CustomerSave, TheMasterRowsStateChoosesTheRight) {
    addCustomer("000001");
    Variant errori, warning;
    Variant fresh = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, true);
    grant("COGSCLIE", "LM");  // read and modify, no insert
    Variant array = readCustomer("000001", errori);
    set(rs(array, 0), "des_campo_libero1", Variant("cambiato"));
    save(array, kSaveAll, errori, warning);
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(str(scalar("SELECT des_campo_libero1 FROM CO_CLIFOR")), "cambiato");
    set(rs(fresh, 0), "ind_clifor", Variant("C"));
    set(rs(fresh, 0), "cod_clifor", Variant("000001"));
    Variant result = save(fresh, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kNoInsert);
    EXPECT_EQ(result.deref().asArray().size(), 0) << "no copies existed yet";
}

TEST_P(CustomerSave, UnderSetting32EveryAccountRowGoesAndTheRebuildRunsWhenAsked) {
    addCustomer("000001");
    exec("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C02', 'Clienti estero')");
    exec("INSERT INTO CO_CLIFOR_PIACONT (ind_clifor, cod_clifor, cod_piacont, flg_default, prg_net) "
                  "VALUES ('C', '000001', 'C02', '0', 1)");
    letProperty(info_, "ModalitaOperativa", Variant(int16_t{32}));
    Variant errori, warning;
    Variant array = readCustomer("000001", errori);
    rs(array, 1)->MoveLast();  // the cursor on the second row: the first goes too
    set(rs(array, 0), "flg_saldi_valuta", Variant(Null{}));  // a Null change asks for the rebuild, without failing
    save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CO_CLIFOR_PIACONT"), 0);
    EXPECT_EQ(count("SY_TRACE", "des_trace LIKE 'P_CG_RICOSTRUISCI(\"0\", Null, \"C\", \"000001\")%'"), 1);
}

// The bag's rebuild flag asks for the balance rebuild as VB's comparison
// with True reads it: True, -1 and "True" do; False, 0 and other texts do not.
TEST_P(CustomerSave, TheRebuildFlagIsTrueAsVbComparesIt) {
    addCustomer("000001");
    struct Case {
        Variant flag;
        bool rebuilds;
    } cases[] = {
        {Variant(true), true},         {Variant(int16_t{-1}), true}, {Variant("True"), true},
        {Variant(false), false},       {Variant(int16_t{0}), false}, {Variant("False"), false},
        {Variant(int32_t{1}), false},
    };
    const std::string rebuild = "des_trace LIKE 'P_CG_RICOSTRUISCI(\"0\", Null, \"C\", \"000001\")%'";
    for (const Case& c : cases) {
        SCOPED_TRACE(vb::CStr(c.flag));
        Variant errori, warning;
        Variant array = readCustomer("000001", errori);
        ASSERT_EQ(entryCount(errori), 0);
        std::array<Variant, 2> kv{Variant("riscostrusci_saldo"), c.flag};
        call(bag_, "ImpostaValore", kv);
        const int64_t before = count("SY_TRACE", rebuild);
        save(array, kSaveAll, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(count("SY_TRACE", rebuild) - before, c.rebuilds ? 1 : 0);
    }
}

TEST_P(CustomerSave, TheMainBankRowFollowsTheRecord) {
    struct Case {
        const char* what;
        const char* banca;
        const char* iban1;
        const char* foreign;
        int64_t mainRows;
        const char* iban;  // of the main-bank row after the save
    } cases[] = {
        {"unchanged", "03069", nullptr, "0", 1, ""},
        {"only the IBAN changes: no stale copy", "03069", "IT60X0542811101000000123456", "0", 1,
         "IT60X0542811101000000123456"},
        {"no main bank: the row goes", "", nullptr, "0", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRecords();
        addCustomer("000001");
        Variant errori, warning;
        Variant array = readCustomer("000001", errori);
        Ref<ado::Recordset> m = rs(array, 0);
        if (!*c.banca) {
            set(m, "cod_banca1", Variant(Null{}));
            set(m, "cod_agenzia1", Variant(""));
            set(m, "sig_ccbanc1", Variant(Null{}));
        }
        if (c.iban1) set(m, "sig_iban1", Variant(c.iban1));
        set(m, "flg_cc_estero", Variant(c.foreign));
        save(array, kSaveAll, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '1'"), c.mainRows);
        EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '0'"), 1);
        if (c.mainRows) {
            EXPECT_EQ(str(scalar("SELECT sig_iban FROM CO_CLIFOR_BANCHE WHERE flg_banca_princ = '1'")), c.iban);
        }
    }
}

TEST_P(CustomerSave, TheAccountingModuleIsCalledByItsClassIdentifierWhenActive) {
    addCustomer("000001");
    addCustomer("000002", "F");
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    for (const char* code : {"000001", "000002"}) {
        Variant errori, warning;
        Variant array = readCustomer(code, errori, std::string(code) == "000001" ? "C" : "F");
        set(rs(array, 0), "des_campo_libero1", Variant("x"));
        save(array, kSaveAll, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    }
    EXPECT_EQ(count("SY_TRACE", "des_trace = 'clsCoGesCliFor.AllineaDopoSalva C 000001 3'"), 1);
    EXPECT_EQ(count("SY_TRACE", "des_trace = 'clsCoGesCliFor.AllineaDopoSalva F 000002 4'"), 1);
}

// A save reads the rules of all its tables, its subject's among them, at once
// and keeps them no longer than itself: a rule that another connection adds
// between two saves refuses the next one, whether or not the caller holds the
// connection open, and whether it stands on the customer's last detail table
// or on the subject, checked inside the save's transaction.
TEST_P(CustomerSave, ARuleAddedBetweenTwoSavesIsSeenByTheNext) {
    struct Case {
        const char* what;
        bool callerOpens;
        const char* table;
        const char* column;
        const char* condition;
    } cases[] = {
        {"a bank-row rule, connection opened by the save", false, "CO_CLIFOR_BANCHE", "sig_ccbanc", "sig_ccbanc = '2000'"},
        {"a bank-row rule, connection held by the caller", true, "CO_CLIFOR_BANCHE", "sig_ccbanc", "sig_ccbanc = '2000'"},
        {"a subject rule, connection held by the caller", true, "CA_ANAGRAFICHE", "des_ragsoc", "des_ragsoc = 'Bianchi'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRecords();
        exec("DELETE FROM SY_REGOLE_VALIDAZIONE");
        Ref<IclsDB> db = service();
        int32_t modo = c.callerOpens ? db->ApriCn(tx_, "") : 0;
        for (const char* code : {"000101", "000102"}) {
            SCOPED_TRACE(code);
            const bool second = std::string(code) == "000102";
            if (second) addRule(c.table, c.column, c.condition, kRule);
            bag_ = Variant::nothing();
            Variant array = newCustomer(code), errori, warning;
            save(array, kSaveAll, errori, warning);
            if (!second) {
                EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
                continue;
            }
            ASSERT_GE(entryCount(errori), 1);
            EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kRule);
            EXPECT_EQ(vb::CStr(entryValue(errori, 3, 0)), std::string(c.table) + "." + c.column);
            EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = '000102'") + count("CA_ANAGRAFICHE", "cod_anagra = '000102'"), 0);
        }
        EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = '000101'"), 1);
        if (c.callerOpens) db->ChiudiCn(tx_, modo);
        EXPECT_EQ(vb::CLng(getProperty(tx_, "LivelloApertura")), 0);
    }
}

// A rule written through the caller's transaction refuses the save in it; once
// that transaction is rolled back the next save, in a new one, does not see it.
// A rule table that cannot be read fails the save with the reason, writing nothing.
TEST_P(CustomerSave, RulesAreNeverStaleAfterARollbackAndAnUnreadableRuleTableIsReported) {
    // The records are built before the caller's transaction, each with its bag.
    std::vector<std::pair<Variant, Variant>> records;
    for (const char* code : {"000101", "000102", "000102"}) {
        bag_ = Variant::nothing();
        Variant array = newCustomer(code);
        records.emplace_back(array, bag_);
    }
    Ref<IclsDB> db = service();
    int32_t modo = db->ApriCn(tx_, "");
    size_t next = 0;
    auto saveIn = [&](const char*, bool begin) {
        if (begin) db->IniziaTransazione(tx_);
        auto& [array, bag] = records.at(next++);
        bag_ = bag;
        Variant errori, warning;
        save(array, kSaveAll, errori, warning, true, true);
        return errori;
    };
    Variant errori = saveIn("000101", true);
    EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    db->EseguiSQL(tx_,
                  "INSERT INTO SY_REGOLE_VALIDAZIONE (cod_tabella, cod_campo, des_condizione, num_messaggio, "
                  "flg_warning) VALUES ('CO_CLIFOR', 'cod_clifor', 'cod_clifor = ''000102''', ?, '0')",
                  Variant(SafeArray::of({Variant(kRule)})));
    errori = saveIn("000102", false);
    ASSERT_GE(entryCount(errori), 1);
    EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kRule);
    db->TerminaTransazione(tx_, false);
    errori = saveIn("000102", true);
    EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    db->TerminaTransazione(tx_, true);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(count("CO_CLIFOR"), 1);
    EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = '000102'"), 1);

    clearRecords();
    exec("DROP TABLE SY_REGOLE_VALIDAZIONE");
    bag_ = Variant::nothing();
    Variant array = newCustomer("000103"), warning;
    errori = Variant();
    save(array, kSaveAll, errori, warning);
    ASSERT_GE(entryCount(errori), 1);
    EXPECT_THAT(vb::CStr(entryValue(errori, 1, 0)),
                ::testing::HasSubstr("impossibile leggere la tabella delle regole SY_REGOLE_VALIDAZIONE"));
    EXPECT_EQ(customerRows(), 0);
    createTables({"SY_REGOLE_VALIDAZIONE"});
}

// A failing statement anywhere in the save of a new customer: nothing is
// written and the caller holds an error and its data, or everything is written.
TEST_P(CustomerSave, EveryFailingStatementLeavesNothingWrittenAndTheCallerItsData) {
    int beforeCommit = 0, afterCommit = 0;
    Variant array, result, errori;
    FaultedWrite w;
    w.prepare = [&] {
        clearRecords();
        bag_ = Variant::nothing();
        obj_ = Variant(CreateObject(kCustomers));
        corr_ = typed(obj_);
        array = newCustomer();
    };
    w.write = [&] {
        errori = Variant();
        Variant warning;
        result = save(array, kSaveAll, errori, warning);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool failed) {
        const int64_t rows = customerRows();
        if (!failed) {
            EXPECT_EQ(rows, 9);
            return;
        }
        const SafeArray& a = result.deref().asArray();
        if (rows == 9) {
            // Failed after the commit (the balance rebuild): the saved record comes back.
            ++afterCommit;
            ASSERT_TRUE(a.allocated() && a.size() > 0);
            EXPECT_EQ(rs(result, 0)->Status(), 8);
            return;
        }
        ++beforeCommit;
        EXPECT_EQ(rows, 0);
        if (a.allocated() && a.size() > 0) {
            ASSERT_TRUE(rs(result, 0));
            EXPECT_EQ(rs(result, 0)->Status() & 1, 1) << "the caller's new row is still new";
        }
    };
    failEachStatement(tx_, w);
    EXPECT_GT(beforeCommit, 10);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerSave, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
