// orvhost utilities and orvhost jobs in child processes: a queued job runs in
// the background server of another process, with its status records and
// trace lines; bad jobs end with a status record and a trace line that say
// why while the queue goes on; the utilities verb keeps the window's rules;
// servers killed or paused at random points commit each job's work once;
// four servers on PostgreSQL drain 200 jobs, each run once; a server killed
// in the middle leaves its job to another after the lease; SIGTERM ends a
// server after the job in hand.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sched.h>
#include <fcntl.h>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <random>
#include <thread>

#include "host/job_end.h"
#include "host/job_queue.h"
#include "host/job_run.h"
#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/db_fixture.h"
#include "tests/support/job_clock.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A TCP port that forwards to the test's PostgreSQL server once opened: until
// then it is bound but not listening, so a connection to it is refused as by
// a database that is down.
class Forwarder {
public:
    Forwarder() {
        const std::string uri = std::getenv("ORV_TEST_PG_URI") ? std::getenv("ORV_TEST_PG_URI") : "";
        std::string authority = uri.substr(uri.find("://") == std::string::npos ? 0 : uri.find("://") + 3);
        authority = authority.substr(0, authority.find_first_of("/?"));
        if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
        target_ = authority;
        const auto colon = authority.rfind(':');
        host_ = authority.substr(0, colon);
        port_ = colon == std::string::npos ? "5432" : authority.substr(colon + 1);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("the forwarder's port cannot be bound");
        own_ = ntohs(a.sin_port);
        if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    }
    ~Forwarder() {
        [[maybe_unused]] auto w = ::write(wake_[1], "x", 1);
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& t : pumps_) t.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    // `setting` with its server's address replaced by this port's.
    std::string through(const std::string& setting) const {
        std::string s = setting;
        s.replace(s.find(target_), target_.size(), "127.0.0.1:" + std::to_string(own_));
        return s;
    }
    // From now on connections are taken and forwarded.
    void open() {
        if (::listen(listener_, 16) != 0) throw std::runtime_error("the forwarder cannot listen");
        acceptor_ = std::thread([this] { accept(); });
    }

private:
    void accept() {
        while (true) {
            pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 || p[1].revents) return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            addrinfo hints{}, *found = nullptr;
            hints.ai_socktype = SOCK_STREAM;
            int server = -1;
            if (::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found) == 0) {
                server = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (::connect(server, found->ai_addr, found->ai_addrlen) != 0) {
                    ::close(server);
                    server = -1;
                }
                ::freeaddrinfo(found);
            }
            if (server < 0) {
                ::close(client);
                continue;
            }
            pumps_.emplace_back([this, client, server] { pump(client, server); });
        }
    }
    // Copies both ways until either side closes or the forwarder goes.
    void pump(int a, int b) {
        char buf[16384];
        while (true) {
            pollfd p[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(p, 3, -1) < 0 || p[2].revents) break;
            bool closed = false;
            for (int i = 0; i < 2 && !closed; ++i) {
                if (!p[i].revents) continue;
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0) closed = true;
                for (ssize_t sent = 0; n > 0 && sent < n && !closed;) {
                    const ssize_t w = ::write(p[1 - i].fd, buf + sent, static_cast<size_t>(n - sent));
                    if (w <= 0) closed = true;
                    else sent += w;
                }
            }
            if (closed) break;
        }
        ::close(a);
        ::close(b);
    }
    std::string target_, host_, port_;
    int listener_ = -1;
    uint16_t own_ = 0;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
};

