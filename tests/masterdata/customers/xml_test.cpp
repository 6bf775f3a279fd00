// The customer/supplier save from XML on both engines, through the filler
// ORVBGAnag.clsCrCliForXML loaded by ProgID: the operation matrix (Insert,
// Update, UpdateInsert against a customer present and absent, an unknown
// operation), the detail elements (an account row found by its key or added,
// the totals element of an insertion filling the new record's totals row, the
// bank rows by their own key), the whole foreign account number, and the
// report line of the import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/correlation/xml_entry_points.h"
#include "tests/masterdata/customers/customer_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kFiller = "ORVBGAnag.clsCrCliForXML";

std::string customerDoc(const std::string& operation, const std::string& code, const std::string& details = "") {
    return "<Record operation=\"" + operation + "\" owner=\"ORVBGAnag.clsCrCliFor\"><CO_CLIFOR><ind_clifor>C</ind_clifor>"
           "<cod_clifor>" + code + "</cod_clifor><des_campo_libero1>Da XML</des_campo_libero1>"
           "<flg_cc_estero>0</flg_cc_estero></CO_CLIFOR>" + details + "</Record>";
}

std::string accountElement(const char* piacont, const char* flag) {
    return std::string("<CO_CLIFOR_PIACONT><ind_clifor>C</ind_clifor><cod_clifor>000001</cod_clifor><cod_piacont>") +
           piacont + "</cod_piacont><flg_default>" + flag + "</flg_default></CO_CLIFOR_PIACONT>";
}

class CustomerXml : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        if (HasFatalFailure()) return;
        exec("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C02', 'Clienti estero')");
        addCustomer("000001");
        addSubject("000002", "Verdi");
    }
    bool saveXml(const std::string& doc, Variant& errori, Variant& warning) {
        auto xml = obj_.asObject<framework::ICorrelationXml>();
        return xml->SaveFromXml(tx_, info_, doc, errori, warning, false, true);
    }
    static std::string entries(const Variant& list) {
        std::string s;
        for (int32_t i = 0; i < entryCount(list); ++i) s += vb::CStr(entryValue(list, 1, i)) + "; ";
        return s;
    }
};

TEST_P(CustomerXml, TheOperationDecidesBetweenANewCustomerAndTheStoredOne) {
    struct Case {
        const char* operation;
        const char* code;  // 000001 is stored, 000002 is a subject without a customer
        bool saved;
        const char* error;  // the entry of a refused document, when it is the filler's
        int64_t customers;  // CO_CLIFOR rows afterwards
    } cases[] = {
        {"Insert", "000002", true, "", 2},
        {"Insert", "000001", false, "", 1},  // the stored key: refused by the database
        {"Update", "000001", true, "", 1},
        {"Update", "000002", false, "Elemento non trovato per tipo operazione Update: nessun record con ind_clifor=C cod_clifor=000002", 1},
        {"UpdateInsert", "000001", true, "", 1},
        {"UpdateInsert", "000002", true, "", 2},
        {"insert", "000002", false, "Tipo operazione non riconosciuta: \"insert\" (le operazioni ammesse sono Insert, Update e UpdateInsert, nell'attributo operation dell'elemento radice)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.code);
        for (const char* t : {"CO_CLIFOR", "CO_CLIFOR_PROG", "CO_CLIFOR_PIACONT"})
            exec(std::string("DELETE FROM ") + t + " WHERE cod_clifor = '000002'");
        exec("UPDATE CO_CLIFOR SET des_campo_libero1 = 'prima'");
        Variant errori, warning;
        const bool ok = saveXml(customerDoc(c.operation, c.code), errori, warning);
        EXPECT_EQ(ok, c.saved) << entries(errori);
        EXPECT_EQ(count("CO_CLIFOR"), c.customers);
        if (c.saved) {
            EXPECT_EQ(str(scalar("SELECT des_campo_libero1 FROM CO_CLIFOR WHERE cod_clifor = ?", {Variant(c.code)})),
                      "Da XML");
            EXPECT_EQ(count("CO_CLIFOR_PROG", std::string("cod_clifor = '") + c.code + "'"), 1);
            ASSERT_GE(entryCount(warning), 1);
            EXPECT_EQ(vb::CStr(entryValue(warning, 1, entryCount(warning) - 1)),
                      std::string(" IMPORTATO Cliente/Fornitore: ") + c.code);
        } else {
            EXPECT_EQ(count("CO_CLIFOR", "des_campo_libero1 = 'Da XML'"), 0);
            ASSERT_GE(entryCount(errori), 1);
            if (*c.error) {
                EXPECT_EQ(vb::CStr(entryValue(errori, 1, 0)), c.error);
                EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), -1);
                EXPECT_EQ(vb::CStr(entryValue(errori, 2, 0)), kFiller);
            }
        }
    }
}

