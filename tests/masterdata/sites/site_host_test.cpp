// orvhost and the sample site documents end to end on both engines: init
// grants the site rights, the sample subjects and then their sites import
// (twice: the second run updates), the site exports by its three key values
// and a delete document removes it with its agent row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

using HostSites = HostSamples;

TEST_P(HostSites, TheSampleSitesImportAfterTheirSubjectsExportAndDelete) {
    ASSERT_FALSE(samples("sites").empty());
    ASSERT_EQ(import("subjects").rc, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first import" : "second import");
        Outcome r = import("sites");
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(" IMPORTATO "), std::string::npos) << r.out;
        EXPECT_EQ(rows("CA_SEDI"), static_cast<int64_t>(samples("sites").size()));
        EXPECT_EQ(rows("CO_SEDI_AGE"), rows("CA_SEDI"));
    }
    Outcome e = orvhost({"export", "ORVBGAnag.clsCrSedi", "000101", "D", "1"});
    ASSERT_EQ(e.rc, 0) << e.err;
    EXPECT_NE(e.out.find("<des_sede>Cantiere di Monza</des_sede>"), std::string::npos) << e.out;
    EXPECT_EQ(orvhost({"export", "ORVBGAnag.clsCrSedi", "000101", "D", "9"}).rc, 1);

    fs::path doc = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "delete-site.xml";
    std::ofstream(doc) << "<Record owner=\"ORVBGAnag.clsCrSedi\" cod_anagra_sede=\"000101\" ind_sede=\"D\" "
                          "cdn_sede=\"1\"/>";
    Outcome d = orvhost({"delete", doc.string()});
    EXPECT_EQ(d.rc, 0) << d.out << d.err;
    EXPECT_EQ(rows("CA_SEDI") + rows("CO_SEDI_AGE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostSites, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
