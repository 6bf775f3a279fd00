// The creation operations of the customer/supplier correlation on both
// engines, late-bound as the suite's components call them: a subject and its
// customer from incoming records by origin (the outcome table, the automatic
// code written back, the CRM contacts relinked, the template customer copied
// under the incoming data), the template test, a failing customer save, a
// customer for an existing subject, a customer's free fields from its CRM
// prospect, and a failing statement anywhere in the creation: all or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/customers/customer_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

constexpr int32_t kNoTemplate = static_cast<int32_t>(0x8004214F);
constexpr int32_t kSubjectExists = static_cast<int32_t>(0x800407DC);

class CustomerCreation : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        if (HasFatalFailure()) return;
        exec("INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES ('CA_ANAGRAFICHE', 'cod_anagra', 41)");
        exec("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C02', 'Clienti estero')");
        // The template customer 000009, with two account rows.
        addCustomer("000009");
        exec("UPDATE CO_CLIFOR SET cod_zona = 'ZT', cod_listino = 'LT', prc_sco1 = 5, cod_asp_beni = 'AB' "
             "WHERE cod_clifor = '000009'");
        exec("INSERT INTO CO_CLIFOR_PIACONT (ind_clifor, cod_clifor, cod_piacont, flg_default, prg_net) "
             "VALUES ('C', '000009', 'C02', '0', 1)");
        // The prospect's contacts: one of the prospect, one of a site of it, one of another prospect.
        exec("INSERT INTO CA_CONTATTI (guid_contatto, guid_prospect, guid_prospect_sede, des_cogn, prg_net) VALUES "
             "('{C0000000-0000-0000-0000-000000000001}', ?, NULL, 'Uno', 1), "
             "('{C0000000-0000-0000-0000-000000000002}', NULL, ?, 'Due', 1), "
             "('{C0000000-0000-0000-0000-000000000003}', '{99999999-0000-0000-0000-000000000000}', NULL, 'Tre', 1)",
             {Variant(kProspect), Variant(kProspect)});
    }
    Ref<ado::Recordset> open(const std::string& sql) {
        return CreateObjectAs<IclsDB>("ORVDB.clsDB")->ApriRecordset(tx_, sql, Variant::missing());
    }
    // The incoming subject record: the subject's columns, the code under
    // cod_clifor too, the template and the validation mark.
    Ref<ado::Recordset> incomingSubject(const Variant& code, const Variant& templateCode = Variant("000009")) {
        Ref<ado::Recordset> r = open(
            "SELECT CA_ANAGRAFICHE.*, CO_CLIFOR.cod_clifor, CO_CLIFOR.cod_clifor AS cod_clifor_default, "
            "CO_CLIFOR.ind_clifor AS ind_clifor_default, CO_CLIFOR.flg_fittizio_ecom AS flg_validato "
            "FROM CA_ANAGRAFICHE LEFT OUTER JOIN CO_CLIFOR ON (CO_CLIFOR.cod_clifor = CA_ANAGRAFICHE.cod_anagra) "
            "WHERE 1 = 2");
        r->AddNew();
        set(r, "cod_anagra", code);
        set(r, "cod_clifor", code);
        set(r, "cod_clifor_default", templateCode);
        set(r, "ind_clifor_default", Variant("C"));
        set(r, "guid_prospect", Variant(kProspect));
        set(r, "des_ragsoc", Variant("Nuovo Cliente"));
        set(r, "des_indir_res", Variant("Via Po 1"));
        set(r, "cod_naz_res", Variant("IT"));
        set(r, "cod_naz", Variant("FR"));
        set(r, "flg_pers_fis", Variant("1"));
        set(r, "des_cogn", Variant("Neri"));
        set(r, "des_campo_libero2", Variant("lib2"));
        r->Update();
        return r;
    }
    // The incoming company record: payment, commercial codes and free fields.
    Ref<ado::Recordset> incomingCompany() {
        Ref<ado::Recordset> r = open(
            "SELECT CO_CLIFOR.*, CA_ANAGRAFICHE.cod_piva, CA_ANAGRAFICHE.cod_cfisc FROM CO_CLIFOR LEFT OUTER JOIN "
            "CA_ANAGRAFICHE ON (CO_CLIFOR.cod_clifor = CA_ANAGRAFICHE.cod_anagra) WHERE 1 = 2");
        r->AddNew();
        set(r, "cod_pag", Variant("P30"));
        set(r, "cod_listino", Variant("LA"));
        set(r, "cod_zona", Variant(Null{}));
        set(r, "prc_sco1", Variant(10.0));
        set(r, "des_campo_libero1", Variant("azienda"));
        set(r, "cod_piva", Variant("01234567890"));
        r->Update();
        return r;
    }
    // CreaAnagraficaCliente late-bound; the records as the call left them.
    void create(const std::string& origin, Ref<ado::Recordset>& com, Variant& errori, Variant& warning,
                bool attiva = false, bool bloccanti = true, Ref<ado::Recordset> azi = {}) {
        Variant cv(com), av(azi ? azi : incomingCompany()), gestVal = Variant::nothing(), bag = Variant::nothing();
        std::vector<Variant> args{Variant(origin),          Variant::byRef(tx_),    info_,
                                  gestVal,                  Variant(int32_t{0}),    Variant::byRef(cv),
                                  Variant::byRef(av),       Variant::byRef(errori), Variant::byRef(warning),
                                  Variant(attiva),          Variant(bloccanti),     Variant::byRef(bag)};
        activated([&] { callByName(obj_, "CreaAnagraficaCliente", InvokeKind::Method, args); });
        com = cv.asObject<ado::Recordset>();
    }
    void createCustomer(Ref<ado::Recordset> com, Variant& errori, Variant& warning, bool attiva = false) {
        Variant cv(com), av(incomingCompany()), gestVal = Variant::nothing();
        std::vector<Variant> args{Variant::byRef(tx_),    info_,  gestVal, Variant(int32_t{4}), Variant::byRef(cv),
                                  Variant::byRef(av),     Variant::byRef(errori), Variant::byRef(warning),
                                  Variant(attiva),        Variant(true)};
        activated([&] { callByName(obj_, "CreaCliente", InvokeKind::Method, args); });
    }
    int64_t customers(const std::string& code) { return count("CO_CLIFOR", "cod_clifor = '" + code + "'"); }
    int64_t subjects(const std::string& code) { return count("CA_ANAGRAFICHE", "cod_anagra = '" + code + "'"); }
    std::string column(const char* table, const char* c, const std::string& where) {
        return str(scalar(std::string("SELECT ") + c + " FROM " + table + " WHERE " + where));
    }
    static std::string entries(const Variant& list) {
        std::string s;
        for (int32_t i = 0; i < entryCount(list); ++i) s += vb::CStr(entryValue(list, 1, i)) + "; ";
        return s;
    }
    int64_t writtenRows() {
        return count("CA_ANAGRAFICHE") + count("CO_CLIFOR") + count("CO_CLIFOR_PIACONT") +
               count("CA_CONTATTI", "cod_anagra IS NOT NULL OR cod_anagra_sede IS NOT NULL");
    }
};