class JobsCommand : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        // The tables the utilities' jobs touch (a whole `orvhost init` takes longer than the jobs).
        createTables({"SY_TRACE", "SY_MESSAGGI", "SY_STATO_ELAB", "SY_CODA_ELAB", "SY_EVENTI", "SY_EVENTI_SOLLEVATI",
                      "SY_MODULI_ATTIVI", "SY_ABILITAZIONI"});
        // A user with the right to run the company utilities, for a company with the modules they need.
        for (const char* name : {"ORV_UTENTE", "ORV_MODULI_ATTIVI"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        ::setenv("ORV_UTENTE", kOperator, 1);
        ::setenv("ORV_MODULI_ATTIVI", "COGE|COMAG|IMPEGNI", 1);
        raw().execute("INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, "
                      "flg_inserimento, flg_cancellazione) VALUES (?, 'UTILAZI', '1', '1', '1', '1')",
                      std::vector<Variant>{Variant(kOperator)});
    }
    void TearDown() override {
        if (!dropped_.empty()) dropForeign();
        ::unsetenv("ORV_UTENTE");
        ::unsetenv("ORV_MODULI_ATTIVI");
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        DbTest::TearDown();
    }
    static constexpr const char* kOperator = "operator";
    std::vector<std::pair<std::string, std::string>> saved_;
    // The lines of the utilities' procedures in SY_TRACE, in the order written.
    std::vector<std::string> procedures() {
        std::vector<std::string> out;
        auto rows = raw().query("SELECT des_trace FROM SY_TRACE WHERE des_trace NOT LIKE 'FWK%' AND des_trace NOT "
                                "LIKE 'orvhost%' AND des_trace NOT LIKE 'StampaEsporta%' ORDER BY prg_trace",
                                {});
        while (rows->next()) out.push_back(vb::CStr(rows->value(0)));
        return out;
    }
    fs::path dir() const { return fs::path(std::getenv("ORV_REGISTRY")).parent_path(); }
    int64_t count(const std::string& sql, std::initializer_list<Variant> p = {}) {
        return vb::CLng(scalar(sql, p));
    }
    // Queues the utilities job with `flag`; its queue number.
    int32_t queue(const char* flag) {
        Outcome q = orvhost({"utilities", "--queue", flag});
        EXPECT_EQ(q.rc, 0) << q.out << q.err;
        EXPECT_THAT(q.out, HasSubstr("queued as job"));
        return vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    }
    // `n` more copies of queued job `id`.
    void copies(int32_t id, int n) {
        for (int i = 0; i < n; ++i)
            raw().execute("INSERT INTO SY_CODA_ELAB (ind_stato, cod_classe_elabora, num_azione, cod_subvoce, "
                          "num_tentativi, des_opzioni, des_infosystem) SELECT 'Q', cod_classe_elabora, num_azione, "
                          "cod_subvoce, 0, des_opzioni, des_infosystem FROM SY_CODA_ELAB WHERE prg_elab = ?",
                          std::vector<Variant>{Variant(id)});
    }
    std::string state(int32_t id) { return vb::CStr(scalar("SELECT ind_stato FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})); }
    // Waits until the server's output holds `text`; false after `limit` (a guard against hangs).
    // Only what it said past the first `from` bytes counts.
    static bool says(const Server& s, const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60),
                     size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (s.output().find(text, from) == std::string::npos)
            if (std::chrono::steady_clock::now() >= deadline) return false;
            else ::usleep(20000);
        return true;
    }
    // Waits until one whole line of the server's output, past the first `from` bytes, holds every
    // one of `parts`; false after `limit`.
    static bool saysLine(const Server& s, std::initializer_list<std::string> parts, std::chrono::seconds limit,
                         size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            const std::string out = s.output();
            for (size_t at = from, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
                const std::string_view line(out.data() + at, end - at);
                if (std::all_of(parts.begin(), parts.end(),
                                [&](const std::string& p) { return line.find(p) != std::string_view::npos; }))
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            ::usleep(20000);
        }
    }
    std::string text(const std::string& sql, std::initializer_list<Variant> p = {}) { return vb::CStr(scalar(sql, p)); }
    // Another application's SQLite database: a table of its own, no journal beside it once closed.
    static void foreignFile(const fs::path& f) {
        auto c = db::connect("sqlite:" + f.string(), db::Open::Create);
        c->execute("PRAGMA journal_mode=DELETE", {});
        c->execute("CREATE TABLE ALTRO (num INTEGER)", {});
        c->execute("INSERT INTO ALTRO (num) VALUES (7)", {});
    }
    // The tables of another application's database, as its own connection sees them.
    static std::string tablesOf(const std::string& setting) {
        auto c = db::connect(setting);
        auto rows = c->query(setting.starts_with("sqlite:")
                                 ? "SELECT name FROM sqlite_master ORDER BY name"
                                 : "SELECT CAST(table_name AS TEXT) FROM information_schema.tables WHERE "
                                   "table_schema = current_schema() ORDER BY table_name",
                             {});
        std::string names;
        while (rows->next()) names += (names.empty() ? "" : " ") + vb::CStr(rows->value(0));
        return names;
    }
    // A PostgreSQL schema of another application beside the test's, with a table of its own;
    // the setting that names it. It goes with the test.
    std::string foreignSchema(const std::string& name) {
        const std::string own = text("SELECT current_schema()");
        raw().execute("CREATE SCHEMA " + name, {});
        raw().execute("CREATE TABLE " + name + ".altro (num INTEGER)", {});
        dropped_.push_back(name);
        std::string other = setting();
        const std::string path = "search_path%3D" + own;
        other.replace(other.find(path), path.size(), "search_path%3D" + name);
        return other;
    }
    void dropForeign() {
        for (const std::string& name : dropped_) raw().execute("DROP SCHEMA IF EXISTS " + name + " CASCADE", {});
    }
    std::vector<std::string> dropped_;
    // Waits until job `id` is running; false after `limit`.
    bool running(int32_t id, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            auto c = db::connect(setting());
            auto rows = c->query("SELECT ind_stato FROM SY_CODA_ELAB WHERE prg_elab = ?", std::vector<Variant>{Variant(id)});
            if (rows->next() && vb::CStr(rows->value(0)) == "R") return true;
            ::usleep(50000);
        }
        return false;
    }
};

TEST_P(JobsCommand, AQueuedJobRunsInTheBackgroundServerOfAnotherProcess) {
    const int32_t id = queue("flg_utilita_mag");
    EXPECT_EQ(state(id), "Q");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 0);
    Server s({"jobs", "--drain"}, dir() / "jobs.out");
    ASSERT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed"));
    EXPECT_EQ(state(id), "D");
    EXPECT_EQ(count("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), 1);
    std::vector<std::string> codes;
    auto rows = raw().query("SELECT cod_stato1, cod_stato2 FROM SY_STATO_ELAB WHERE prg_elab = ? ORDER BY prg_stato",
                            std::vector<Variant>{Variant(id)});
    while (rows->next()) codes.push_back(vb::CStr(rows->value(0)) + "/" + vb::CStr(rows->value(1)));
    // The queueing's record, then the server's: reload, validation, run, end step.
    EXPECT_THAT(codes, ::testing::ElementsAre("0/1", "0/9", "0/2", "0/5", "0/7"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'FWK_STAMPE | END | FineElabora'"), 1);
}

TEST_P(JobsCommand, BadJobsEndWithAStatusRecordAndATraceLineAndTheQueueGoesOn) {
    Outcome unknown = orvhost({"utilities", "flg_utilita_mag", "flg_bogus"});
    EXPECT_EQ(unknown.rc, 2);
    EXPECT_THAT(unknown.err, HasSubstr("unknown utility flg_bogus; the utilities are: flg_utilita_cont"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE"), 0);

    // The message of a run that cannot be run, as `orvhost init` keeps it: the cause follows it.
    raw().execute("INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (-2147213504, 'Elaborazione non "
                  "accodata')",
                  {});
    struct Bad {
        const char* name;
        const char* set;  // what the job's row gets
        const char* says;
    };
    const Bad bads[] = {
        {"unregistered", "cod_classe_elabora = 'ORVBGUtilitaAzi.clsNessuna'", "ORVBGUtilitaAzi.clsNessuna cannot be created"},
        {"options cut in half", "des_opzioni = '<Parametri><Parametro'", "is damaged: "},
        {"options not XML", "des_opzioni = 'niente'", "is damaged: "},
        {"no options", "des_opzioni = NULL", "is damaged: "},
        {"options of another kind", "des_opzioni = '<Altro/>'", "is damaged: "},
        {"system information cut in half", "des_infosystem = '<InfoSystem><Azienda'", "is damaged: "},
        // Its stored action only validates: the run goes well and commits nothing.
        {"nothing committed",
         R"(des_opzioni = REPLACE(des_opzioni, 'Chiave="Azione" Tipo="0" Descrizione="" Flag="0" vt="3"&gt;82&lt;', )"
         R"('Chiave="Azione" Tipo="0" Descrizione="" Flag="0" vt="3"&gt;2&lt;'))",
         "the job ended without committing its work"},
    };
    const int32_t good = queue("flg_utilita_ord");
    copies(good, static_cast<int>(std::size(bads)));
    for (size_t i = 0; i < std::size(bads); ++i)
        raw().execute(std::string("UPDATE SY_CODA_ELAB SET ") + bads[i].set + " WHERE prg_elab = ?",
                      std::vector<Variant>{Variant(good + 1 + static_cast<int32_t>(i))});
    const int32_t last = good + 1 + static_cast<int32_t>(std::size(bads));
    copies(good, 1);  // a good job after the bad ones
    Server s({"jobs", "--drain"}, dir() / "jobs.out");
    EXPECT_EQ(s.wait(std::chrono::seconds(120)), 1) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("2 done, " + std::to_string(std::size(bads)) + " failed"));
    EXPECT_EQ(state(good), "D");
    EXPECT_EQ(state(last), "D");
    for (size_t i = 0; i < std::size(bads); ++i) {
        SCOPED_TRACE(bads[i].name);
        const int32_t bad = good + 1 + static_cast<int32_t>(i);
        EXPECT_EQ(state(bad), "F");
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_STATO_ELAB WHERE prg_elab = ? AND cod_stato1 = '9'", {Variant(bad)}),
                  1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace LIKE ?",
                        {Variant("orvhost jobs | job " + std::to_string(bad) + " failed | %")}),
                  1);
        const std::string esito = text("SELECT des_esito FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(bad)});
        EXPECT_THAT(esito, HasSubstr(bads[i].says));
        // The message alone does not say why: its cause follows it.
        if (std::string_view(bads[i].says) == "is damaged: ") {
            EXPECT_THAT(esito, HasSubstr("Elaborazione non accodata: the queued job " + std::to_string(bad) +
                                         " is damaged: "));
        }
    }
}

// orvhost utilities keeps the rules of the company-utilities window: the
// user's right to run its entry, the utilities the company's modules offer, a
// dependent utility only with its main one, and the deletion of unused open
// items for a company without them. A refusal runs and queues nothing.
TEST_P(JobsCommand, TheUtilitiesVerbKeepsTheRulesOfTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* user;
        const char* modules;
        int rc;
        const char* err;
        std::vector<std::string> procs;
    };
    const Case cases[] = {
        {"a user without the right", {"utilities", "flg_utilita_fatt"}, "stranger", "COGE|PARTITE", 1,
         "error 0x80041DB6: the user stranger has no right to run the company utilities (UTILAZI)", {}},
        {"queued by a user without the right", {"utilities", "--queue", "flg_utilita_fatt"}, "stranger", "COGE|PARTITE",
         1, "error 0x80041DB6", {}},
        {"a utility whose module is off", {"utilities", "flg_utilita_fatt", "flg_utilita_cont"}, kOperator, "PARTITE", 1,
         "flg_utilita_cont is not offered to this company: its module (COGE) is not active", {}},
        {"queued with a module off", {"utilities", "--queue", "flg_utilita_mag"}, kOperator, "COGE", 1,
         "flg_utilita_mag is not offered to this company: its module (COMAG) is not active", {}},
        {"a dependent without its main", {"utilities", "flg_utilita_cont_chiusi"}, kOperator, "COGE|PARTITE", 2,
         "flg_utilita_cont_chiusi goes only with flg_utilita_cont", {}},
        {"a utility the window never shows", {"utilities", "flg_utilita_saldiIVA", "flg_utilita_saldiIVA_sto"}, kOperator,
         "COGE", 2, "flg_utilita_saldiIVA_sto is not offered: the window never shows it; the utilities are: ", {}},
        {"a hidden dependent alone", {"utilities", "flg_utilita_saldiIVA_sto"}, kOperator, "COGE", 2,
         "flg_utilita_saldiIVA_sto is not offered: the window never shows it", {}},
        {"with the open-items module", {"utilities", "flg_utilita_cont", "flg_utilita_cont_chiusi"}, kOperator,
         "COGE|PARTITE", 0, "", {"P_CG_RICOSTRUISCI(\"1\", Null, Null, Null)"}},
        {"without it the unused open items go", {"utilities", "flg_utilita_fatt"}, kOperator, "COGE", 0, "",
         {"P_CG_RICOS_FATTURATO(\"S\")", "P_GEN_CANC_ANAG_PART()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        ::setenv("ORV_UTENTE", c.user, 1);
        ::setenv("ORV_MODULI_ATTIVI", c.modules, 1);
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_EQ(procedures(), c.procs);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_CODA_ELAB"), 0);
    }
}

// Servers killed (SIGKILL) or paused past their lease (SIGSTOP, then SIGCONT)
// at random moments of their runs, from a fixed seed over a fixed number of
// rounds: every job ends done, and the work of each, whose procedure's trace
// line names the job, committed exactly once.
TEST_P(JobsCommand, ServersKilledOrPausedAtRandomCommitEachJobsWorkOnce) {
    constexpr int kJobs = 240, kServers = 4, kRounds = 60;
    const std::vector<std::string> serve{"jobs", "--drain", "--lease", "1", "--poll", "50", "--max-runs", "1000"};
    const int32_t model = queue("flg_utilita_saldiIVA");
    // Each copy carries its tag as the historic-balances flag, the argument of its procedure.
    const std::string off = R"(Descrizione="Azzera Saldi IVA storici" Flag="3" vt="8"&amp;gt;0&amp;lt;)";
    for (int j = 0; j < kJobs; ++j) {
        const std::string tagged = R"(Descrizione="Azzera Saldi IVA storici" Flag="3" vt="8"&amp;gt;j)" +
                                   std::to_string(j) + "&amp;lt;";
        raw().execute("INSERT INTO SY_CODA_ELAB (ind_stato, cod_classe_elabora, num_azione, cod_subvoce, "
                      "num_tentativi, des_opzioni, des_infosystem) SELECT 'Q', cod_classe_elabora, num_azione, "
                      "cod_subvoce, 0, REPLACE(des_opzioni, ?, ?), des_infosystem FROM SY_CODA_ELAB WHERE prg_elab = ?",
                      std::vector<Variant>{Variant(off), Variant(tagged), Variant(model)});
    }
    raw().execute("DELETE FROM SY_CODA_ELAB WHERE prg_elab = ?", std::vector<Variant>{Variant(model)});

    std::mt19937 random(43);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<std::unique_ptr<Server>> servers;
    int started = 0;
    auto start = [&] {
        return std::make_unique<Server>(serve, dir() / ("jobs" + std::to_string(started++) + ".out"));
    };
    for (int i = 0; i < kServers; ++i) servers.push_back(start());
    // The faults begin once the servers are at work, past the first run that loads the components.
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'") < 5 * kServers &&
           std::chrono::steady_clock::now() < ready)
        ::usleep(20000);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> pausedUntil(kServers);
    int kills = 0, pauses = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(between(30, 120)));
        for (int i = 0; i < kServers; ++i)
            if (pausedUntil[i] != Clock::time_point{} && Clock::now() >= pausedUntil[i]) {
                servers[i]->signal(SIGCONT);
                pausedUntil[i] = {};
            }
        // The victim: a server awake and past its first job (which loads the components), so that the
        // fault lands in the middle of a run.
        std::set<std::string> working;
        for (auto rows = raw().query("SELECT DISTINCT cod_worker FROM SY_CODA_ELAB WHERE ind_stato = 'D'", {});
             rows->next();)
            working.insert(vb::CStr(rows->value(0)));
        std::vector<int> awake;
        for (int i = 0; i < kServers; ++i) {
            const std::string name = ":" + std::to_string(servers[i]->pid());
            const bool busy = std::any_of(working.begin(), working.end(),
                                          [&](const std::string& w) { return w.ends_with(name); });
            if (pausedUntil[i] == Clock::time_point{} && busy) awake.push_back(i);
        }
        if (awake.empty()) continue;
        const int i = awake[static_cast<size_t>(between(0, static_cast<int>(awake.size()) - 1))];
        if (between(0, 1) == 0) {
            servers[i]->signal(SIGKILL);
            servers[i]->wait(std::chrono::seconds(10));
            servers[i] = start();
            ++kills;
        } else {
            servers[i]->signal(SIGSTOP);
            pausedUntil[i] = Clock::now() + std::chrono::milliseconds(1500);
            ++pauses;
        }
    }
    for (int i = 0; i < kServers; ++i)
        if (pausedUntil[i] != Clock::time_point{}) servers[i]->signal(SIGCONT);
    for (auto& s : servers) EXPECT_EQ(s->wait(std::chrono::seconds(120)), 0) << s->output();

    EXPECT_GT(kills + pauses, 0) << "no fault reached a server at work";
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'"), kJobs);
    const int64_t runs = count("SELECT SUM(num_tentativi) FROM SY_CODA_ELAB");
    std::map<std::string, int> work;
    int64_t deletions = 0;  // the job's other procedure, in the same commit: no open-items module
    for (const std::string& line : procedures()) {
        if (line == "P_GEN_CANC_ANAG_PART()") ++deletions;
        else ++work[line];
    }
    EXPECT_EQ(work.size(), static_cast<size_t>(kJobs));
    EXPECT_EQ(deletions, kJobs);
    for (int j = 0; j < kJobs; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(work["P_CG_RICOSTRUISCI_IVA(\"j" + std::to_string(j) + "\")"], 1);
    }
    std::cout << "jobs " << kJobs << ", servers killed " << kills << ", paused " << pauses << ", runs begun " << runs
              << "\n";
    RecordProperty("kills", kills);
    RecordProperty("pauses", pauses);
    RecordProperty("runs", static_cast<int>(runs));
}

// A job whose lease expired in its last allowed run is failed by the next
// server: counted, with a status record and a trace line that say why, and a
// draining server ends with exit status 1. A print job whose work had
// committed (P) is failed the same way, and its record says the work committed.
TEST_P(JobsCommand, AJobFailedForItsExpiredLeaseIsCountedRecordedAndTraced) {
    struct Case {
        const char* state;
        const char* why;
    };
    for (const Case& c : {Case{"R", "the job's lease expired in each of its 2 runs; it is not run again"},
                          Case{"P", "the job's work committed, but its lease expired in each of its 2 runs before "
                                    "its report was printed; it is not run again"}}) {
        SCOPED_TRACE(c.state);
        const int32_t id = queue("flg_utilita_mag");
        raw().execute("UPDATE SY_CODA_ELAB SET ind_stato = ?, cod_worker = 'gone:1', num_scadenza = 1, "
                      "num_tentativi = 2 WHERE prg_elab = ?",
                      std::vector<Variant>{Variant(c.state), Variant(id)});
        Server s({"jobs", "--drain", "--max-runs", "2"}, dir() / "jobs.out");
        EXPECT_EQ(s.wait(std::chrono::seconds(60)), 1) << s.output();
        EXPECT_THAT(s.output(), HasSubstr("0 done, 1 failed"));
        EXPECT_EQ(state(id), "F");
        EXPECT_EQ(text("SELECT des_esito FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), c.why);
        EXPECT_EQ(vb::CStr(scalar("SELECT des_stato FROM SY_STATO_ELAB WHERE prg_elab = ? AND cod_stato1 = '9'",
                                  {Variant(id)})),
                  c.why);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace LIKE ?",
                        {Variant("orvhost jobs | job " + std::to_string(id) + " failed | the job's lease expired%")}),
                  1);
        EXPECT_TRUE(procedures().empty());
    }
}

// The queue's central guarantee, step by step on a clock the test sets: a
// worker claims a job; its lease expires and a second worker claims the job;
// the first run then commits its work under its hold, as a server that was
// paused past its lease would. That commit is refused and leaves none of the
// work's rows; the second run's work commits once and the job is done; only
// the second worker may record the outcome.
TEST_P(JobsCommand, ARunWhoseJobAnotherWorkerTookOverCommitsNoneOfItsWork) {
    const int32_t id = queue("flg_utilita_mag");
    JobClock clock(dir() / "clock", 2'000'000'000);
    const host::QueueSettings first{"first:1", 60, 3}, second{"second:2", 60, 3};
    auto c = db::connect(setting());
    const auto paused = host::claim(*c, first);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->id, id);
    EXPECT_FALSE(host::claim(*c, second)) << "the first run's lease still holds";
    clock.advance(61);
    const auto taken = host::claim(*c, second);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, id);
    EXPECT_EQ(taken->runs, 2);

    const host::Outcome late = host::runJob(*paused, host::holdCondition(first, *paused));
    EXPECT_FALSE(late.ok);
    EXPECT_THAT(late.esito, HasSubstr("another worker took it over")) << late.esito;
    EXPECT_TRUE(procedures().empty());
    EXPECT_EQ(state(id), "R");

    // No run ends the job done before its work's commit is there.
    EXPECT_FALSE(host::finish(*c, second, *taken, "D", true, ""));
    EXPECT_EQ(state(id), "R");

    const host::Outcome own = host::runJob(*taken, host::holdCondition(second, *taken));
    EXPECT_TRUE(own.ok) << own.esito;
    EXPECT_TRUE(own.held);
    EXPECT_EQ(state(id), "D");
    EXPECT_THAT(procedures(), ::testing::ElementsAre("P_RICOSTRUISCI()", "P_GEN_CANC_ANAG_PART()"));
    EXPECT_FALSE(host::finish(*c, first, *paused, "R", false, late.esito));
    EXPECT_FALSE(host::finish(*c, first, *paused, "D", false, late.esito));
    EXPECT_TRUE(host::finish(*c, second, *taken, "D", true, ""));
    EXPECT_EQ(state(id), "D");
}

// A step that fails after the job's work committed (the frame's closing trace
// line, refused by the database) leaves the job done: its outcome text says
// the work committed and which step failed after it, never the step's error
// as the job's outcome; the work is there once.
TEST_P(JobsCommand, AStepThatFailsAfterTheWorkCommittedIsToldAsSuch) {
    const int32_t id = queue("flg_utilita_mag");
    constexpr const char* kClosing = "FWK_STAMPE | END | AvviaElabora";
    const int64_t queued = count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = ?", {Variant(kClosing)});
    if (engine() == Engine::SQLite) {
        raw().execute(std::string("CREATE TRIGGER closing_refused BEFORE INSERT ON SY_TRACE WHEN NEW.des_trace = '") +
                          kClosing + "' BEGIN SELECT RAISE(ABORT, 'the trace takes no closing line'); END",
                      {});
    } else {
        raw().execute(std::string("CREATE FUNCTION closing_refused() RETURNS trigger AS $$ BEGIN IF NEW.des_trace = '") +
                          kClosing + "' THEN RAISE EXCEPTION 'the trace takes no closing line'; END IF; RETURN NEW; "
                                     "END $$ LANGUAGE plpgsql",
                      {});
        raw().execute("CREATE TRIGGER closing_refused BEFORE INSERT ON SY_TRACE FOR EACH ROW EXECUTE FUNCTION "
                      "closing_refused()",
                      {});
    }
    Server s({"jobs", "--drain", "--poll", "50"}, dir() / "jobs.out");
    EXPECT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed"));
    EXPECT_EQ(state(id), "D");
    const std::string esito = text("SELECT des_esito FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)});
    EXPECT_THAT(esito, ::testing::StartsWith("the work committed; a step after it failed: "));
    EXPECT_THAT(esito, HasSubstr("SY_TRACE"));
    EXPECT_THAT(s.output(), HasSubstr("job " + std::to_string(id) + " done: the work committed; a step after it failed"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = ?", {Variant(kClosing)}), queued);
    EXPECT_THAT(procedures(), ::testing::ElementsAre("P_RICOSTRUISCI()", "P_GEN_CANC_ANAG_PART()"));
}

// How the row as a run left it and the run's outcome end the job. The row in
// R after a run whose commit under its hold went through is a commit the
// database lost (a crash of a server that does not sync its writes): the run
// goes back to the queue, and with no runs left the job fails and says why.
// A run the database stopped (busy, lost, full) goes back and does not count
// among the job's runs, in its last run too. Every end F has its "closed with
// errors" status record: the frame's own when it ran and failed, else the server's.
TEST(JobEnd, TheRowAsTheRunLeftItDecidesTheEnd) {
    using K = host::JobEnd::Kind;
    struct Case {
        const char* name;
        host::Outcome out;
        const char* state;
        bool runsLeft;
        K kind;
        bool done;
        const char* esito;
        bool record;    // the server writes the "closed with errors" status record
        bool giveBack;  // the run does not count among the job's runs
    };
    const auto ok = [](std::string esito, bool held) { return host::Outcome{true, esito, true, false, held}; };
    const auto failed = [](std::string esito, bool trouble) { return host::Outcome{false, esito, true, trouble, false}; };
    const Case cases[] = {
        {"done", ok("", true), "D", true, K::Finish, true, "", false, false},
        {"a closing step failed", ok("9 closed", true), "D", true, K::Finish, true,
         "the work committed; a step after it failed: 9 closed", false, false},
        {"the database failed after the work", failed("lost", true), "D", true, K::Finish, true,
         "the work committed; then the database failed: lost", false, false},
        {"a commit the database lost", ok("", true), "R", true, K::Requeue, false,
         "the work committed, but the database no longer holds its commit", false, false},
        {"a commit lost in the last run", ok("", true), "R", false, K::Finish, false,
         "the work committed, but the database no longer holds its commit; the job is not run again", true, false},
        {"no commit at all", ok("", false), "R", true, K::Finish, false, "the job ended without committing its work",
         true, false},
        {"stopped by the database", failed("busy", true), "R", true, K::Requeue, false, "busy", false, true},
        {"stopped in its last run", failed("busy", true), "R", false, K::Requeue, false, "busy", false, true},
        {"failed", failed("bad", false), "R", true, K::Finish, false, "bad", false, false},
        {"a frame that never ran", host::Outcome{false, "no class"}, "R", true, K::Finish, false, "no class", true, false},
        {"printed", ok("", false), "P", true, K::Finish, true, "", false, false},
        {"a print stopped in its last run", failed("full", true), "P", false, K::Requeue, false, "full", false, true},
        {"not printed", failed("no printer", false), "P", true, K::Finish, false,
         "the work committed, but the report was not printed: no printer", false, false},
        {"taken over", ok("", true), "", true, K::NotOwn, false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::JobEnd end = host::endOf(c.out, c.state, c.runsLeft);
        EXPECT_EQ(end.kind, c.kind);
        EXPECT_EQ(end.done, c.done);
        EXPECT_EQ(end.esito, c.esito);
        EXPECT_EQ(end.record, c.record);
        EXPECT_EQ(end.giveBack, c.giveBack);
    }
}

// A job whose lease expired is claimed again only while it has runs left:
// with one run allowed, no claim begins a second, even before the job is
// failed for its expired lease.
TEST_P(JobsCommand, AClaimNeverBeginsARunPastTheLimit) {
    const int32_t id = queue("flg_utilita_mag");
    JobClock clock(dir() / "clock", 2'000'000'000);
    const host::QueueSettings once{"once:1", 60, 1}, twice{"twice:2", 60, 2};
    auto c = db::connect(setting());
    ASSERT_TRUE(host::claim(*c, once));
    clock.advance(61);
    EXPECT_FALSE(host::claim(*c, once));
    EXPECT_EQ(count("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), 1);
    const auto again = host::claim(*c, twice);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->runs, 2);
}

// Lease ends are 64-bit seconds: a lease past 19 January 2038, or as long as
// the column holds, is stored whole, and one longer is refused at the command
// line. On PostgreSQL `orvhost init` widens the column of a database that
// holds it in 32 bits.
TEST_P(JobsCommand, LeaseEndsAreKeptInSixtyFourBits) {
    if (engine() == Engine::PostgreSQL) {
        raw().execute("ALTER TABLE SY_CODA_ELAB ALTER COLUMN num_scadenza TYPE INTEGER", {});
        Outcome init = orvhost({"init"});
        ASSERT_EQ(init.rc, 0) << init.out << init.err;
        EXPECT_EQ(text("SELECT CAST(data_type AS TEXT) FROM information_schema.columns WHERE table_schema = "
                       "current_schema() AND table_name = 'sy_coda_elab' AND column_name = 'num_scadenza'"),
                  "bigint");
        EXPECT_THAT(orvhost({"init"}).out, HasSubstr(" è aggiornato"));
    }
    constexpr int64_t kPast2038 = int64_t{1} << 31;  // 19 January 2038, 03:14:08 UTC
    constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
    JobClock clock(dir() / "clock", kPast2038 + 1000);
    struct Case {
        int64_t lease;
        std::string stored;
    };
    for (const Case& c : {Case{60, std::to_string(kPast2038 + 1060)},
                          Case{349983061, std::to_string(kPast2038 + 1000 + 349983061)},
                          Case{kLatest - clock.now(), std::to_string(kLatest)}}) {
        SCOPED_TRACE(c.lease);
        const int32_t id = queue("flg_utilita_mag");
        Server s({"jobs", "--drain", "--poll", "50", "--lease", std::to_string(c.lease)}, dir() / "jobs.out");
        EXPECT_EQ(s.wait(std::chrono::seconds(120)), 0) << s.output();
        EXPECT_EQ(state(id), "D");
        EXPECT_EQ(text("SELECT CAST(num_scadenza AS TEXT) FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}),
                  c.stored);
    }
    Outcome tooLong = orvhost({"jobs", "--drain", "--lease", std::to_string(kLatest - clock.now() + 1)});
    EXPECT_EQ(tooLong.rc, 2);
    EXPECT_THAT(tooLong.err, HasSubstr("--lease needs a number of seconds above 0 and at most"));
}

// A database that is missing (SQLite: its file moved away with its -wal and
// -shm; PostgreSQL: a server that does not answer) at start or later on is
// waited for, and nothing is created in its place: not by the server, not by
// a job's run. Once the file is back the server goes on and runs the job
// once; a draining server whose database never comes ends after its bounded
// wait with exit status 3.
TEST_P(JobsCommand, AServerWaitsForAMissingDatabaseAndCreatesNone) {
    if (engine() == Engine::SQLite) {
        const fs::path file = setting().substr(7), aside = dir() / "aside.db";
        const auto away = [&] {
            for (const char* end : {"", "-wal", "-shm"})
                if (fs::exists(file.string() + end)) fs::rename(file.string() + end, aside.string() + end);
        };
        const auto back = [&] {
            for (const char* end : {"-wal", "-shm", ""})
                if (fs::exists(aside.string() + end)) fs::rename(aside.string() + end, file.string() + end);
        };
        raw().execute("DELETE FROM SY_TRACE", {});
        away();
        Server s({"jobs", "--poll", "50"}, dir() / "jobs.out");
        EXPECT_TRUE(says(s, "the database cannot be used now")) << s.output();
        EXPECT_THAT(s.output(), HasSubstr("does not exist"));
        // A job's run in another process creates nothing either.
        Outcome run = orvhost({"utilities", "flg_utilita_mag"});
        EXPECT_NE(run.rc, 0);
        EXPECT_FALSE(fs::exists(file));
        back();
        const int32_t id = queue("flg_utilita_mag");
        for (int i = 0; i < 1200 && state(id) != "D"; ++i) ::usleep(50000);
        EXPECT_EQ(state(id), "D") << s.output();
        // Moved away while the server waits for work, then back.
        const size_t told = s.output().size();
        away();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (s.output().find("the database cannot be used now", told) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(20000);
        EXPECT_FALSE(fs::exists(file));
        back();
        const int32_t next = queue("flg_utilita_mag");
        for (int i = 0; i < 1200 && state(next) != "D"; ++i) ::usleep(50000);
        EXPECT_EQ(state(next), "D") << s.output();
        s.signal(SIGTERM);
        EXPECT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
        EXPECT_THAT(s.output(), HasSubstr("2 done, 0 failed"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato <> 'D'"), 0);
    }
    // The databases that never come right: none at the address, and one that is not a company database
    // (another application's), both left by a draining server after its bounded wait with exit status 3.
    struct Never {
        const char* name;
        std::string setting, why;
    };
    const bool lite = engine() == Engine::SQLite;
    if (lite) foreignFile(dir() / "other.db");
    const Never cases[] = {
        {"missing", lite ? "sqlite:" + (dir() / "never.db").string() : "postgresql://127.0.0.1:1/orv_none",
         lite ? "does not exist" : "cannot connect to PostgreSQL"},
        {"foreign", lite ? "sqlite:" + (dir() / "other.db").string() : foreignSchema(text("SELECT current_schema()") + "_other"),
         "is not a company database: it has no table SY_CODA_ELAB (orvhost init prepares it)"},
    };
    std::vector<std::unique_ptr<Server>> servers;  // side by side: each waits its bounded time
    for (const Never& c : cases) {
        ::setenv("ORV_DATABASE", c.setting.c_str(), 1);
        servers.push_back(std::make_unique<Server>(std::vector<std::string>{"jobs", "--drain"},
                                                   dir() / (std::string(c.name) + ".out")));
    }
    ::setenv("ORV_DATABASE", setting().c_str(), 1);
    for (size_t i = 0; i < servers.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        Server& s = *servers[i];
        EXPECT_EQ(s.wait(std::chrono::seconds(300)), 3) << s.output();
        EXPECT_THAT(s.output(), HasSubstr("the database cannot be used now"));
        EXPECT_THAT(s.output(), HasSubstr(cases[i].why));
        EXPECT_THAT(s.output(), HasSubstr("the draining server gives up"));
        EXPECT_THAT(s.output(), HasSubstr("0 done, 0 failed (database unavailable)"));
    }
    EXPECT_FALSE(fs::exists(dir() / "never.db"));
    // The other application's database is as it was: nothing was written to it, nor beside it.
    EXPECT_EQ(tablesOf(cases[1].setting), lite ? "ALTRO" : "altro");
    EXPECT_FALSE(fs::exists(dir() / "other.db-wal"));
}

// A database that is not a company database in place of the company's under a
// running server (SQLite: another application's file at the path; PostgreSQL:
// the connections lost and the company's schema renamed away, another in its
// place, as a restore would) is waited out like a missing one: the server
// says so and that `orvhost init` prepares a database, writes nothing to the
// other one, and goes on once the company's is back. No job fails; the work of
// each commits once.
TEST_P(JobsCommand, AServerWaitsOutAForeignDatabaseAndFailsNoJob) {
    constexpr int kJobs = 40;
    const int32_t first = queue("flg_utilita_mag");
    copies(first, kJobs - 1);
    const std::string app = "orvjobs" + std::to_string(::getpid());
    ::setenv("PGAPPNAME", app.c_str(), 1);
    Server s({"jobs", "--drain", "--poll", "50"}, dir() / "jobs.out");
    ::unsetenv("PGAPPNAME");
    for (int i = 0; i < 1200 && count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'") == 0; ++i)
        ::usleep(50000);
    ASSERT_GT(count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'"), 0) << s.output();
    const size_t told = s.output().size();
    const std::string foreignSays = "is not a company database: it has no table SY_CODA_ELAB (orvhost init prepares it)";
    // The company's database comes back once the server's own loop has met the other one: its line
    // comes after the run in hand ended, so no step of that run writes to the database once it is
    // back. (The lease's renewal names the other database as well, while the run may still go on.)
    const std::string waitsOut = "the database cannot be used now (";
    if (engine() == Engine::SQLite) {
        const fs::path file = setting().substr(7), aside = dir() / "aside.db", other = dir() / "other.db";
        foreignFile(other);
        for (const char* end : {"", "-wal", "-shm"})
            if (fs::exists(file.string() + end)) fs::rename(file.string() + end, aside.string() + end);
        fs::rename(other, file);
        EXPECT_TRUE(saysLine(s, {waitsOut, foreignSays}, std::chrono::seconds(60), told)) << s.output();
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
        fs::rename(file, other);
        for (const char* end : {"-wal", "-shm", ""})
            if (fs::exists(aside.string() + end)) fs::rename(aside.string() + end, file.string() + end);
        EXPECT_EQ(tablesOf("sqlite:" + other.string()), "ALTRO");
    } else {
        const std::string own = text("SELECT current_schema()"), aside = own + "_aside";
        auto backends = [&] {
            return count("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = ?", {Variant(app)});
        };
        // While the server is stopped its connections end and the schema is replaced, so that no
        // statement of it meets the other schema on a connection opened before.
        s.signal(SIGSTOP);
        count("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = ?",
              {Variant(app)});
        for (int i = 0; i < 600 && backends() > 0; ++i) ::usleep(50000);
        EXPECT_EQ(backends(), 0);
        raw().begin();
        raw().execute("ALTER SCHEMA " + own + " RENAME TO " + aside, {});
        raw().execute("CREATE SCHEMA " + own, {});
        raw().execute("CREATE TABLE " + own + ".altro (num INTEGER)", {});
        raw().commit();
        struct Back {
            db::Connection& c;
            std::string own, aside;
            bool done = false;
            void operator()() {
                if (std::exchange(done, true)) return;
                c.begin();
                c.execute("DROP SCHEMA " + own + " CASCADE", {});
                c.execute("ALTER SCHEMA " + aside + " RENAME TO " + own, {});
                c.commit();
            }
            ~Back() {
                try {
                    (*this)();
                } catch (const ComError&) {
                }
            }
        } back{raw(), own, aside};
        s.signal(SIGCONT);
        EXPECT_TRUE(saysLine(s, {waitsOut, foreignSays}, std::chrono::seconds(60), told)) << s.output();
        EXPECT_EQ(tablesOf(setting()), "altro");
        back();
    }
    EXPECT_EQ(s.wait(std::chrono::seconds(180)), 0) << s.output();
    EXPECT_THAT(s.output(), HasSubstr(std::to_string(kJobs) + " done, 0 failed"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'"), kJobs);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), kJobs);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_STATO_ELAB WHERE cod_stato1 = '9'"), 0);
}

// Writes `file` until its disk is full, then gives back all but `free` bytes.
void fillDisk(const fs::path& file, size_t free) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    static char block[1 << 16];
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block, sizeof block)) > 0;) size += n;
    EXPECT_EQ(::ftruncate(fd, size - static_cast<off_t>(free)), 0);
    ::close(fd);
}

// A disk of its own for this test's thread and the servers it starts: 12 MB
// of tmpfs in a private mount namespace, which goes with the test.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        original_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (original_ < 0 || ::unshare(CLONE_NEWNS) != 0) return;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=12m") == 0)
            mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
        if (original_ >= 0) {
            ::setns(original_, CLONE_NEWNS);
            ::close(original_);
        }
    }
    bool mounted() const { return mounted_; }
    // Fills the disk up to `free` bytes left.
    void fill(size_t free) { fillDisk(filler(), free); }
    void empty() { fs::remove(filler()); }

private:
    fs::path filler() const { return at_ / "fill"; }
    fs::path at_;
    int original_ = -1;
    bool mounted_ = false;
};

// A small disk for the test's PostgreSQL server: a tmpfs mounted in the
// private mount namespace of a helper process that runs as the server's user,
// so that the server reaches it through the helper's root (/proc/PID/root);
// a tablespace there holds the tables named. Root may make it, no one else.
// The server's data directory and its log stay where they are: only the
// tables' own writes meet the full disk.
class SmallTablespace {
public:
    SmallTablespace(db::Connection& c, std::vector<std::string> tables) : c_(c), tables_(std::move(tables)) {
        const int32_t backend = vb::CLng(scalar("SELECT pg_backend_pid()"));
        struct stat server {};
        if (::geteuid() != 0 || ::stat(("/proc/" + std::to_string(backend)).c_str(), &server) != 0) return;
        // In /tmp, not the test's own folder: every folder on the way is one the server's user may pass.
        point_ = fs::path("/tmp") / ("orv-small-" + std::to_string(::getpid()));
        fs::create_directories(point_);
        fs::permissions(point_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const std::string at = point_.string(), location = (point_ / "pg").string();
        int ready[2], hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) return;
        helper_ = ::fork();
        if (helper_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                              ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=12m,mode=0755") == 0 &&
                              ::mkdir(location.c_str(), 0700) == 0 && ::chown(location.c_str(), server.st_uid, server.st_gid) == 0 &&
                              ::setgid(server.st_gid) == 0 && ::setuid(server.st_uid) == 0 &&
                              ::prctl(PR_SET_DUMPABLE, 1) == 0;
            const char answer = made ? '1' : '0';
            [[maybe_unused]] auto w = ::write(ready[1], &answer, 1);
            char c;
            [[maybe_unused]] auto r = ::read(hold[0], &c, 1);  // until the test lets it go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char answer = '0';
        const bool made = helper_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
        if (!made) return;
        // What the helper sees, as the test (root) reaches it.
        disk_ = fs::path("/proc/" + std::to_string(helper_) + "/root") / point_.relative_path();
        name_ = "orv_small_" + std::to_string(::getpid());
        c_.execute("CREATE TABLESPACE " + name_ + " LOCATION '" + (disk_ / "pg").string() + "'", {});
        // Each page takes a few rows only (the least fill factor), so that once the disk is full
        // the rows the jobs add soon need a page it has no room for, as in a database that grew to fill it.
        for (const auto& t : tables_) c_.execute("ALTER TABLE " + t + " SET TABLESPACE " + name_ + ", SET (fillfactor = 10)", {});
        made_ = true;
    }
    ~SmallTablespace() {
        if (made_) try {
                for (const auto& t : tables_)
                    c_.execute("ALTER TABLE " + t + " SET TABLESPACE pg_default, RESET (fillfactor)", {});
                c_.execute("DROP TABLESPACE " + name_, {});
            } catch (const ComError& e) {
                ADD_FAILURE() << "the small tablespace stays: " << e.description();
            }
        if (hold_ >= 0) ::close(hold_);
        if (helper_ > 0) ::waitpid(helper_, nullptr, 0);
        std::error_code ec;
        if (!point_.empty()) fs::remove(point_, ec);
    }
    bool made() const { return made_; }
    // Fills the disk up to `free` bytes left.
    void fill(size_t free) { fillDisk(filler(), free); }
    void empty() { fs::remove(filler()); }

private:
    Variant scalar(const std::string& sql) {
        auto rows = c_.query(sql, {});
        return rows->next() ? rows->value(0) : Variant();
    }
    fs::path filler() const { return disk_ / "fill"; }
    db::Connection& c_;
    std::vector<std::string> tables_;
    fs::path point_, disk_;
    std::string name_;
    pid_t helper_ = -1;
    int hold_ = -1;
    bool made_ = false;
};

// A full disk is trouble of the moment: the server says so, waits and goes on
// once there is room again; no job fails for it, no run counts for it, and the
// work of each commits once. On PostgreSQL the server's tables on a full disk
// make the server answer with its own error (disk full, 53100).
TEST_P(JobsCommand, AFullDiskIsWaitedOutAndFailsNoJob) {
    constexpr int kJobs = 5;
    // Once the disk has room again: every job done once, in the run it began, and the server ends well.
    const auto wentOn = [&](Server& s, const std::function<int64_t(const std::string&)>& number) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (number("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'") < kJobs &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(50000);
        EXPECT_EQ(number("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D'"), kJobs) << s.output();
        EXPECT_EQ(number("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), kJobs);
        EXPECT_EQ(number("SELECT MAX(num_tentativi) FROM SY_CODA_ELAB"), 1) << s.output();
        s.signal(SIGTERM);
        EXPECT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
        EXPECT_THAT(s.output(), HasSubstr(std::to_string(kJobs) + " done, 0 failed"));
    };
    if (engine() == Engine::PostgreSQL) {
        // The tables the jobs write go to the small disk before the jobs are queued, then it fills.
        SmallTablespace disk(raw(), {"SY_TRACE", "SY_MESSAGGI", "SY_STATO_ELAB", "SY_CODA_ELAB", "SY_EVENTI",
                                     "SY_EVENTI_SOLLEVATI", "SY_MODULI_ATTIVI"});
        if (!disk.made()) GTEST_SKIP() << "no small disk for the PostgreSQL server can be made here (root makes one)";
        const int32_t first = queue("flg_utilita_mag");
        copies(first, kJobs - 1);
        disk.fill(0);
        Server s({"jobs", "--poll", "50"}, dir() / "jobs.out");
        ASSERT_TRUE(saysLine(s, {"the database cannot be used now (", "No space left on device"},
                             std::chrono::seconds(120)))
            << s.output();
        EXPECT_EQ(s.wait(std::chrono::milliseconds(0)), -1) << "the server ended: " << s.output();
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'F'"), 0);
        disk.empty();
        wentOn(s, [&](const std::string& sql) { return count(sql); });
        return;
    }
    const int32_t first = queue("flg_utilita_mag");
    copies(first, kJobs - 1);
    SmallDisk disk(dir() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "no private mount namespace can be made here";
    // The company database moves onto the small disk, and the disk fills.
    raw().execute("PRAGMA wal_checkpoint(TRUNCATE)", {});
    const fs::path company = dir() / "small" / "co.db";
    fs::copy_file(setting().substr(7), company);
    disk.fill(100 * 1024);
    ::setenv("ORV_DATABASE", ("sqlite:" + company.string()).c_str(), 1);
    Server s({"jobs", "--poll", "50"}, dir() / "jobs.out");
    ::setenv("ORV_DATABASE", setting().c_str(), 1);
    ASSERT_TRUE(saysLine(s, {"the database cannot be used now (", "database or disk is full"},
                         std::chrono::seconds(120)))
        << s.output();
    EXPECT_EQ(s.wait(std::chrono::milliseconds(0)), -1) << "the server ended: " << s.output();
    auto onDisk = db::connect("sqlite:" + company.string());
    auto number = [&](const std::string& sql) -> int64_t {
        auto rows = onDisk->query(sql, {});
        return rows->next() ? vb::CLng(rows->value(0)) : -1;
    };
    EXPECT_EQ(number("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'F'"), 0);
    disk.empty();
    wentOn(s, number);
}

// A database that is busy (SQLite: another connection holds the write lock
// past the busy wait, from before the server starts) or lost (PostgreSQL: the
// server's connections are ended) does not end the server nor fail the job:
// it says so, waits, connects again and runs the job once.
TEST_P(JobsCommand, AServerRidesOutABusyOrLostDatabase) {
    if (engine() == Engine::SQLite) {
        const int32_t id = queue("flg_utilita_mag");
        raw().begin();
        raw().execute("UPDATE SY_CODA_ELAB SET cod_utente = cod_utente", {});
        ::setenv("ORV_BUSY_TIMEOUT_MS", "200", 1);
        Server s({"jobs", "--drain", "--poll", "50"}, dir() / "jobs.out");
        ::unsetenv("ORV_BUSY_TIMEOUT_MS");
        EXPECT_TRUE(says(s, "the database cannot be used now")) << s.output();
        raw().commit();
        EXPECT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
        EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed"));
        EXPECT_EQ(state(id), "D");
    } else {
        const std::string app = "orvjobs" + std::to_string(::getpid());
        ::setenv("PGAPPNAME", app.c_str(), 1);
        Server s({"jobs", "--poll", "50"}, dir() / "jobs.out");
        ::unsetenv("PGAPPNAME");
        auto backends = [&] {
            return count("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = ?", {Variant(app)});
        };
        for (int i = 0; i < 600 && backends() == 0; ++i) ::usleep(50000);
        ASSERT_GT(backends(), 0) << s.output();
        // The idle server's connection ends, as when the database restarts.
        count("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = ?", {Variant(app)});
        const int32_t id = queue("flg_utilita_mag");
        for (int i = 0; i < 600 && state(id) != "D"; ++i) ::usleep(50000);
        EXPECT_EQ(state(id), "D") << s.output();
        s.signal(SIGTERM);
        EXPECT_EQ(s.wait(std::chrono::seconds(30)), 0) << s.output();
        EXPECT_THAT(s.output(), HasSubstr("the database cannot be used now"));
        EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed"));
    }
    // Once, with the deletion of unused open items of a company without them.
    EXPECT_THAT(procedures(), ::testing::ElementsAre("P_RICOSTRUISCI()", "P_GEN_CANC_ANAG_PART()"));
}

INSTANTIATE_TEST_SUITE_P(Engines, JobsCommand, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// What only several servers over one PostgreSQL database show.
class JobsServers : public JobsCommand {};

TEST_P(JobsServers, FourServersDrainTwoHundredJobsEachRunOnce) {
    const int32_t first = queue("flg_utilita_mag");
    copies(first, 199);
    std::vector<std::unique_ptr<Server>> servers;
    for (int i = 0; i < 4; ++i)
        servers.push_back(std::make_unique<Server>(std::vector<std::string>{"jobs", "--drain", "--poll", "50"},
                                                   dir() / ("jobs" + std::to_string(i) + ".out")));
    for (auto& s : servers) EXPECT_EQ(s->wait(std::chrono::seconds(180)), 0) << s->output();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'D' AND num_tentativi = 1"), 200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_STATO_ELAB WHERE cod_stato2 = '5'"), 200);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT prg_elab) FROM SY_STATO_ELAB WHERE cod_stato2 = '5'"), 200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 200);
    EXPECT_GT(count("SELECT COUNT(DISTINCT cod_worker) FROM SY_CODA_ELAB"), 1);
}

// The job in hand is held up by a lock on the trace table that the test keeps.
TEST_P(JobsServers, SigtermEndsTheServerAfterTheJobInHand) {
    const int32_t id = queue("flg_utilita_mag");
    raw().begin();
    raw().execute("LOCK TABLE SY_TRACE IN EXCLUSIVE MODE", {});
    Server s({"jobs"}, dir() / "jobs.out");
    ASSERT_TRUE(running(id, std::chrono::seconds(30))) << s.output();
    // The signal is pending before the lock goes, so the server has it before the job can end.
    s.signal(SIGTERM);
    raw().commit();
    EXPECT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed (stopped)"));
    EXPECT_EQ(state(id), "D");
}

// On a clock the test sets: the lease of a living server is renewed as the
// clock moves on; once the server is killed, its job is left alone while the
// lease holds and runs again in another server once it has expired.
TEST_P(JobsServers, AKilledServersJobRunsAgainInAnotherAfterTheLease) {
    const int32_t id = queue("flg_utilita_mag");
    JobClock clock(dir() / "clock", 2'000'000'000);
    const auto leaseEnd = [&] {
        return text("SELECT CAST(num_scadenza AS TEXT) FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)});
    };
    raw().begin();
    raw().execute("LOCK TABLE SY_TRACE IN EXCLUSIVE MODE", {});
    {
        Server killed({"jobs", "--lease", "2"}, dir() / "killed.out");
        ASSERT_TRUE(running(id, std::chrono::seconds(30))) << killed.output();
        EXPECT_EQ(leaseEnd(), std::to_string(clock.now() + 2));
        // The lease is renewed while the server lives.
        clock.advance(10);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (leaseEnd() != std::to_string(clock.now() + 2) && std::chrono::steady_clock::now() < deadline)
            ::usleep(20000);
        EXPECT_EQ(leaseEnd(), std::to_string(clock.now() + 2));
        EXPECT_EQ(state(id), "R");
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.wait(std::chrono::seconds(10)), -1);
    }
    raw().commit();
    // While the dead server's lease holds, a draining server waits for the running job.
    Server other({"jobs", "--drain", "--lease", "2", "--poll", "50"}, dir() / "other.out");
    EXPECT_TRUE(says(other, "waiting")) << other.output();
    EXPECT_EQ(other.wait(std::chrono::milliseconds(0)), -1) << other.output();
    EXPECT_EQ(state(id), "R");
    clock.advance(3);
    EXPECT_EQ(other.wait(std::chrono::seconds(60)), 0) << other.output();
    EXPECT_EQ(state(id), "D");
    EXPECT_EQ(count("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 1);
}

// Servers whose clocks are wrong, one an hour behind and one an hour ahead:
// the leases are timed by the database's clock, so the one behind does not
// hand out a lease that is over at once and the one ahead does not take a
// live lease over; it waits for the job, and the job runs once.
TEST_P(JobsServers, AServerWhoseClockIsWrongLeavesALiveLeaseAlone) {
    const int32_t id = queue("flg_utilita_mag");
    auto skewed = [&](const char* name, const char* skew) {
        const fs::path file = dir() / name;
        std::ofstream(file) << skew << "\n";
        ::setenv("ORV_JOBS_CLOCK", file.c_str(), 1);
    };
    const auto databaseNow = [&] {
        return count("SELECT CAST(FLOOR(EXTRACT(EPOCH FROM clock_timestamp())) AS BIGINT)");
    };
    raw().begin();
    raw().execute("LOCK TABLE SY_TRACE IN EXCLUSIVE MODE", {});
    const int64_t before = databaseNow();
    skewed("behind", "-3600");
    Server behind({"jobs", "--lease", "60", "--poll", "50"}, dir() / "behind.out");
    ::unsetenv("ORV_JOBS_CLOCK");
    ASSERT_TRUE(running(id, std::chrono::seconds(60))) << behind.output();
    skewed("ahead", "+3600");
    Server ahead({"jobs", "--drain", "--lease", "60", "--poll", "50"}, dir() / "ahead.out");
    ::unsetenv("ORV_JOBS_CLOCK");
    EXPECT_TRUE(says(ahead, "waiting for job " + std::to_string(id) + " (running in ")) << ahead.output();
    const int64_t lease = count("SELECT num_scadenza FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)});
    EXPECT_GE(lease, before + 60);
    EXPECT_LE(lease, databaseNow() + 60);
    raw().commit();
    EXPECT_EQ(ahead.wait(std::chrono::seconds(120)), 0) << ahead.output();
    EXPECT_THAT(ahead.output(), HasSubstr("0 done, 0 failed"));
    EXPECT_EQ(state(id), "D");
    EXPECT_EQ(count("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 1);
}

// A PostgreSQL server that is down when the job server starts (its port
// refuses connections) is waited for: the job server says so, connects once
// the database comes up, and runs the queued job once.
TEST_P(JobsServers, ADatabaseDownAtStartIsWaitedFor) {
    const int32_t id = queue("flg_utilita_mag");
    Forwarder port;
    ::setenv("ORV_DATABASE", port.through(setting()).c_str(), 1);
    Server s({"jobs", "--drain", "--poll", "50"}, dir() / "jobs.out");
    ::setenv("ORV_DATABASE", setting().c_str(), 1);
    ASSERT_TRUE(says(s, "the database cannot be used now")) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("cannot connect to PostgreSQL"));
    EXPECT_EQ(state(id), "Q");
    port.open();
    EXPECT_EQ(s.wait(std::chrono::seconds(120)), 0) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed"));
    EXPECT_EQ(state(id), "D");
    EXPECT_EQ(count("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), 1);
    EXPECT_THAT(procedures(), ::testing::ElementsAre("P_RICOSTRUISCI()", "P_GEN_CANC_ANAG_PART()"));
}

INSTANTIATE_TEST_SUITE_P(Engines, JobsServers, ::testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
