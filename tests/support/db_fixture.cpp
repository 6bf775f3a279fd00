// Fresh databases per test on SQLite and PostgreSQL.
#include "tests/support/db_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "tests/support/components.h"
#include "tests/support/paths.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

std::atomic<int> counter{0};

// Runs the whole plan that brings an empty database up to the catalogue, in one transaction.
void runCatalogue(db::Connection& c) {
    const auto e = c.engine() == Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;
    const schema::UpgradePlan plan = schema::upgradePlan(schema::DbState{}, e);
    c.begin();
    for (const auto* part : {&plan.schema, &plan.seeds})
        for (const auto& st : *part) {
            std::vector<Variant> params;
            for (const auto& p : st.params) params.push_back(p ? Variant(*p) : Variant(Null{}));
            c.execute(st.sql, params);
        }
    c.commit();
}

// The catalogue database of this test program's build, made by the first test
// that asks for it: the catalogue is compiled into the program, so the file is
// named after the program's own file. Made under a private name and renamed
// into place whole; the templates of earlier builds of the program are removed.
fs::path catalogueTemplate() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const std::string identity = exe.string() + " " + std::to_string(fs::file_size(exe, ec)) + " " +
                                 std::to_string(fs::last_write_time(exe, ec).time_since_epoch().count());
    const fs::path dir = buildDir() / "test-cache";
    const std::string prefix = "catalogue-" + exe.filename().string() + "-";
    const fs::path file = dir / (prefix + std::to_string(std::hash<std::string>{}(identity)) + ".db");
    if (fs::exists(file)) return file;
    fs::create_directories(dir, ec);
    const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        auto c = db::connect("sqlite:" + tmp.string(), db::Open::Create);
        runCatalogue(*c);
    }
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(".db") && e.path() != file) fs::remove(e.path(), ec);
    }
    fs::rename(tmp, file);
    return file;
}

// The fixture's own connection arranges and clears rows in any order, the
// catalogue's references unchecked; the components' connections check them.
std::unique_ptr<db::Connection> fixtureConnection(const std::string& setting, Engine e) {
    auto c = db::connect(setting, db::Open::Create);
    c->execute(e == Engine::SQLite ? "PRAGMA foreign_keys=OFF" : "SET session_replication_role = replica", {});
    return c;
}

// The backends of the shared server that hold a lock on `schema` or on a table
// of it, other than the asking one: a connection the test left in a
// transaction (the test's own objects, or a child process) that would make
// the schema's DROP wait until the run's time-out.
constexpr const char* kEndLockers =
    "SELECT COUNT(pg_terminate_backend(pid)) FROM (SELECT DISTINCT l.pid FROM pg_locks l "
    "JOIN pg_namespace n ON n.nspname = ? LEFT JOIN pg_class c ON c.oid = l.relation "
    "WHERE l.pid <> pg_backend_pid() AND (c.relnamespace = n.oid OR "
    "(l.locktype = 'object' AND l.classid = 'pg_namespace'::regclass AND l.objid = n.oid))) lockers";

// Drops a test's schema on the shared server. Whatever the test left behind
// (a failed test's transaction, a server it started), the DROP ends promptly:
// it waits for a lock at most a moment, and the connections that hold one are
// ended before each try. A schema that still cannot be dropped fails the test.
void dropSchema(const std::string& schema) {
    try {
        auto admin = db::connect(std::getenv("ORV_TEST_PG_URI"));
        admin->execute("SET lock_timeout = '2s'", {});
        const std::vector<Variant> name{Variant(schema)};
        for (int attempt = 1;; ++attempt) {
            auto ended = admin->query(kEndLockers, name);
            if (ended->next() && vb::CLng(ended->value(0)) > 0)
                std::fprintf(stderr, "teardown: ended %d connection(s) still holding locks on %s\n",
                             vb::CLng(ended->value(0)), schema.c_str());
            ended.reset();
            try {
                admin->execute("DROP SCHEMA " + schema + " CASCADE", {});
                return;
            } catch (const ComError&) {
                if (attempt == 30) throw;
            }
        }
    } catch (const ComError& e) {
        ADD_FAILURE() << "the test's schema " << schema << " could not be dropped: " << e.description();
    }
}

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
        file_ = (fs::temp_directory_path() / ("orv-db-" + id + ".db")).string();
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
        // Every connection of the test, its children's too, waits for a lock
        // two minutes at most: a hang fails the test with the lock's message.
        setting_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_ +
                   "%20-clock_timeout%3D120s";
    }
    ::setenv("ORV_DATABASE", setting_.c_str(), 1);
    raw_ = fixtureConnection(setting_, GetParam());
}

void DbTest::TearDown() {
    raw_.reset();
    ::unsetenv("ORV_DATABASE");
    if (!file_.empty()) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_ + suffix, ec);
    }
    if (!schema_.empty()) dropSchema(schema_);
}

db::Connection& DbTest::raw() {
    if (!raw_) throw ComError(5, "the test database is not open");
    return *raw_;
}

void DbTest::createTables(std::initializer_list<std::string_view> names) {
    auto e = engine() == Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;
    for (auto n : names) raw().execute(schema::createStatement(schema::table(n), e), {});
}

void DbTest::createCatalogue() {
    if (engine() == Engine::SQLite && vb::CLng(scalar("SELECT COUNT(*) FROM sqlite_master")) == 0) {
        raw_.reset();
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(file_ + suffix);
        const fs::path tmp = file_ + ".copy";
        fs::copy_file(catalogueTemplate(), tmp, fs::copy_options::overwrite_existing);
        fs::rename(tmp, file_);
        raw_ = fixtureConnection(setting_, engine());
        return;
    }
    runCatalogue(raw());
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
