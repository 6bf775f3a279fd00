// orvhost init on both engines: the first run creates every catalogue table
// and its seed rows, the second finds the database up to date. On a database
// made before the references, with a column missing and rows kept that refer
// to nothing: two inits started together behind an open writer upgrade it
// once (the second finds the first one's result), the rows kept are counted
// per table, and an init behind a writer that holds on gives up within the
// busy wait, naming what it waited for.
#include <gmock/gmock.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/com/vb.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "tests/host/host_run.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::atomic<int> counter{0};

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

// Whether the process sleeps in a system call now (SQLite's busy wait sleeps between its tries).
bool sleeping(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(in >> number)) return false;
#ifdef SYS_nanosleep
    if (number == SYS_nanosleep) return true;
#endif
    return number == SYS_clock_nanosleep;
}

class InitCommand : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        ::setenv("ORV_UTENTE", "installer", 1);
        // The init processes of this test, as the PostgreSQL server lists them.
        app_ = "orv-init-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        ::setenv("PGAPPNAME", app_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"ORV_UTENTE", "PGAPPNAME", "ORV_BUSY_TIMEOUT_MS"}) ::unsetenv(name);
        DbTest::TearDown();
    }
    schema::Engine schemaEngine() const {
        return engine() == Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;
    }
    // The database as an earlier version made it: every table and view, no
    // reference, CO_VETTORI without sig_iscr_auto; a subject, a site of it,
    // and two sites of a subject that was deleted.
    void earlierDatabase() {
        for (bool views : {false, true})
            for (const auto& t : schema::tables()) {
                if (t.view != views) continue;
                schema::Table copy = t;
                std::erase_if(copy.columns, [](const schema::Column& c) { return c.name == "sig_iscr_auto"; });
                raw().execute(schema::createStatement(copy, schemaEngine()), {});
            }
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra) VALUES ('S1')", {});
        for (const char* site : {"S1", "GONE", "GONE"})
            raw().execute("INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede) VALUES (?, 'D', ?)",
                          std::vector<Variant>{Variant(site), Variant(++site_)});
    }
    // The foreign keys the database holds.
    int64_t foreignKeys() {
        return vb::CLng(scalar(engine() == Engine::SQLite
                                   ? "SELECT COUNT(DISTINCT m.name || '.' || f.id) FROM sqlite_master AS m, "
                                     "pragma_foreign_key_list(m.name) AS f WHERE m.type = 'table'"
                                   : "SELECT COUNT(*) FROM pg_constraint WHERE contype = 'f' "
                                     "AND connamespace = CAST(current_schema() AS regnamespace)"));
    }
    bool hasColumn(const std::string& table, const std::string& column) {
        schema::DbState now;
        auto rows = raw().query(schema::inspectionQuery(schemaEngine()), {});
        while (rows->next()) {
            Variant t = rows->value(0), c = rows->value(1);
            now.add(t.isString() ? t.asString() : "", c.isString() ? c.asString() : "");
        }
        return now.hasColumn(table, column);
    }
    // Waits until `n` init processes wait for a lock: on PostgreSQL as the
    // server lists them, on SQLite asleep in the busy wait.
    bool waiting(const std::vector<pid_t>& inits) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        auto server = db::connect(setting());
        for (;; std::this_thread::sleep_for(20ms)) {
            size_t n = 0;
            if (engine() == Engine::PostgreSQL) {
                auto rows = server->query("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = ? AND "
                                          "wait_event_type = 'Lock'",
                                          std::vector<Variant>{Variant(app_)});
                n = rows->next() ? static_cast<size_t>(vb::CLng(rows->value(0))) : 0;
            } else {
                for (pid_t p : inits) n += sleeping(p);
            }
            if (n == inits.size()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
    }
    fs::path file(const std::string& name) const {
        return fs::path(std::getenv("ORV_REGISTRY")).parent_path() / name;
    }

    std::string app_;
    int site_ = 0;
};