TEST_P(CustomerCreation, TheOutcomeDependsOnWhatExistsAndOnTheOrigin) {
    struct Case {
        const char* what;
        const char* origin;
        Variant code;           // in cod_anagra and cod_clifor of the incoming record
        bool subject, customer; // present before the call
        std::string finalCode;  // of the subject and the customer afterwards
        const char* backTo;     // the column the code is written back to, "" none
        bool subjectMade, customerMade;
        int32_t entry;          // the one error entry, 0 none
        std::string validato;   // the incoming record's flg_validato afterwards
    } cases[] = {
        {"e-commerce, nothing exists, no code", "EC", Variant(Null{}), false, false, "000042", "cod_clifor", true, true,
         0, "1"},
        {"another origin, nothing exists, no code", "ALTRO", Variant(Null{}), false, false, "000042", "cod_anagra", true,
         true, 0, ""},
        {"'ec' in lower case is another origin", "ec", Variant(""), false, false, "000042", "cod_anagra", true, true, 0,
         ""},
        {"CRM with a free code", "CRM", Variant("C00100"), false, false, "C00100", "cod_anagra", true, true, 0, ""},
        {"e-commerce, subject and customer exist", "EC", Variant("000001"), true, true, "000001", "", false, false, 0,
         "1"},
        {"another origin, the subject exists", "", Variant("000001"), true, false, "000001", "", false, true, 0, ""},
        {"another origin, the customer exists without its subject", "X", Variant("000001"), false, true, "000001",
         "cod_anagra", true, false, 0, ""},
        {"CRM, the subject exists", "CRM", Variant("000001"), true, false, "000001", "", false, false, kSubjectExists,
         ""},
        {"CRM, subject and customer exist", "CRM", Variant("000001"), true, true, "000001", "", false, false,
         kSubjectExists, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra <> '000009'");
        exec("DELETE FROM CA_ANAGRAFICHE_STO WHERE cod_anagra <> '000009'");
        exec("DELETE FROM CA_CONTATTI WHERE des_cogn IN ('Zeta', 'Alfa') AND cod_anagra <> '000009'");
        exec("DELETE FROM CA_DELEG_INTRA WHERE cod_anagra <> '000009'");
        for (const char* t : {"CO_CLIFOR", "CO_CLIFOR_PIACONT", "CO_CLIFOR_PROG", "CO_CLIFOR_BANCHE"})
            exec(std::string("DELETE FROM ") + t + " WHERE cod_clifor <> '000009'");
        exec("UPDATE CA_PROGNUM SET num_ultimo = 41");
        exec("UPDATE CA_CONTATTI SET cod_anagra = NULL, cod_anagra_sede = NULL, ind_sede = NULL "
             "WHERE des_cogn IN ('Uno', 'Due', 'Tre')");
        if (c.subject) addSubject("000001");
        if (c.customer)
            exec("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, flg_cc_estero, prg_net) VALUES ('C', '000001', '0', 1)");
        const int64_t subjectsBefore = count("CA_ANAGRAFICHE"), customersBefore = count("CO_CLIFOR");
        complus::clearVoteLog();

        Ref<ado::Recordset> com = incomingSubject(c.code);
        Variant errori, warning;
        create(c.origin, com, errori, warning);

        if (c.entry == 0) {
            ASSERT_EQ(entryCount(errori), 0) << entries(errori);
        } else {
            ASSERT_EQ(entryCount(errori), 1) << entries(errori);
            EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), c.entry);
            EXPECT_EQ(vb::CStr(entryValue(errori, 3, 0)), "CO_CLIFOR.cod_clifor_default");
        }
        EXPECT_EQ(count("CA_ANAGRAFICHE"), subjectsBefore + (c.subjectMade ? 1 : 0));
        EXPECT_EQ(count("CO_CLIFOR"), customersBefore + (c.customerMade ? 1 : 0));
        if (c.subjectMade) {
            EXPECT_EQ(subjects(c.finalCode), 1);
        }
        if (c.customerMade) {
            EXPECT_EQ(customers(c.finalCode), 1);
            EXPECT_EQ(count("CO_CLIFOR_PIACONT", "cod_clifor = '" + c.finalCode + "'"), 2);
        }
        if (*c.backTo) {
            EXPECT_EQ(str(get(com, c.backTo)), c.finalCode);
        }
        EXPECT_EQ(str(get(com, "flg_validato")), c.validato);
        const bool relinked = std::string(c.origin) == "CRM" && c.subjectMade;
        EXPECT_EQ(count("CA_CONTATTI", "des_cogn = 'Uno' AND cod_anagra = '" + c.finalCode + "'"), relinked ? 1 : 0);
        EXPECT_EQ(count("CA_CONTATTI", "des_cogn = 'Due' AND cod_anagra_sede = '" + c.finalCode + "' AND ind_sede = 'D'"),
                  relinked ? 1 : 0);
        EXPECT_EQ(count("CA_CONTATTI", "des_cogn = 'Tre' AND cod_anagra IS NOT NULL"), 0);
        // Only the CRM refusal of an existing subject that still needs its customer ends early.
        const bool early = c.entry != 0 && !c.customer;
        EXPECT_EQ(customerVotes().back(), early ? "SetAbort" : "SetComplete");
    }
}

