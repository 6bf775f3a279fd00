// orvhost and the sample site documents end to end on both engines: init
// grants the site rights, the sample subjects and then their sites import
// (twice: the second run updates), the site exports by its three key values
// and a delete document removes it with its agent row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> samples(const char* folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(fs::path(ORV_SOURCE_DIR) / "examples" / folder))
        if (e.path().extension() == ".xml") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class HostSites : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        registerBuiltComponents();
        ::setenv("ORV_UTENTE", "importer", 1);
        Outcome r = orvhost({"init"});
        ASSERT_EQ(r.rc, 0) << r.err;
    }
    void TearDown() override {
        ::unsetenv("ORV_UTENTE");
        DbTest::TearDown();
    }
    Outcome import(const char* folder) {
        std::vector<std::string> args{"import"};
        for (const std::string& f : samples(folder)) args.push_back(f);
        return orvhost(args);
    }
    int64_t rows(const std::string& table) { return vb::CLng(scalar("SELECT COUNT(*) FROM " + table)); }
};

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