TEST_P(InitCommand, CreatesTheDatabaseAndASecondRunChangesNothing) {
    std::string first = runInit(setting());
    EXPECT_NE(first.find("istruzioni di schema"), std::string::npos) << first;
    for (const auto& t : schema::tables()) {
        if (t.view) continue;
        EXPECT_NO_THROW(raw().query("SELECT COUNT(*) FROM " + t.name, {})) << t.name;
    }
    auto seeded = scalar("SELECT COUNT(*) FROM SY_CAMPICALCOLATI");
    std::string second = runInit(setting());
    EXPECT_NE(second.find(" è aggiornato"), std::string::npos) << second;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SY_CAMPICALCOLATI").asLong(), seeded.asLong());
}

TEST_P(InitCommand, TwoInitsAtOnceUpgradeOnceAndCountTheRowsKept) {
    earlierDatabase();
    ASSERT_EQ(foreignKeys(), 0);
    // An open writer holds the database (SQLite) or CO_VETTORI (PostgreSQL)
    // while both inits start, so that both wait with the upgrade still to do.
    ::setenv("ORV_BUSY_TIMEOUT_MS", "120000", 1);
    raw().begin();
    raw().execute("INSERT INTO CO_VETTORI (cod_vettore) VALUES ('V1')", {});
    const fs::path out[] = {file("init1.out"), file("init2.out")};
    std::vector<pid_t> inits;
    for (const fs::path& o : out) inits.push_back(startOrvhost({"init"}, o, o));
    const bool bothWait = waiting(inits);
    raw().commit();
    ASSERT_TRUE(bothWait) << "the inits did not both wait for the writer";
    std::string said;
    for (pid_t p : inits) {
        int status = 0;
        ASSERT_EQ(::waitpid(p, &status, 0), p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(out[0]) << slurp(out[1]);
    }
    for (const fs::path& o : out) said += slurp(o);

    // One upgraded, the other found it done; every reference is there once.
    EXPECT_EQ(foreignKeys(), static_cast<int64_t>(schema::references().size()));
    EXPECT_TRUE(hasColumn("CO_VETTORI", "sig_iscr_auto"));
    EXPECT_THAT(said, HasSubstr(" istruzioni di schema, "));
    EXPECT_THAT(said, HasSubstr(" è aggiornato\n"));
    // The rows kept that refer to nothing are counted, per table, by the init that added the references.
    const std::string kept = "init: CA_SEDI conserva righe che non rimandano a nulla: 2 verso CA_ANAGRAFICHE (CA_SEDI_FK1)\n";
    EXPECT_THAT(said, HasSubstr(kept));
    EXPECT_EQ(said.find(kept), said.rfind(kept)) << said;
    EXPECT_EQ(said.find("conserva righe"), said.rfind("conserva righe")) << said;  // the other tables keep none
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_SEDI")), 3);
}

TEST_P(InitCommand, AnInitBehindAWriterGivesUpWithinTheBusyWaitAndNamesWhatItWaitedFor) {
    earlierDatabase();
    ::setenv("ORV_BUSY_TIMEOUT_MS", "300", 1);
    raw().begin();
    raw().execute("INSERT INTO CO_VETTORI (cod_vettore) VALUES ('V1')", {});
    Outcome r = orvhost({"init"});
    raw().rollback();
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    // SQLite locks the whole database for a writer; PostgreSQL the table the writer wrote.
    const std::string what = engine() == Engine::SQLite
                                 ? "il database è occupato: un'altra connessione lo ha tenuto bloccato"
                                 : "la tabella CO_VETTORI è occupata: un'altra connessione l'ha tenuta bloccata";
    EXPECT_THAT(r.err, HasSubstr("init: nulla è stato cambiato: " + what + " per 300 ms (ORV_BUSY_TIMEOUT_MS)"));
    EXPECT_EQ(foreignKeys(), 0);
    EXPECT_FALSE(hasColumn("CO_VETTORI", "sig_iscr_auto"));

    // With the writer gone, the same init upgrades.
    r = orvhost({"init"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(hasColumn("CO_VETTORI", "sig_iscr_auto"));
    EXPECT_EQ(foreignKeys(), static_cast<int64_t>(schema::references().size()));
}

INSTANTIATE_TEST_SUITE_P(Engines, InitCommand, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