TEST_P(CustomerXml, DetailElementsGoToTheRowOfTheirKeyOrANewOne) {
    const std::string account = accountElement("C01", "0") + accountElement("C02", "1");
    // Bank rows by their own key: the main bank's, which the read hides, and
    // the other stored one are updated, an unknown key is a new row.
    auto bank = [](const char* last, const char* main, const char* banca) {
        return std::string("<CO_CLIFOR_BANCHE><ind_clifor>C</ind_clifor><cod_clifor>000001</cod_clifor>"
                           "<guid_banche>{B0000000-0000-0000-0000-000001") + last + "}</guid_banche><flg_banca_princ>" +
               main + "</flg_banca_princ><cod_banca>" + banca + "</cod_banca><cod_agenzia>01</cod_agenzia>"
               "<sig_ccbanc>1000</sig_ccbanc><cod_tipo_pag>" + banca + "</cod_tipo_pag></CO_CLIFOR_BANCHE>";
    };
    const std::string banks =
        bank("000001", "1", "03069") + bank("000002", "0", "05035") + bank("000009", "0", "99999");
    Variant errori, warning;
    ASSERT_TRUE(saveXml(customerDoc("Update", "000001", account + banks), errori, warning)) << entries(errori);
    EXPECT_EQ(count("CO_CLIFOR_PIACONT", "cod_clifor = '000001'"), 2);
    EXPECT_EQ(str(scalar("SELECT flg_default FROM CO_CLIFOR_PIACONT WHERE cod_piacont = 'C01'")), "0");
    EXPECT_EQ(str(scalar("SELECT flg_default FROM CO_CLIFOR_PIACONT WHERE cod_piacont = 'C02'")), "1");
    EXPECT_EQ(count("CO_CLIFOR_BANCHE"), 3);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "guid_banche LIKE '%000001000001}' AND flg_banca_princ = '1' AND "
                                        "cod_banca = '03069' AND cod_tipo_pag = '03069'"),
              1);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "guid_banche LIKE '%000001000002}' AND cod_banca = '05035'"), 1);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "guid_banche LIKE '%000001000009}' AND cod_banca = '99999'"), 1);

    // An insertion's totals element fills the totals row of the new record: one row, with its values.
    errori = Variant();
    warning = Variant();
    const std::string totals = "<CO_CLIFOR_PROG><ind_clifor>C</ind_clifor><cod_clifor>000002</cod_clifor>"
                               "<num_insoluti>3</num_insoluti></CO_CLIFOR_PROG>";
    ASSERT_TRUE(saveXml(customerDoc("Insert", "000002", totals), errori, warning)) << entries(errori);
    EXPECT_EQ(count("CO_CLIFOR_PROG", "cod_clifor = '000002'"), 1);
    EXPECT_EQ(vb::CLng(scalar("SELECT num_insoluti FROM CO_CLIFOR_PROG WHERE cod_clifor = '000002'")), 3);
}

