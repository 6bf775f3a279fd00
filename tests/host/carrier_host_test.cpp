// orvhost and the sample carrier document end to end on both engines: init
// grants the carrier rights, the sample subjects and then their carrier
// import (twice: the second run updates), the carrier exports with its
// vehicles and its own plate among them, and a delete document removes the
// carrier with every vehicle while its subject stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

using HostCarriers = HostSamples;

TEST_P(HostCarriers, TheSampleCarrierImportsAfterItsSubjectExportsAndDeletes) {
    ASSERT_FALSE(samples("carriers").empty());
    ASSERT_EQ(import("subjects").rc, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first import" : "second import");
        Outcome r = import("carriers");
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("IMPORTATO"), std::string::npos) << r.out;
        EXPECT_EQ(rows("CO_VETTORI"), 1);
        // The two vehicles of the document and the carrier's own plate.
        EXPECT_EQ(rows("CO_VETTORI_MEZ", "cod_vettore = '000103'"), 3);
    }
    EXPECT_EQ(rows("CO_VETTORI_MEZ", "sig_targa = 'NA123BC'"), 1);

    Outcome e = orvhost({"export", "ORVBGAnag.clsCrVettori", "000103"});
    ASSERT_EQ(e.rc, 0) << e.err;
    EXPECT_NE(e.out.find("<des_campo_libero1>Consegne in Campania</des_campo_libero1>"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("<sig_targa>NA789FG</sig_targa>"), std::string::npos) << e.out;
    EXPECT_EQ(orvhost({"export", "ORVBGAnag.clsCrVettori", "000999"}).rc, 1);

    fs::path doc = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "delete-carrier.xml";
    std::ofstream(doc) << "<Record owner=\"ORVBGAnag.clsCrVettori\" cod_vettore=\"000103\"/>";
    Outcome d = orvhost({"delete", doc.string()});
    EXPECT_EQ(d.rc, 0) << d.out << d.err;
    EXPECT_EQ(rows("CO_VETTORI") + rows("CO_VETTORI_MEZ"), 0);
    EXPECT_EQ(rows("CA_ANAGRAFICHE", "cod_anagra = '000103'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostCarriers, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
