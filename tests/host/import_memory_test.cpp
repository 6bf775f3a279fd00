// A long `orvhost import` runs in bounded memory, on both engines: the
// import's own peak memory (its peak less that of the same command line over
// documents that are not there) at 2,000 documents stays within 1 MiB of that
// at 200, beside what SQLite's page cache may fill as the database grows.
// bench/import gives both engines' figures at 1,000, 10,000 and 100,000 documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/host/sample_import.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/import_run.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

class ImportMemory : public HostSamples {
protected:

    // The import's own peak memory in KiB over the first `n` names.
    long ownPeakKiB(const std::vector<std::string>& all, size_t n) {
        const std::vector<std::string> names(all.begin(), all.begin() + static_cast<long>(n));
        // The sanitizer's quarantine of freed blocks would otherwise grow with the work done.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        const std::vector<std::pair<std::string, std::string>> env{
            {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=0"}};
        ImportRun run = runImport(orvhostPath(), folder_, names, env);
        ImportRun alone = runImport(orvhostPath(), folder_, absentNames(names), env);
        EXPECT_EQ(run.rc, 0) << n << " documents";
        EXPECT_EQ(alone.rc, 1) << n << " absent documents";
        return run.peakKb - alone.peakKb;
    }

    fs::path folder_ = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "documents";
};

TEST_P(ImportMemory, PeakMemoryStaysFlatFromTwoHundredToTwoThousandDocuments) {
    const std::vector<std::string> all = writeSubjectDocuments(folder_, 2000);
    const long small = ownPeakKiB(all, 200);
    raw().execute("DELETE FROM CA_ANAGRAFICHE_STO", {});
    raw().execute("DELETE FROM CA_ANAGRAFICHE", {});
    const long large = ownPeakKiB(all, all.size());
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE")), 2000);

    // SQLite keeps up to cache_size pages (KiB when negative) per connection, each with a header of its own.
    long cacheKiB = 0;
    if (engine() == Engine::SQLite) {
        const long pages = vb::CLng(scalar("PRAGMA cache_size"));
        cacheKiB = pages < 0 ? -pages : pages * 4;
        cacheKiB += cacheKiB / 8;
    }
    EXPECT_LT(large - small, 1024 + cacheKiB) << "the import's own peak: " << small << " KiB at 200 documents, "
                                               << large << " KiB at 2,000";
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportMemory, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
