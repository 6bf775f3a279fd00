// Test fixture for database tests on both engines: each test gets a fresh
// database of its own (a SQLite temporary file, or a PostgreSQL schema of its
// own on the server whose URI is in ORV_TEST_PG_URI, so tests run in parallel),
// ORV_DATABASE naming it, and the built components registered. Without
// ORV_TEST_PG_URI the PostgreSQL cases fail with a message: they never skip.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/safe_array.h"
#include "suite/db/engine.h"

namespace orv::test {

using db::Engine;

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The setting of this test's database ("sqlite:PATH" or a URI with its own search path).
    const std::string& setting() const { return setting_; }
    Engine engine() const { return GetParam(); }
    // A direct connection to this test's database, for set-up and checks.
    db::Connection& raw();
    // Creates the catalogue's tables of those names with the catalogue's DDL.
    void createTables(std::initializer_list<std::string_view> names);
    // Every table and view of the catalogue with its seed rows, as `orvhost init`
    // makes them. An empty SQLite database is a copy of a file made once per
    // build of the test program; otherwise the statements run in one transaction.
    void createCatalogue();
    // One value of a direct query (Null when no row).
    Variant scalar(const std::string& sql, std::initializer_list<Variant> params = {});
    // The SY_TRACE lines whose text is like `like`, in the order written.
    std::vector<std::string> traces(const std::string& like = "%");

    // New objects by ProgID, as callers make them.
    Variant newTransaction() const;
    Variant newService() const;

private:
    std::string setting_, schema_, file_;
    std::unique_ptr<db::Connection> raw_;
};

}  // namespace orv::test
