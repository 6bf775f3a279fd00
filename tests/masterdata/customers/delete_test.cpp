// The customer/supplier delete, the XML entry points and the e-invoicing
// queries on both engines, through the library loaded by ProgID: every table
// of the record deleted as one (the subject kept), a refused delete handing
// the caller its record back through the public member, the accounting
// module's hook first, the export and delete as XML, every delete road taking
// the rows that are the customer's alone (those its read leaves out and those
// of the e-mail and point-of-sale correlations), the filter keys and the flow
// of a customer at a date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/correlation/xml_entry_points.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "tests/host/host_run.h"
#include "tests/masterdata/details/detail_fixture.h"

namespace orv::test {
namespace {

// Fixture for the delete tests. Each TEST_P on it runs once per engine named in the instantiation
// at the end, on records that addCustomer inserts by SQL, so a test checks what the delete removed
// by counting rows rather than by reading through the class under test.
class CustomerDelete : public CustomerTest {
protected:
    // The seven tables that hold the record itself. CA_ANAGRAFICHE is left out on purpose: the
    // subject outlives the customer, so the tests count it separately.
    static constexpr const char* kTables[] = {"CO_CLIFOR",      "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V",
                                              "CO_CLIFOR_ESER", "CO_CLIFOR_PROG",    "CO_DICH_INT",
                                              "CO_CLIFOR_BANCHE"};
    // Sums the rows of one code over kTables. For a customer from addCustomer the result is 8: one
    // row in each of six tables and two in CO_CLIFOR_BANCHE. The condition is on the code alone,
    // so a supplier with the same code would be counted too.
    int64_t recordRows(const std::string& code) {
        int64_t n = 0;
        for (const char* t : kTables) n += count(t, "cod_clifor = '" + code + "'");
        return n;
    }
    // The public Cancella with the seven recordsets of `array`; the arguments afterwards.
    // The public Cancella with the seven recordsets of `array`; the recordset arguments afterwards.
    std::vector<Variant> publicDelete(const Variant& array, Variant& errori, bool bloccanti = true) {
        // Slot 0 stays empty so that recordset i sits at index i, the same as its position in the
        // argument list, where the transaction is argument 0. The vector gets its full size here
        // because the arguments refer to its elements, which must not move before the call.
        std::vector<Variant> recordsets(8);
        for (int32_t i = 0; i < 7; ++i) recordsets[i + 1] = Variant(rs(array, i));
        Variant warning;
        // The order is fixed by position: the transaction, the seven recordsets, then False, the
        // errors, the warnings, the session information, the blocking flag and the bag, fourteen
        // in all.
        std::vector<Variant> args{Variant::byRef(tx_)};
        for (int32_t i = 1; i <= 7; ++i) args.push_back(Variant::byRef(recordsets[i]));
        args.insert(args.end(), {Variant(false), Variant::byRef(errori), Variant::byRef(warning), info_,
                                 Variant(bloccanti), Variant::byRef(bag_)});
        activated([&] { callByName(obj_, "Cancella", InvokeKind::Method, args); });
        // The recordsets went in by reference, so these slots show whatever the member left there,
        // which may be other objects than the ones in `array`.
        return recordsets;
    }
};

TEST_P(CustomerDelete, EveryTableOfTheRecordGoesAndTheSubjectStays) {
    addCustomer("000001");
    addCustomer("000002");
    Variant errori;
    Variant array = readCustomer("000001", errori);
    // Six tables with one row and two bank rows make 8. Without this check, a fixture that
    // inserted nothing would let the zero count after the delete pass.
    ASSERT_EQ(recordRows("000001"), 8);
    publicDelete(array, errori);
    // The streamed message is evaluated only when the assertion fails, so entry 1 is read only
    // when the list is not empty.
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(recordRows("000001"), 0) << "the main-bank row too";
    // The second customer has rows of the same shape, so a delete that missed the code in its
    // condition on some table would show here.
    EXPECT_EQ(recordRows("000002"), 8);
    EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = '000001'"), 1);
    // The last vote is the one that counts here: a delete without errors ends by voting to commit,
    // and the refused delete in the next test ends with SetAbort.
    EXPECT_EQ(customerVotes().back(), "SetComplete");
}

TEST_P(CustomerDelete, AFailedDeleteHandsTheRecordBackThroughThePublicMember) {
    addCustomer("000001");
    Variant errori;
    Variant array = readCustomer("000001", errori);
    // An error the caller's list already holds stops the delete before any table.
    CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
        ->AggiungiErrore(errori, 1, "prima", "test", "", Variant(true), Variant(int32_t{0}));
    std::vector<Variant> args = publicDelete(array, errori);
    // Still the one entry put in above: the refused delete adds no error of its own to the
    // caller's list.
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_EQ(recordRows("000001"), 8);
    EXPECT_EQ(customerVotes().back(), "SetAbort");
    // The arguments now hold the copies, whose rows are not marked deleted.
    for (int32_t i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(args[i].holdsObject());
        Ref<ado::Recordset> back = args[i].asObject<ado::Recordset>();
        // A different object from the one passed in shows that the member replaced the argument.
        // The arguments count from 1 and the array from 0, hence i - 1.
        EXPECT_NE(back.get(), rs(array, i - 1).get());
        // A filter left on the copy could hide rows from the loop, so it is lifted first.
        // MoveFirst needs at least one row, which holds here because addCustomer fills all seven
        // tables.
        back->setFilter(ado::adFilterNone);
        for (back->MoveFirst(); !back->Eof(); back->MoveNext()) EXPECT_NE(back->Status(), 4);
    }
}

TEST_P(CustomerDelete, TheAccountingModuleHearsOfTheDeleteFirst) {
    addCustomer("000001");
    // The module has to be active before the delete runs, since the session information travels
    // with the call as one of its arguments.
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    Variant errori;
    Variant array = readCustomer("000001", errori);
    publicDelete(array, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    // The test sees the hook through the row it leaves in SY_TRACE, whose text carries the kind
    // and code of the customer. A count of exactly 1 also rules out a second call.
    EXPECT_EQ(count("SY_TRACE", "des_trace = 'clsCoGesCliFor.AllineaPrimaCancella C 000001 3'"), 1);
    EXPECT_EQ(recordRows("000001"), 0);
}

TEST_P(CustomerDelete, TheRecordGoesToXmlAndIsDeletedByTheKeyOfTheRoot) {
    addCustomer("000001");
    // The XML entry points are reached through a second interface of the same object, so the
    // assertion checks that the class offers it before anything is called.
    auto xml = obj_.asObject<framework::ICorrelationXml>();
    ASSERT_TRUE(xml);
    Variant errori, warning;
    std::string doc;
    Variant key = clifor("000001");
    EXPECT_TRUE(xml->ReadToXml(tx_, info_, key, errori, warning, false, true, doc));
    EXPECT_NE(doc.find("CO_CLIFOR_BANCHE"), std::string::npos);
    EXPECT_NE(doc.find("000001"), std::string::npos);
    Variant missing = clifor("999999");
    std::string none;
    // A key with no record gives False, an empty document and an error in the list, not an
    // exception.
    EXPECT_FALSE(xml->ReadToXml(tx_, info_, missing, errori, warning, false, true, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(vb::CStr(entryValue(errori, 1, 0)), "Recordset di testata vuoto");

    // The failed read left its error in the list, and an error already there stops a delete, as
    // the refused-delete test shows for the public member. The list is therefore emptied first.
    errori = Variant();
    // The delete names the record on its root element.
    const std::string del = "<Record ind_clifor=\"C\" cod_clifor=\"000001\"><ind_clifor>C</ind_clifor>"
                            "<cod_clifor>000001</cod_clifor></Record>";
    EXPECT_TRUE(xml->DeleteFromXml(tx_, info_, del, errori, warning, false, true))
        << (entryCount(errori) ? vb::CStr(entryValue(errori, 1, 0)) : "");
    EXPECT_EQ(recordRows("000001"), 0);
    // An unclosed tag cannot be parsed; the call answers False instead of throwing.
    EXPECT_FALSE(xml->DeleteFromXml(tx_, info_, "<Record", errori, warning, false, true));
}

// A customer made as the system makes one, with rows that its read leaves
// out: an account that the chart no longer holds and the turnover of a year
// that its activity no longer has (both written by the customer's import),
// and its e-mail address and point-of-sale code saved by their own
// correlations.
class CustomerOwnRows : public DetailTest {
protected:
    // Adds what the imports refer to beyond the base fixture's rows: a point of sale, account C09
    // and year 2023 of activity A1. The last two exist so that the test can remove them later. A
    // fatal failure in the base SetUp returns only from that function, hence the check.
    void SetUp() override {
        DetailTest::SetUp();
        if (HasFatalFailure()) return;
        exec("INSERT INTO DT_PUNTO_VENDITA (cod_punto_vendita, des_punto_vendita) VALUES ('PV1', 'Centro')");
        exec("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C09', 'Clienti da chiudere')");
        exec("INSERT INTO CO_ATTIVITA_CONT (cod_attivita_cont, num_esercizio, ind_stato_eserc_cg) VALUES ('A1', 2023, 'C')");
    }
    // Saves one document through the SaveFromXml of the class named by `progId`. The result is
    // both checked and returned, so a caller can stop at the first failed import; the message
    // prints the document as well.
    bool importDoc(const char* progId, const std::string& doc) {
        Variant obj(CreateObject(progId)), errori, warning;
        std::vector<Variant> a{Variant::byRef(tx_), info_, Variant(doc), Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(true)};
        const bool ok = call(obj, "SaveFromXml", a).asBool();
        EXPECT_TRUE(ok) << (entryCount(errori) ? vb::CStr(entryValue(errori, 1, 0)) : "") << doc;
        return ok;
    }
    // Builds the customer in dependency order: the subject, the customer with its accounts and
    // turnover, then the e-mail and point-of-sale rows, which are added to a customer already
    // saved. An ASSERT in here leaves only this helper, so callers must test HasFatalFailure.
    void importCustomer(const std::string& code) {
        const std::string key = "<ind_clifor>C</ind_clifor><cod_clifor>" + code + "</cod_clifor>";
        auto account = [&](const char* a) {
            return "<CO_CLIFOR_PIACONT>" + key + "<cod_piacont>" + a + "</cod_piacont><flg_default>0</flg_default>"
                   "</CO_CLIFOR_PIACONT>";
        };
        // The year serves as both the financial year and the calendar year, so turnover("2023")
        // hangs entirely on the 2023 row of CO_ATTIVITA_CONT.
        auto turnover = [&](const char* year) {
            return "<CO_CLIFOR_ESER>" + key + "<cod_attivita_cont>A1</cod_attivita_cont><num_esercizio>" + year +
                   "</num_esercizio><num_anno>" + year + "</num_anno><num_mese>1</num_mese><val_fatturato>100"
                   "</val_fatturato></CO_CLIFOR_ESER>";
        };
        ASSERT_TRUE(importDoc(kSubjects, "<Record operation=\"Insert\"><CA_ANAGRAFICHE><cod_anagra>" + code +
                                             "</cod_anagra><des_ragsoc>Neri</des_ragsoc><cod_naz>IT</cod_naz>"
                                             "<flg_pers_fis>0</flg_pers_fis></CA_ANAGRAFICHE></Record>"));
        ASSERT_TRUE(importDoc(kCustomers, "<Record operation=\"Insert\"><CO_CLIFOR>" + key +
                                              "<flg_cc_estero>0</flg_cc_estero><flg_saldi_valuta>0</flg_saldi_valuta>"
                                              "</CO_CLIFOR>" + account("C01") + account("C09") + turnover("2023") +
                                              turnover("2024") + "</Record>"));
        // Both classes follow the same steps: read the record by the customer's key, add one row
        // to the recordset at position 1 and save the whole array. Only the ProgID and the row's
        // columns differ.
        for (const HeaderClass& c : {HeaderClass{kMails, {{"prg_riga", Variant(int32_t{1})}, {"ind_sede", Variant("D")},
                                                          {"cdn_sede", Variant(int32_t{1})},
                                                          {"des_email_a", Variant("a@example.com")}}},
                                     HeaderClass{kPointsOfSale, {{"cod_punto_vendita", Variant("PV1")}}}}) {
            use(c.progId);
            Variant errori, warning, gestVal = Variant::nothing();
            Variant array = readRecord({Variant("C"), Variant(code)}, errori);
            addRow(rs(array, 1), c.row);
            activated([&] { corr_->Salva(tx_, array, false, kSaveAll, errori, warning, gestVal, info_, true, bag_); });
            ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        }
        // The loop leaves the fixture on the last detail class. Without this, the later
        // readCustomer and public calls would not go to the customer class.
        use(kCustomers);
    }
    // The customer's rows: its record and each table of its own.
    int64_t held(const std::string& code) {
        // Counts nine tables: the seven of the record plus DT_CLIFOR_CORR and CO_CLIFOR_EMAIL,
        // whose rows belong to the customer although its own correlation does not read them.
        int64_t n = 0;
        for (const char* t : {"CO_CLIFOR", "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER", "CO_CLIFOR_PROG",
                              "CO_DICH_INT", "CO_CLIFOR_BANCHE", "DT_CLIFOR_CORR", "CO_CLIFOR_EMAIL"})
            n += count(t, "cod_clifor = '" + code + "'");
        return n;
    }
    // One detail correlation to save through: its ProgID and the column values of the single row
    // to add.
    struct HeaderClass {
        const char* progId;
        std::vector<std::pair<const char*, Variant>> row;
    };
};

// Each road deletes its own customer, so one that leaves rows behind does not disturb the next.
// All three are imported before the lookup rows go, because the imports are made while the account
// and the year still exist.
TEST_P(CustomerOwnRows, EveryDeleteRoadTakesTheRowsThatAreTheCustomersAlone) {
    enum class Road { LateBound, Xml, Host };
    struct Case {
        const char* what;
        const char* code;
        Road road;
    } cases[] = {{"the public delete, late-bound", "000031", Road::LateBound},
                 {"the delete from XML", "000032", Road::Xml},
                 {"orvhost delete", "000033", Road::Host}};
    for (const Case& c : cases) {
        importCustomer(c.code);
        if (HasFatalFailure()) return;
    }
    // The chart loses the account and the activity its year: the read no longer shows their rows.
    exec("DELETE FROM CO_PIACONT WHERE cod_piacont = 'C09'");
    // With 2023 gone, one of the two turnover rows of each customer loses its match in the inner
    // join, as the C09 account row does through the line above.
    exec("DELETE FROM CO_ATTIVITA_CONT WHERE num_esercizio = 2023");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record, its totals row, two accounts, two turnover rows, an e-mail row and a code row.
        ASSERT_EQ(held(c.code), 8);
        Variant errori, warning;
        Variant array = readCustomer(c.code, errori);
        ASSERT_EQ(entryCount(errori), 0);
        // Two account rows are stored but one is read, C01; likewise the next line finds only the
        // 2024 turnover. This proves that the delete faces rows absent from the recordsets it is
        // given.
        EXPECT_EQ(rs(array, 1)->RecordCount(), 1);
        EXPECT_EQ(rs(array, 3)->RecordCount(), 1);
        switch (c.road) {
            case Road::LateBound: {
                // Sized before the references are taken, for the same reason as in publicDelete,
                // but counted from 0 here because no result is looked up by argument position.
                std::vector<Variant> recordsets(7);
                for (int32_t i = 0; i < 7; ++i) recordsets[i] = Variant(rs(array, i));
                std::vector<Variant> args{Variant::byRef(tx_)};
                for (Variant& r : recordsets) args.push_back(Variant::byRef(r));
                args.insert(args.end(), {Variant(false), Variant::byRef(errori), Variant::byRef(warning), info_,
                                         Variant(true), Variant::byRef(bag_)});
                callPublic("Cancella", args);
                EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
                break;
            }
            // The key stands only in the attributes of an empty root element, so the delete has to
            // find the record by itself: no recordset and no child element helps it.
            case Road::Xml: {
                std::vector<Variant> args{Variant::byRef(tx_), info_,
                                          Variant("<Record owner=\"ORVBGAnag.clsCrCliFor\" ind_clifor=\"C\" cod_clifor=\"" +
                                                  std::string(c.code) + "\"/>"),
                                          Variant::byRef(errori), Variant::byRef(warning), Variant(false), Variant(true)};
                EXPECT_TRUE(callPublic("DeleteFromXml", args).asBool())
                    << (entryCount(errori) ? vb::CStr(entryValue(errori, 1, 0)) : "");
                break;
            }
            case Road::Host: {
                namespace fs = std::filesystem;
                // The document goes beside the registry file, so ORV_REGISTRY must be set when
                // this test runs.
                const fs::path doc = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "delete-own-rows.xml";
                // The stream is a temporary that closes at the end of the statement, so the file
                // is complete before the host opens it.
                std::ofstream(doc) << "<Record owner=\"ORVBGAnag.clsCrCliFor\" ind_clifor=\"C\" cod_clifor=\"" << c.code
                                   << "\"/>";
                ::setenv("ORV_UTENTE", kUser, 1);
                // The host takes its user from the environment; the variable is set just for this
                // run and removed after it, so later tests do not inherit it.
                const Outcome d = orvhost({"delete", doc.string()});
                ::unsetenv("ORV_UTENTE");
                EXPECT_EQ(d.rc, 0) << d.out << d.err;
                break;
            }
        }
        // Zero covers the hidden account and turnover rows and the e-mail and point-of-sale rows,
        // not just those the read returned. The subject must still be there.
        EXPECT_EQ(held(c.code), 0);
        EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = '" + std::string(c.code) + "'"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerOwnRows, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// The two lists match by position, one type letter per column: CO_CLIFOR_ESER has six of each.
// CO_DICH_INT and CO_CLIFOR_BANCHE answer with empty lists, and so does "co_clifor", which shows
// that the table name is matched by case.
TEST_P(CustomerDelete, FilterKeysByTable) {
    struct Case {
        const char* table;
        const char* columns;
        const char* types;
    } cases[] = {
        {"CO_CLIFOR", "ind_clifor cod_clifor", "C V"},
        {"CO_CLIFOR_SALDI_V", "ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta",
         "C V V V I V V"},
        {"CO_CLIFOR_ESER", "ind_clifor cod_clifor cod_attivita_cont num_esercizio num_anno num_mese", "C V V I I I"},
        {"CO_DICH_INT", "", ""},
        {"CO_CLIFOR_BANCHE", "", ""},
        {"co_clifor", "", ""},
    };
    // Turns a returned array into one space-separated string to compare with the table above. An
    // array that was never allocated has no bounds to walk, so it becomes the empty string that
    // the tables without keys expect.
    auto joined = [](const Variant& v) {
        std::string out;
        const SafeArray& a = v.deref().asArray();
        if (a.allocated())
            for (int32_t i = a.lbound(); i <= a.ubound(); ++i) out += (out.empty() ? "" : " ") + vb::CStr(a.at(i));
        return out;
    };
    for (const Case& c : cases) {
        Variant columns, types;
        std::vector<Variant> args{Variant(c.table), Variant::byRef(columns), Variant::byRef(types)};
        callByName(obj_, "CampiPerFiltroDettagliDocumento", InvokeKind::Method, args);
        EXPECT_EQ(joined(columns), c.columns) << c.table;
        EXPECT_EQ(joined(types), c.types) << c.table;
    }
}

// The day asked for is 1 June 2024. A public administration code counts with no start date or with
// one on that day, so the limit is inclusive; a start on 2 June gives no flow, even with the hub
// flag set but no business-to-business date. Kind F never counts as a customer.
TEST_P(CustomerDelete, TheInvoicingFlowOfACustomerAtADate) {
    const Variant day = Variant(vb::DateSerial(2024, 6, 1));
    struct Case {
        const char* what;
        const char* kind;
        Variant ipa, fe, hub, b2b;
        const char* flow;
    } cases[] = {
        {"public administration from no date", "C", Variant("UFX1"), Variant(Null{}), Variant(Null{}), Variant(Null{}),
         "PA"},
        {"public administration from the day", "C", Variant("UFX1"), day, Variant(Null{}), Variant(Null{}), "PA"},
        {"public administration from the next day", "C", Variant("UFX1"), Variant(vb::DateSerial(2024, 6, 2)),
         Variant("1"), Variant(Null{}), ""},
        {"business to business", "C", Variant(Null{}), Variant(Null{}), Variant("1"), day, "B2B"},
        {"no flow", "C", Variant(Null{}), Variant(Null{}), Variant(Null{}), Variant(Null{}), ""},
        {"a supplier is no customer", "F", Variant("UFX1"), Variant(Null{}), Variant(Null{}), Variant(Null{}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses code 000001, so the previous row has to go first. CO_CLIFOR alone is
        // enough for these queries; no subject or detail row is inserted.
        exec("DELETE FROM CO_CLIFOR");
        exec("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, cod_ipa, dat_ini_fe, ind_mod_invio_hub, "
                      "dat_ini_b2b, prg_net) VALUES (?, '000001', ?, ?, ?, ?, 1)",
                      std::vector<Variant>{Variant(c.kind), c.ipa, c.fe, c.hub, c.b2b});
        Variant flow;
        std::vector<Variant> args{Variant::byRef(tx_), Variant("000001"), day, Variant::byRef(flow)};
        const Variant found = callByName(obj_, "ClienteFE", InvokeKind::Method, args);
        EXPECT_EQ(vb::CStr(flow), c.flow);
        // The expected result is True exactly when the flow text is not empty, that is, when its
        // first character is not the terminator.
        EXPECT_EQ(found.asBool(), *c.flow != 0);
        std::vector<Variant> pa{Variant::byRef(tx_), Variant("000001"), day};
        // This query is narrower than ClienteFE: for the business-to-business case the first
        // answers True and this one False.
        EXPECT_EQ(callByName(obj_, "ClienteFatturaPA", InvokeKind::Method, pa).asBool(), std::string(c.flow) == "PA");
    }
}

// The risk figures for a caller that holds only descriptions of its connection
// and a token of its open transaction: they see what that transaction wrote,
// and neither the binding nor the connection outlives the call.
TEST_P(CustomerDelete, TheRiskFiguresOfACustomerFromTheDescriptionsOfTheCallersContext) {
    const std::string connection =
        "<Connessione><StringaDatabase>" + setting() + "</StringaDatabase>"
        "<InfoSystemDaTransazione>1</InfoSystemDaTransazione></Connessione>";
    exec("INSERT INTO CO_CLIFOR_PROG (ind_clifor, cod_clifor, num_insoluti, val_insoluti, val_ordini, prg_net) "
         "VALUES ('C', '000001', 2, 150, 50, 1)");
    // Returns the four output figures in a fixed order: risk, overdue, unpaid amount, number
    // unpaid. The token varies per call, while the connection description and the date stay the
    // same.
    auto risk = [&](const std::string& token, const char* code) {
        Variant rischio, scaduto, insoluti, numero;
        std::vector<Variant> args{Variant(connection), Variant(""), Variant(token), Variant("A1"),
                                  Variant(int32_t{2024}), Variant(code), Variant(vb::DateSerial(2024, 6, 1)),
                                  Variant::byRef(rischio), Variant::byRef(scaduto), Variant::byRef(insoluti),
                                  Variant::byRef(numero)};
        callByName(obj_, "InfoRischioContropWeb", InvokeKind::Method, args);
        return std::vector<double>{vb::CDbl(rischio), vb::CDbl(scaduto), vb::CDbl(insoluti), vb::CDbl(numero)};
    };
    // The risk is the unpaid amount plus the orders, 150 + 50 = 200; nothing is overdue, and the 2
    // comes from num_insoluti. A customer with no row gives four zeros, not an error.
    EXPECT_EQ(risk("   ", "000001"), (std::vector<double>{200, 0, 150, 2})) << "a blank token binds nothing";
    EXPECT_EQ(risk("", "000002"), (std::vector<double>{0, 0, 0, 0}));

    // A row the caller's open transaction wrote is seen through its token.
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    // The mode returned by the opening is handed back to ChiudiCn below, so the two calls must
    // stay paired.
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    db->EseguiSQL(tx_, "INSERT INTO CO_CLIFOR_PROG (ind_clifor, cod_clifor, num_insoluti, val_insoluti, prg_net) "
                       "VALUES ('C', '000003', 1, 10, 1)", Variant::missing());
    // The row is not committed yet, so the 10 can only be seen from inside the transaction that
    // the token names. No order value was inserted, and the risk is the unpaid 10 alone.
    EXPECT_EQ(risk(vb::CStr(getProperty(tx_, "Token")), "000003"), (std::vector<double>{10, 0, 10, 1}));
    // False rolls back. That the row is then gone shows that the call above neither committed nor
    // ended the caller's transaction.
    db->TerminaTransazione(tx_, false);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(count("CO_CLIFOR_PROG", "cod_clifor = '000003'"), 0);

    // A description that names no database is refused before anything is opened.
    std::vector<Variant> bad{Variant("<Connessione/>"), Variant(""), Variant(""), Variant("A1"), Variant(int32_t{2024}),
                             Variant("000001"), Variant(vb::DateSerial(2024, 6, 1)), Variant(), Variant(), Variant(),
                             Variant()};
    EXPECT_THROW(callByName(obj_, "InfoRischioContropWeb", InvokeKind::Method, bad), ComError);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerDelete, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