TEST_P(CustomerCreation, TheNewRecordsTakeTheTemplateUnderTheIncomingData) {
    struct Case {
        const char* origin;
        int16_t setting;
        int64_t accounts;
    } cases[] = {{"EC", 0, 2}, {"ALTRO", 0, 2}, {"ALTRO", 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " " + std::to_string(c.setting));
        exec("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra = 'N00001'");
        exec("DELETE FROM CA_ANAGRAFICHE_STO WHERE cod_anagra = 'N00001'");
        for (const char* t : {"CO_CLIFOR", "CO_CLIFOR_PIACONT", "CO_CLIFOR_PROG"})
            exec(std::string("DELETE FROM ") + t + " WHERE cod_clifor = 'N00001'");
        letProperty(info_, "ModalitaOperativa", Variant(c.setting));
        const bool ec = std::string(c.origin) == "EC";
        Ref<ado::Recordset> com = incomingSubject(Variant("N00001"));
        Variant errori, warning;
        create(c.origin, com, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << entries(errori);
        const std::string key = "cod_clifor = 'N00001'";
        // The template's columns, then the incoming ones over them (a Null included).
        EXPECT_EQ(column("CO_CLIFOR", "cod_asp_beni", key), "AB");
        EXPECT_EQ(column("CO_CLIFOR", "cod_pag", key), "P30");
        EXPECT_EQ(column("CO_CLIFOR", "flg_fittizio_ecom", key), "0");
        EXPECT_EQ(vb::CDbl(scalar("SELECT prc_sco1 FROM CO_CLIFOR WHERE " + key)), ec ? 10.0 : 5.0);
        EXPECT_EQ(column("CO_CLIFOR", "cod_zona", key), ec ? "ZT" : "") << "a Null over the template's value";
        EXPECT_EQ(column("CO_CLIFOR", "cod_listino", key), ec ? "LT" : "LA");
        EXPECT_EQ(column("CO_CLIFOR", "des_campo_libero1", key), ec ? "" : "azienda");
        EXPECT_EQ(count("CO_CLIFOR_PIACONT", key), c.accounts);
        EXPECT_EQ(count("CO_CLIFOR_PIACONT", key + " AND cod_piacont = 'C02' AND flg_default = '0'"),
                  c.accounts ? 1 : 0);
        // The subject's columns by origin.
        const std::string subject = "cod_anagra = 'N00001'";
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_indir_fis", subject), "Via Po 1");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "ind_dom_diverso", subject), "0");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "cod_naz", subject), ec ? "FR" : "IT");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "flg_pers_fis", subject), ec ? "1" : "0");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_cogn", subject), ec ? "Neri" : "");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_campo_libero2", subject), ec ? "" : "lib2");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "guid_prospect", subject), ec ? "" : kProspect);
    }
}

