// orvhost init on both engines: the first run creates every catalogue table
// and its seed rows, the second finds the database up to date.
#include <gtest/gtest.h>

#include <cstdio>

#include "suite/schema/catalogue.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

std::string runInit(const std::string& setting) {
    std::string cmd = orvhostPath().string() + " --database '" + setting + "' init 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int rc = ::pclose(p);
    return rc == 0 ? out : "exit " + std::to_string(rc) + ": " + out;
}

class InitCommand : public DbTest {};

TEST_P(InitCommand, CreatesTheDatabaseAndASecondRunChangesNothing) {
    std::string first = runInit(setting());
    EXPECT_NE(first.find("schema statements"), std::string::npos) << first;
    for (const auto& t : schema::tables()) {
        if (t.view) continue;
        EXPECT_NO_THROW(raw().query("SELECT COUNT(*) FROM " + t.name, {})) << t.name;
    }
    auto seeded = scalar("SELECT COUNT(*) FROM SY_CAMPICALCOLATI");
    std::string second = runInit(setting());
    EXPECT_NE(second.find("is up to date"), std::string::npos) << second;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SY_CAMPICALCOLATI").asLong(), seeded.asLong());
}

INSTANTIATE_TEST_SUITE_P(Engines, InitCommand, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