// The whole foreign account number a document carries is split over its two
// stored parts, on an insertion and on an update, in the record and in a bank
// row; a document without it keeps the parts it carries, or the stored ones.
TEST_P(CustomerXml, TheWholeForeignNumberADocumentCarriesIsStoredSplit) {
    const std::string whole = "DE89370400440532013000ABCDEFGHIJKLMNOPQR";  // 40 characters: 34 and 6
    const std::string iban = whole.substr(0, 34), bban = whole.substr(34);
    struct Case {
        const char* what;
        const char* operation;
        const char* code;
        std::string whole;       // the element's cod_conto_estero, when not empty
        const char* parts[2];    // the element's IBAN and BBAN parts, when not null
        std::string iban, bban;  // stored afterwards
    } cases[] = {
        {"an insertion with the whole number", "Insert", "000002", whole, {}, iban, bban},
        {"an update with the whole number alone", "Update", "000001", whole, {}, iban, bban},
        {"an update with the two parts alone", "Update", "000001", "", {"NEWIBAN", "NEWBBAN"}, "NEWIBAN", "NEWBBAN"},
        {"an update with neither", "Update", "000001", "", {}, "OLDIBAN", "OLDBBAN"},
    };
    // The account columns of an element; `suffix` tells the record's apart.
    auto columns = [](const Case& c, const std::string& suffix) {
        std::string out;
        if (!c.whole.empty()) out += "<cod_conto_estero>" + c.whole + "</cod_conto_estero>";
        if (c.parts[0])
            out += "<sig_iban" + suffix + ">" + c.parts[0] + "</sig_iban" + suffix + "><sig_bban" + suffix + ">" +
                   c.parts[1] + "</sig_bban" + suffix + ">";
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"CO_CLIFOR_BANCHE", "CO_CLIFOR_PROG", "CO_CLIFOR"})
            exec(std::string("DELETE FROM ") + t + " WHERE cod_clifor = '000002'");
        exec("UPDATE CO_CLIFOR SET flg_cc_estero = '1', sig_iban1 = 'OLDIBAN', sig_bban1 = 'OLDBBAN'");
        exec("DELETE FROM CO_CLIFOR_BANCHE WHERE guid_banche = '{B0000000-0000-0000-0000-000000000077}'");
        exec("INSERT INTO CO_CLIFOR_BANCHE (guid_banche, ind_clifor, cod_clifor, flg_banca_princ, flg_default, "
             "cod_banca, flg_cc_estero, sig_iban, sig_bban, prg_net) VALUES "
             "('{B0000000-0000-0000-0000-000000000077}', 'C', '000001', '0', '0', 'E1', '1', 'OLDIBAN', 'OLDBBAN', 1)");
        const std::string doc =
            std::string("<Record operation=\"") + c.operation + "\"><CO_CLIFOR><ind_clifor>C</ind_clifor><cod_clifor>" +
            c.code + "</cod_clifor><flg_cc_estero>1</flg_cc_estero>" + columns(c, "1") +
            "</CO_CLIFOR><CO_CLIFOR_BANCHE>"
            "<guid_banche>{B0000000-0000-0000-0000-0000000000" + (c.code == std::string("000001") ? "77" : "88") +
            "}</guid_banche><ind_clifor>C</ind_clifor><cod_clifor>" + c.code + "</cod_clifor><flg_banca_princ>0"
            "</flg_banca_princ><cod_banca>E1</cod_banca><flg_cc_estero>1</flg_cc_estero>" + columns(c, "") +
            "</CO_CLIFOR_BANCHE></Record>";
        Variant errori, warning;
        ASSERT_TRUE(saveXml(doc, errori, warning)) << entries(errori);
        const Variant code(std::string(c.code));
        EXPECT_EQ(str(scalar("SELECT flg_cc_estero FROM CO_CLIFOR WHERE cod_clifor = ?", {code})), "1");
        EXPECT_EQ(str(scalar("SELECT sig_iban1 FROM CO_CLIFOR WHERE cod_clifor = ?", {code})), c.iban);
        EXPECT_EQ(str(scalar("SELECT sig_bban1 FROM CO_CLIFOR WHERE cod_clifor = ?", {code})), c.bban);
        const std::string bank = " FROM CO_CLIFOR_BANCHE WHERE cod_clifor = ? AND cod_banca = 'E1'";
        EXPECT_EQ(str(scalar("SELECT sig_iban" + bank, {code})), c.iban);
        EXPECT_EQ(str(scalar("SELECT sig_bban" + bank, {code})), c.bban);
    }
}

