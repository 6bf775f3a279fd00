// Fresh databases per test on SQLite and PostgreSQL.
#include "tests/support/db_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "tests/support/components.h"

namespace orv::test {
namespace {

std::atomic<int> counter{0};

void registerOnce() {
    static bool done = [] {
        registerBuiltComponents();
        return true;
    }();
    (void)done;
}

}  // namespace

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void DbTest::SetUp() {
    registerOnce();
    std::string id = std::to_string(::getpid()) + "_" + std::to_string(++counter);
    if (GetParam() == Engine::SQLite) {
        file_ = (std::filesystem::temp_directory_path() / ("orv-db-" + id + ".db")).string();
        setting_ = "sqlite:" + file_;
    } else {
        const char* uri = std::getenv("ORV_TEST_PG_URI");
        if (!uri || !*uri) {
            FAIL() << "ORV_TEST_PG_URI is not set: the PostgreSQL cases need the private server that scripts/test "
                      "starts (or scripts/pg-server start DIR)";
        }
        schema_ = "orv_t_" + id;
        auto admin = db::connect(uri);
        admin->execute("CREATE SCHEMA " + schema_, {});
        std::string base = uri;
        setting_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    }
    ::setenv("ORV_DATABASE", setting_.c_str(), 1);
    raw_ = db::connect(setting_);
    // The fixture's own connection arranges and clears rows in any order, the
    // catalogue's references unchecked; the components' connections check them.
    raw_->execute(GetParam() == Engine::SQLite ? "PRAGMA foreign_keys=OFF" : "SET session_replication_role = replica",
                  {});
}

void DbTest::TearDown() {
    raw_.reset();
    ::unsetenv("ORV_DATABASE");
    if (!file_.empty()) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_ + suffix, ec);
    }
    if (!schema_.empty()) {
        auto admin = db::connect(std::getenv("ORV_TEST_PG_URI"));
        admin->execute("DROP SCHEMA " + schema_ + " CASCADE", {});
    }
}

db::Connection& DbTest::raw() {
    if (!raw_) throw ComError(5, "the test database is not open");
    return *raw_;
}

void DbTest::createTables(std::initializer_list<std::string_view> names) {
    auto e = engine() == Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;
    for (auto n : names) raw().execute(schema::createStatement(schema::table(n), e), {});
}

std::vector<std::string> DbTest::traces(const std::string& like) {
    std::vector<std::string> out;
    auto rows = raw().query("SELECT des_trace FROM SY_TRACE WHERE des_trace LIKE ? ORDER BY prg_trace",
                            std::vector<Variant>{Variant(like)});
    while (rows->next()) out.push_back(vb::CStr(rows->value(0)));
    return out;
}

Variant DbTest::scalar(const std::string& sql, std::initializer_list<Variant> params) {
    std::vector<Variant> p(params);
    auto rows = raw().query(sql, p);
    if (!rows->next()) return Variant(Null{});
    return rows->value(0);
}

Variant DbTest::newTransaction() const { return Variant(CreateObject("ORVTransazione.clsTransazione")); }
Variant DbTest::newService() const { return Variant(CreateObject("ORVDB.clsDB")); }

}  // namespace orv::test
