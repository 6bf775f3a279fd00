// scripts/pg-server never stops or removes a folder it did not make, and
// starts only in an absent or empty one: the files of a folder given by
// mistake stay as they are.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/paths.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int rc = -1;
    std::string err;
};

// scripts/pg-server COMMAND DIR, its exit status and its errors.
Ran pgServer(const std::string& command, const fs::path& dir) {
    const fs::path err = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "pg-server.err";
    const std::string line = "'" + (sourceDir() / "scripts" / "pg-server").string() + "' " + command + " '" +
                             dir.string() + "' >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(PgServer, AFolderItDidNotMakeIsNeitherStartedInNorRemoved) {
    const fs::path base = fs::path(std::getenv("ORV_REGISTRY")).parent_path();
    const fs::path mine = base / "mine";
    fs::create_directories(mine);
    std::ofstream(mine / "keep.txt") << "mine";
    for (const char* command : {"stop", "start"}) {
        SCOPED_TRACE(command);
        const Ran r = pgServer(command, mine);
        EXPECT_EQ(r.rc, 1) << r.err;
        EXPECT_NE(r.err.find(mine.string()), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(mine / "keep.txt"));
        EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 1);
    }
    // An empty folder (a start that failed before its mark) goes; an absent one is nothing to do.
    const fs::path empty = base / "empty";
    fs::create_directories(empty);
    EXPECT_EQ(pgServer("stop", empty).rc, 0);
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_EQ(pgServer("stop", base / "absent").rc, 0);
}

}  // namespace
}  // namespace orv::test
