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

INSTANTIATE_TEST_SUITE_P(Engines, HostCustomers, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
