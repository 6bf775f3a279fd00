// orvhost and the sample customer document end to end on both engines: init
// grants the customer rights, the sample subjects and then their customers
// import (twice: the second run updates), the customer exports by its two key
// values, a key that no customer has is refused, and a delete document
// removes the customer with its detail rows while its subject stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

using HostCustomers = HostSamples;

TEST_P(HostCustomers, TheSampleCustomersImportAfterTheirSubjectsExportAndDelete) {
    ASSERT_FALSE(samples("customers").empty());
    ASSERT_EQ(import("subjects").rc, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first import" : "second import");
        Outcome r = import("customers");
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(": IMPORTATO ind_clifor=C cod_clifor=000101"), std::string::npos) << r.out;
        EXPECT_EQ(rows("CO_CLIFOR"), static_cast<int64_t>(samples("customers").size()));
        EXPECT_EQ(rows("CO_CLIFOR_PROG"), rows("CO_CLIFOR"));
    }
    // The main bank of the record has its bank row.
    EXPECT_EQ(rows("CO_CLIFOR_BANCHE", "cod_clifor = '000101' AND flg_banca_princ = '1'"), 1);

    Outcome e = orvhost({"export", "ORVBGAnag.clsCrCliFor", "C", "000101"});
    ASSERT_EQ(e.rc, 0) << e.err;
    EXPECT_NE(e.out.find("<des_campo_libero1>Cliente dal 2019</des_campo_libero1>"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("<CO_CLIFOR_BANCHE>"), std::string::npos) << e.out;
    EXPECT_EQ(orvhost({"export", "ORVBGAnag.clsCrCliFor", "F", "000101"}).rc, 1);

    fs::path doc = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "delete-customer.xml";
    std::ofstream(doc) << "<Record owner=\"ORVBGAnag.clsCrCliFor\" ind_clifor=\"C\" cod_clifor=\"000101\"/>";
    Outcome d = orvhost({"delete", doc.string()});
    EXPECT_EQ(d.rc, 0) << d.out << d.err;
    EXPECT_EQ(rows("CO_CLIFOR") + rows("CO_CLIFOR_PROG") + rows("CO_CLIFOR_BANCHE"), 0);
    EXPECT_EQ(rows("CA_ANAGRAFICHE", "cod_anagra = '000101'"), 1);
    // Deleting it again finds nothing to delete.
    EXPECT_EQ(orvhost({"delete", doc.string()}).rc, 1);
}

// A customer with three banks (its main bank 03069/01620 and two accounts):
// a document that flags one account as the main bank makes it the main bank,
// the record's main bank following it and the old main-bank row staying an
// ordinary account, no account overwritten. Two rows flagged, or a flagged
// row beside another main bank given to the record, are refused in Italian
// and change nothing. An element of no table of the record is a warning
// naming it.
TEST_P(HostCustomers, TheMainBankFlagMovesWithoutOverwritingAnAccount) {
    ASSERT_EQ(import("subjects").rc, 0);
    ASSERT_EQ(import("customers").rc, 0);
    const auto bank = [](const char* guid, const char* banca, const char* agenzia, const char* flag) {
        return std::string("<CO_CLIFOR_BANCHE><guid_banche>") + guid + "</guid_banche><ind_clifor>C</ind_clifor>"
               "<cod_clifor>000101</cod_clifor><cod_banca>" + banca + "</cod_banca><cod_agenzia>" + agenzia +
               "</cod_agenzia><sig_ccbanc>000099</sig_ccbanc><flg_banca_princ>" + flag +
               "</flg_banca_princ><flg_default>0</flg_default><flg_cc_estero>0</flg_cc_estero></CO_CLIFOR_BANCHE>";
    };
    const auto record = [](const std::string& header, const std::string& rows) {
        return "<Record operation=\"Update\"><CO_CLIFOR><ind_clifor>C</ind_clifor><cod_clifor>000101</cod_clifor>" +
               header + "</CO_CLIFOR>" + rows + "</Record>";
    };
    const char* second = "{B0000000-0000-0000-0000-000000000102}";
    const char* third = "{B0000000-0000-0000-0000-000000000103}";
    Outcome added = orvhost({"import", write("accounts.xml", record("", bank(second, "01005", "11111", "0") +
                                                                              bank(third, "02008", "22222", "0") +
                                                                              "<CO_CLIFOR_ALTRO><x>1</x></CO_CLIFOR_ALTRO>"))});
    ASSERT_EQ(added.rc, 0) << added.out << added.err;
    EXPECT_NE(added.out.find("L'elemento CO_CLIFOR_ALTRO non e' stato importato"), std::string::npos) << added.out;
    ASSERT_EQ(rows("CO_CLIFOR_BANCHE", "cod_clifor = '000101'"), 3);
    const auto accounts = [&] {
        std::string out;
        for (const char* where : {"cod_banca = '03069' AND cod_agenzia = '01620'",
                                  "cod_banca = '01005' AND cod_agenzia = '11111'",
                                  "cod_banca = '02008' AND cod_agenzia = '22222'"})
            out += std::to_string(rows("CO_CLIFOR_BANCHE", std::string(where) + " AND flg_banca_princ = '1'")) + "/" +
                   std::to_string(rows("CO_CLIFOR_BANCHE", where)) + " ";
        return out + std::to_string(rows("CO_CLIFOR", "cod_banca1 = '03069' AND cod_agenzia1 = '01620'")) + "/" +
               std::to_string(rows("CO_CLIFOR", "cod_banca1 = '02008' AND cod_agenzia1 = '22222'"));
    };
    ASSERT_EQ(accounts(), "1/1 0/1 0/1 1/0");
    struct Case {
        const char* what;
        std::string doc;
        const char* refusal;  // the entry's words, or none: the flag moves
        const char* after;    // main/rows of 03069, 01005, 02008; the record's 03069/02008
    } cases[] = {
        {"two rows flagged", record("", bank(second, "01005", "11111", "1") + bank(third, "02008", "22222", "1")),
         "sono indicate tutte come banca principale", "1/1 0/1 0/1 1/0"},
        {"a flagged row beside another main bank of the record",
         record("<cod_banca1>01005</cod_banca1><cod_agenzia1>11111</cod_agenzia1>",
                bank(third, "02008", "22222", "1")),
         "indica un'altra banca principale", "1/1 0/1 0/1 1/0"},
        {"the flag moved", record("", bank(third, "02008", "22222", "1")), nullptr, "0/1 0/1 1/1 0/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = orvhost({"import", write("flag.xml", c.doc)});
        if (c.refusal) {
            EXPECT_EQ(r.rc, 1) << r.out << r.err;
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("NON IMPORTATO"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.rc, 0) << r.out << r.err;
        }
        EXPECT_EQ(accounts(), c.after);
        EXPECT_EQ(rows("CO_CLIFOR_BANCHE", "cod_clifor = '000101'"), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostCustomers, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
