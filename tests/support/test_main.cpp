// Test entry: every test process works in a private folder of its own, made
// afresh (mkdtemp) and removed at the end: it is the process's temporary
// folder (TMPDIR) and holds its registry file, its settings, its reports and
// its exports. Whatever the environment it starts in says (a user who follows
// the README may have exported ORV_REGISTRY, ORV_DATABASE or ORV_AZIENDA), the
// system's own variables are cleared first, so no test reads or writes the
// user's registry, settings or databases. Processes running side by side, or
// one after a process that was killed, never share a registry file or a
// temporary database file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The system's variables (ORV_...) the user's environment may hold; the test
// run's own settings (ORV_TEST_..., the build folder) stay.
void clearSystemVariables() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        if (name.starts_with("ORV_") && !name.starts_with("ORV_TEST_") && name != "ORV_BUILD_DIR")
            names.emplace_back(name);
    }
    for (const auto& n : names) ::unsetenv(n.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orv-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir = pattern;
    clearSystemVariables();
    ::setenv("TMPDIR", dir.c_str(), 1);
    ::setenv("ORV_REGISTRY", (dir / "registry").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // Reports that the jobs print and files the forms export land in the test's folder too.
    ::setenv("ORV_REPORT_DIR", (dir / "reports").c_str(), 1);
    ::setenv("ORV_EXPORT_DIR", (dir / "exports").c_str(), 1);
    // A SQLite connection of the test or of its children waits for another
    // one's write lock for a minute before it gives up (the system waits 5 s):
    // on a loaded machine a writer may hold the lock past those seconds, and
    // only a hang may decide a test. A test of the busy wait sets its own.
    ::setenv("ORV_BUSY_TIMEOUT_MS", "60000", 1);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
