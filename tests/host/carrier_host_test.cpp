// orvhost and the sample carrier document end to end on both engines: init
// grants the carrier rights, the sample subjects and then their carrier
// import (twice: the second run updates), the carrier exports with its
// vehicles and its own plate among them, and a delete document removes the
// carrier with every vehicle while its subject stays; a vehicle without owner
// (an empty owner element, or an empty text kept by an earlier version and
// made Null by init) makes the same round trip.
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

// A vehicle without owner: its document gives the owner as an empty element
// (as an earlier version's export wrote it); the import keeps it as no owner,
// and the carrier goes out, is deleted and comes back in.
TEST_P(HostCarriers, AVehicleWithoutOwnerExportsDeletesAndImportsAgain) {
    ASSERT_EQ(import("subjects").rc, 0);
    const fs::path dir = fs::path(std::getenv("ORV_REGISTRY")).parent_path();
    const fs::path in = dir / "carrier-no-owner.xml", out = dir / "carrier-exported.xml", del = dir / "delete-carrier.xml";
    std::ofstream(in) << "<Record operation=\"UpdateInsert\"><CO_VETTORI><cod_vettore>000103</cod_vettore>"
                         "<sig_targa>NA123BC</sig_targa></CO_VETTORI><CO_VETTORI_MEZ><cod_vettore>000103</cod_vettore>"
                         "<sig_targa>NA456DE</sig_targa><cod_propr></cod_propr></CO_VETTORI_MEZ><CO_VETTORI_MEZ>"
                         "<cod_vettore>000103</cod_vettore><sig_targa>NA789FG</sig_targa><cod_propr/></CO_VETTORI_MEZ>"
                         "</Record>";
    std::ofstream(del) << "<Record owner=\"ORVBGAnag.clsCrVettori\" cod_vettore=\"000103\"/>";
    Outcome r = orvhost({"import", in.string()});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("IMPORTATO"), std::string::npos) << r.out;
    EXPECT_EQ(rows("CO_VETTORI_MEZ", "cod_propr IS NULL"), 3);
    for (int trip = 0; trip < 2; ++trip) {
        SCOPED_TRACE(trip == 0 ? "first trip" : "second trip");
        Outcome e = orvhost({"export", "ORVBGAnag.clsCrVettori", "000103"});
        ASSERT_EQ(e.rc, 0) << e.err;
        std::ofstream(out) << e.out;
        Outcome d = orvhost({"delete", del.string()});
        ASSERT_EQ(d.rc, 0) << d.out << d.err;
        EXPECT_EQ(rows("CO_VETTORI") + rows("CO_VETTORI_MEZ"), 0);
        Outcome back = orvhost({"import", out.string()});
        ASSERT_EQ(back.rc, 0) << back.out << back.err;
        EXPECT_NE(back.out.find("IMPORTATO"), std::string::npos) << back.out;
        EXPECT_EQ(rows("CO_VETTORI_MEZ", "cod_vettore = '000103' AND cod_propr IS NULL"), 3);
    }
}

// A vehicle that an earlier version stored with an empty owner text, before
// the references held: init makes it no owner, and the carrier goes out, is
// deleted and comes back in.
TEST_P(HostCarriers, AnEmptyOwnerKeptByAnEarlierVersionBecomesNoOwnerAtInit) {
    ASSERT_EQ(import("subjects").rc, 0);
    ASSERT_EQ(import("carriers").rc, 0);
    // The row as an earlier version left it (the fixture's connection does not check references).
    raw().execute("UPDATE CO_VETTORI_MEZ SET cod_propr = '' WHERE sig_targa = 'NA456DE'", {});
    Outcome init = orvhost({"init"});
    ASSERT_EQ(init.rc, 0) << init.err;
    EXPECT_NE(init.out.find("1 riferimento vuoto reso Null"), std::string::npos) << init.out;
    EXPECT_EQ(rows("CO_VETTORI_MEZ", "sig_targa = 'NA456DE' AND cod_propr IS NULL"), 1);
    EXPECT_NE(orvhost({"init"}).out.find(" è aggiornato"), std::string::npos);

    const fs::path dir = fs::path(std::getenv("ORV_REGISTRY")).parent_path();
    const fs::path out = dir / "carrier-exported.xml", del = dir / "delete-carrier.xml";
    Outcome e = orvhost({"export", "ORVBGAnag.clsCrVettori", "000103"});
    ASSERT_EQ(e.rc, 0) << e.err;
    std::ofstream(out) << e.out;
    std::ofstream(del) << "<Record owner=\"ORVBGAnag.clsCrVettori\" cod_vettore=\"000103\"/>";
    ASSERT_EQ(orvhost({"delete", del.string()}).rc, 0);
    Outcome back = orvhost({"import", out.string()});
    ASSERT_EQ(back.rc, 0) << back.out << back.err;
    EXPECT_EQ(rows("CO_VETTORI_MEZ", "cod_vettore = '000103'"), 3);
    EXPECT_EQ(rows("CO_VETTORI_MEZ", "sig_targa = 'NA456DE' AND cod_propr IS NULL"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostCarriers, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