TEST_P(CustomerCreation, AnIncompleteRequestEndsEarlyWithNothingWritten) {
    const Ref<IclsUtilitaAppMTS> util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    struct Case {
        const char* what;
        Variant code, templateCode;
        bool priorEntry;
        int32_t number;     // of the last entry
        const char* field;  // of the last entry
        int32_t row;        // of the last entry
    } cases[] = {
        {"no template customer", Variant("N00001"), Variant(Null{}), false, kNoTemplate, "CO_CLIFOR.cod_clifor_default",
         1},
        {"an empty template although subject and customer exist", Variant("000009"), Variant(""), false, kNoTemplate,
         "CO_CLIFOR.cod_clifor_default", 1},
        {"an error the caller's list already holds", Variant("N00001"), Variant("000009"), true, 1, "", -1},
        {"a template that names no customer", Variant(Null{}), Variant("000404"), false, 3021, "", -1},
        {"a subject code longer than its column", Variant(std::string(60, 'N')), Variant("000009"), false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = writtenRows();
        Ref<ado::Recordset> com = incomingSubject(c.code, c.templateCode);
        Variant errori, warning;
        if (c.priorEntry) util->AggiungiErrore(errori, 1, "prima", "test", "", Variant(int32_t{-1}), Variant(int32_t{0}));
        complus::clearVoteLog();
        create("ALTRO", com, errori, warning);
        ASSERT_GE(entryCount(errori), 1);
        const int32_t last = entryCount(errori) - 1;
        if (c.number) {
            EXPECT_EQ(vb::CLng(entryValue(errori, 0, last)), c.number) << entries(errori);
            EXPECT_EQ(vb::CStr(entryValue(errori, 3, last)), c.field);
            EXPECT_EQ(vb::CLng(entryValue(errori, 4, last)), c.row);
            if (c.number == kNoTemplate) {
                EXPECT_EQ(vb::CStr(entryValue(errori, 1, last)), "Cliente di default non indicato");
            }
        }
        EXPECT_EQ(writtenRows(), before);
        EXPECT_EQ(vb::CStr(vb::Concat(get(com, "cod_anagra"), Variant(std::string()))),
                  vb::CStr(vb::Concat(c.code, Variant(std::string()))))
            << "the incoming record keeps its code";
        EXPECT_EQ(customerVotes().back(), "SetAbort");
        EXPECT_EQ(vb::CLng(getProperty(tx_, "LivelloApertura")), 0);
    }
}

TEST_P(CustomerCreation, AnECommerceRecordIsValidatedOnlyWhenItsCustomerIsSaved) {
    // The customer save refuses this payment code: the subject goes with it.
    addRule("CO_CLIFOR", "cod_pag", "cod_pag = 'P30'", static_cast<int32_t>(0x8004A001));
    Ref<ado::Recordset> com = incomingSubject(Variant("N00001"));
    Variant errori, warning;
    create("EC", com, errori, warning);
    ASSERT_GE(entryCount(errori), 1);
    EXPECT_EQ(str(get(com, "flg_validato")), "");
    EXPECT_EQ(str(get(com, "cod_clifor")), "N00001");
    EXPECT_EQ(subjects("N00001") + customers("N00001"), 0);

    // Under the caller's transaction the early end leaves the rollback to the caller.
    errori = Variant();
    Ref<IclsDB> db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t mode = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    create("EC", com, errori, warning, true);
    EXPECT_GE(entryCount(errori), 1);
    EXPECT_EQ(customerVotes().back(), "SetComplete");
    db->TerminaTransazione(tx_, false);
    db->ChiudiCn(tx_, mode);
    EXPECT_EQ(subjects("N00001") + customers("N00001"), 0);
}

TEST_P(CustomerCreation, ACustomerForAnExistingSubject) {
    addSubject("000001");
    struct Case {
        const char* what;
        Variant code;
        int64_t customers;  // of the code afterwards
        int32_t entries;
    } cases[] = {
        {"a subject without a customer", Variant("000001"), 1, 0},
        {"its customer now exists: nothing changes", Variant("000001"), 1, 0},
        {"no subject code", Variant(Null{}), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant errori, warning;
        createCustomer(incomingSubject(c.code), errori, warning);
        EXPECT_EQ(entryCount(errori), c.entries) << entries(errori);
        const std::string key = "cod_clifor = '" + vb::textOf(c.code) + "'";
        EXPECT_EQ(count("CO_CLIFOR", key), c.customers);
        if (c.customers) {
            EXPECT_EQ(count("CO_CLIFOR_PIACONT", key), 2);
            EXPECT_EQ(column("CO_CLIFOR", "cod_listino", key), "LA");
            EXPECT_EQ(column("CO_CLIFOR", "cod_asp_beni", key), "AB");
            EXPECT_EQ(column("CO_CLIFOR", "cod_zona", key), "");
        } else {
            EXPECT_EQ(vb::CStr(entryValue(errori, 3, 0)), "CA_ANAGRAFICHE.cod_anagra");
            EXPECT_EQ(count("CO_CLIFOR"), 2);
        }
    }
}

// A hand-over whose own commit is refused goes the failure road of any other
// failing step: one entry, the transaction rolled back, a vote to abort. The
// refusal comes from a reference the database checks at commit, which a
// trigger of the test breaks with each new customer.
TEST_P(CustomerCreation, ARefusedCommitOfTheHandOverVotesAbort) {
    addSubject("000001");
    exec("CREATE TABLE T_GUARD (cod_anagra VARCHAR(20) REFERENCES CA_ANAGRAFICHE (cod_anagra) "
         "DEFERRABLE INITIALLY DEFERRED)");
    if (engine() == Engine::SQLite) {
        exec("CREATE TRIGGER T_GUARD_INS AFTER INSERT ON CO_CLIFOR BEGIN INSERT INTO T_GUARD VALUES ('NESSUNO'); END");
    } else {
        exec("CREATE FUNCTION t_guard() RETURNS trigger AS $$ BEGIN INSERT INTO T_GUARD VALUES ('NESSUNO'); "
             "RETURN NEW; END $$ LANGUAGE plpgsql");
        exec("CREATE TRIGGER T_GUARD_INS AFTER INSERT ON CO_CLIFOR FOR EACH ROW EXECUTE FUNCTION t_guard()");
    }
    Variant errori, warning;
    complus::clearVoteLog();
    createCustomer(incomingSubject(Variant("000001")), errori, warning);
    ASSERT_EQ(entryCount(errori), 1) << entries(errori);
    EXPECT_EQ(entryValue(errori, 0, 0).asLong(), static_cast<int32_t>(0x80040E2F)) << entries(errori);
    ASSERT_FALSE(customerVotes().empty());
    EXPECT_EQ(customerVotes().back(), "SetAbort");
    EXPECT_EQ(customers("000001") + count("CO_CLIFOR_PIACONT", "cod_clifor = '000001'") + count("T_GUARD"), 0);
}

TEST_P(CustomerCreation, TheFreeFieldsOfAProspectReachItsCustomer) {
    addCustomer("000001");
    exec("UPDATE CO_CLIFOR SET des_campo_libero1 = 'prima', val_campo_libero7 = 3, cod_zona = 'Z1' "
         "WHERE cod_clifor = '000001'");
    exec("INSERT INTO CA_PROSPECT (guid_prospect, cod_anagra) VALUES (?, '000001')", {Variant(kProspect)});
    exec("INSERT INTO CO_PROSPECT (guid_prospect, des_campo_libero1, val_campo_libero7, dat_campo_libero12, cod_zona) "
         "VALUES (?, 'dal prospect', NULL, ?, 'ZP')",
         {Variant(kProspect), Variant(Date{45292})});
    auto align = [&](const Variant& code, Variant& errori) {
        Ref<ado::Recordset> ca = open("SELECT * FROM CA_PROSPECT");
        Ref<ado::Recordset> co = open("SELECT * FROM CO_PROSPECT");
        set(ca, "cod_anagra", code);
        Variant cav(ca), cov(co), gestVal = Variant::nothing(), warning;
        std::vector<Variant> args{Variant::byRef(tx_),    info_,  gestVal, Variant(int32_t{0}), Variant::byRef(cav),
                                  Variant::byRef(cov),    Variant::byRef(errori), Variant::byRef(warning)};
        complus::clearVoteLog();
        activated([&] { callByName(obj_, "AggiornaCO_CLIFORCollegatoAProsp", InvokeKind::Method, args); });
    };
    Variant errori;
    align(Variant("000001"), errori);
    ASSERT_EQ(entryCount(errori), 0) << entries(errori);
    const std::string key = "cod_clifor = '000001'";
    EXPECT_EQ(column("CO_CLIFOR", "des_campo_libero1", key), "dal prospect");
    EXPECT_EQ(column("CO_CLIFOR", "val_campo_libero7", key), "") << "a Null of the prospect";
    EXPECT_FALSE(scalar("SELECT dat_campo_libero12 FROM CO_CLIFOR WHERE " + key).isNull());
    EXPECT_EQ(column("CO_CLIFOR", "cod_zona", key), "Z1") << "only the free fields";

    // A subject without a customer, and a prospect without a subject: one entry, nothing written.
    for (const Variant& code : {Variant("000009X"), Variant(Null{})}) {
        SCOPED_TRACE(vb::textOf(code));
        errori = Variant();
        exec("UPDATE CO_CLIFOR SET des_campo_libero1 = 'prima'");
        align(code, errori);
        EXPECT_EQ(entryCount(errori), 1) << entries(errori);
        EXPECT_EQ(count("CO_CLIFOR", "des_campo_libero1 = 'prima'"), 2);
        EXPECT_EQ(customerVotes().back(), "SetAbort");
    }
}

TEST_P(CustomerCreation, EveryFailingStatementLeavesNothingWritten) {
    int failures = 0;
    Variant errori;
    Ref<ado::Recordset> com, azi;
    FaultedWrite w;
    w.prepare = [&] {
        exec("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra <> '000009'");
        exec("DELETE FROM CA_ANAGRAFICHE_STO WHERE cod_anagra <> '000009'");
        for (const char* t : {"CO_CLIFOR", "CO_CLIFOR_PIACONT", "CO_CLIFOR_PROG", "CO_CLIFOR_BANCHE", "CO_CLIFOR_SALDI_V",
                              "CO_CLIFOR_ESER", "CO_DICH_INT"})
            exec(std::string("DELETE FROM ") + t + " WHERE cod_clifor <> '000009'");
        exec("UPDATE CA_PROGNUM SET num_ultimo = 41");
        exec("UPDATE CA_CONTATTI SET cod_anagra = NULL, cod_anagra_sede = NULL, ind_sede = NULL");
        obj_ = Variant(CreateObject(kCustomers));
        corr_ = typed(obj_);
        com = incomingSubject(Variant(Null{}));
        azi = incomingCompany();
    };
    w.write = [&] {
        errori = Variant();
        Variant warning;
        create("CRM", com, errori, warning, false, true, azi);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool failed) {
        const int64_t subjectRows = count("CA_ANAGRAFICHE"), customerRows = count("CO_CLIFOR"),
                      contacts = count("CA_CONTATTI", "cod_anagra = '000042' OR cod_anagra_sede = '000042'");
        if (!failed) {
            EXPECT_EQ(subjectRows, 2);
            EXPECT_EQ(customerRows, 2);
            EXPECT_EQ(contacts, 2);
            return;
        }
        ++failures;
        EXPECT_EQ(subjectRows, 1);
        EXPECT_EQ(customerRows, 1);
        EXPECT_EQ(contacts, 0);
    };
    failEachStatement(tx_, w);
    EXPECT_GT(failures, 10);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerCreation, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
