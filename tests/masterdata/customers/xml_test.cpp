// The customer/supplier save from XML on both engines, through the filler
// ORVBGAnag.clsCrCliForXML loaded by ProgID: the operation matrix (Insert,
// Update, UpdateInsert against a customer present and absent, an unknown
// operation), the detail elements (an account row found by its key or added,
// the totals element of an insertion filling the new record's totals row, the
// bank element ignored) and the report line of the import.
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
        auto xml = obj_.asObject<masterdata::ICorrelationXml>();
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
        {"Update", "000002", false, "Elemento non trovato per tipo operazione", 1},
        {"UpdateInsert", "000001", true, "", 1},
        {"UpdateInsert", "000002", true, "", 2},
        {"insert", "000002", false, "Tipo operazione non riconosciuta", 1},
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
    // A bank element is never filled: the stored bank rows stay as they are.
    const std::string bank = "<CO_CLIFOR_BANCHE><ind_clifor>C</ind_clifor><cod_clifor>000001</cod_clifor>"
                             "<guid_banche>{B0000000-0000-0000-0000-000000000009}</guid_banche>"
                             "<cod_banca>99999</cod_banca></CO_CLIFOR_BANCHE>";
    Variant errori, warning;
    ASSERT_TRUE(saveXml(customerDoc("Update", "000001", account + bank), errori, warning)) << entries(errori);
    EXPECT_EQ(count("CO_CLIFOR_PIACONT", "cod_clifor = '000001'"), 2);
    EXPECT_EQ(str(scalar("SELECT flg_default FROM CO_CLIFOR_PIACONT WHERE cod_piacont = 'C01'")), "0");
    EXPECT_EQ(str(scalar("SELECT flg_default FROM CO_CLIFOR_PIACONT WHERE cod_piacont = 'C02'")), "1");
    EXPECT_EQ(count("CO_CLIFOR_BANCHE"), 2);
    EXPECT_EQ(count("CO_CLIFOR_BANCHE", "cod_banca = '99999'"), 0);

    // An insertion's totals element fills the totals row of the new record: one row, with its values.
    errori = Variant();
    warning = Variant();
    const std::string totals = "<CO_CLIFOR_PROG><ind_clifor>C</ind_clifor><cod_clifor>000002</cod_clifor>"
                               "<num_insoluti>3</num_insoluti></CO_CLIFOR_PROG>";
    ASSERT_TRUE(saveXml(customerDoc("Insert", "000002", totals), errori, warning)) << entries(errori);
    EXPECT_EQ(count("CO_CLIFOR_PROG", "cod_clifor = '000002'"), 1);
    EXPECT_EQ(vb::CLng(scalar("SELECT num_insoluti FROM CO_CLIFOR_PROG WHERE cod_clifor = '000002'")), 3);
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