// A main-bank row that the document adds to a record without a main bank
// cannot be kept (the record's main bank decides it): the document is
// refused with an entry that names the row, and nothing is written.
TEST_P(CustomerXml, AMainBankRowTheRecordCannotKeepRefusesTheDocument) {
    const std::string doc =
        "<Record operation=\"Insert\"><CO_CLIFOR><ind_clifor>C</ind_clifor><cod_clifor>000002</cod_clifor>"
        "<flg_cc_estero>0</flg_cc_estero></CO_CLIFOR><CO_CLIFOR_BANCHE><guid_banche>"
        "{B0000000-0000-0000-0000-000000000066}</guid_banche><ind_clifor>C</ind_clifor><cod_clifor>000002"
        "</cod_clifor><flg_banca_princ>1</flg_banca_princ><sig_iban>IT60X0542811101000000123456</sig_iban>"
        "</CO_CLIFOR_BANCHE></Record>";
    Variant errori, warning;
    EXPECT_FALSE(saveXml(doc, errori, warning));
    ASSERT_EQ(entryCount(errori), 1) << entries(errori);
    EXPECT_NE(str(entryValue(errori, 1, 0)).find("{B0000000-0000-0000-0000-000000000066}"), std::string::npos)
        << entries(errori);
    EXPECT_EQ(str(entryValue(errori, 3, 0)), "flg_banca_princ");
    ASSERT_GE(entryCount(warning), 1);
    EXPECT_EQ(str(entryValue(warning, 1, entryCount(warning) - 1)), " NON IMPORTATO Cliente/Fornitore: 000002");
    EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = '000002'") + count("CO_CLIFOR_BANCHE", "cod_clifor = '000002'"), 0);
}

// A main-bank row of another key than the stored one (the record exported
// from another database) becomes the record's main bank; the stored one stays
// as an ordinary account, so the record keeps one main bank and every row.
TEST_P(CustomerXml, AMainBankRowOfAnotherKeyTakesThePlaceOfTheStoredOne) {
    const std::string doc =
        "<Record operation=\"UpdateInsert\"><CO_CLIFOR><ind_clifor>C</ind_clifor><cod_clifor>000001</cod_clifor>"
        "<cod_banca1>03069</cod_banca1><cod_agenzia1>01</cod_agenzia1><sig_ccbanc1>1000</sig_ccbanc1>"
        "<flg_cc_estero>0</flg_cc_estero></CO_CLIFOR><CO_CLIFOR_BANCHE><guid_banche>"
        "{B0000000-0000-0000-0000-000000000055}</guid_banche><ind_clifor>C</ind_clifor><cod_clifor>000001"
        "</cod_clifor><flg_banca_princ>1</flg_banca_princ><flg_default>1</flg_default><cod_banca>03069</cod_banca>"
        "<cod_agenzia>01</cod_agenzia><sig_ccbanc>1000</sig_ccbanc><cod_tipo_pag>RB</cod_tipo_pag>"
        "<flg_cc_estero>0</flg_cc_estero></CO_CLIFOR_BANCHE></Record>";
    Variant errori, warning;
    ASSERT_TRUE(saveXml(doc, errori, warning)) << entries(errori);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "cod_clifor = '000001'"), 3);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '1'"), 1);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '1' AND guid_banche = "
                                        "'{B0000000-0000-0000-0000-000000000055}' AND cod_tipo_pag = 'RB'"),
              1);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "flg_banca_princ = '0' AND guid_banche LIKE '%000001000001}'"), 1);
}

TEST_P(CustomerXml, AnElementTheFillerCannotWriteSavesNothing) {
    Variant errori, warning;
    const std::string bad = "<CO_CLIFOR_PIACONT><ind_clifor>C</ind_clifor><cod_clifor>000002</cod_clifor>"
                            "<cod_piacont>C01</cod_piacont><colonna_inesistente>1</colonna_inesistente>"
                            "</CO_CLIFOR_PIACONT>";
    EXPECT_FALSE(saveXml(customerDoc("Insert", "000002", bad), errori, warning));
    EXPECT_GE(entryCount(errori), 1);
    EXPECT_EQ(count("CO_CLIFOR", "cod_clifor = '000002'"), 0);
    EXPECT_EQ(count("CO_CLIFOR_PIACONT", "cod_clifor = '000002'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerXml, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
