// Test entry: every test process works in a private folder of its own, made
// afresh (mkdtemp) and removed at the end: it is the process's temporary
// folder (TMPDIR) and holds its registry file unless the caller named one.
// Processes running side by side, or one after a process that was killed,
// never share a registry file or a temporary database file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orv-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir = pattern;
    ::setenv("TMPDIR", dir.c_str(), 1);
    if (!std::getenv("ORV_REGISTRY")) ::setenv("ORV_REGISTRY", (dir / "registry").c_str(), 1);
    // Reports that the jobs print land in the test's folder too.
    if (!std::getenv("ORV_REPORT_DIR")) ::setenv("ORV_REPORT_DIR", (dir / "reports").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
