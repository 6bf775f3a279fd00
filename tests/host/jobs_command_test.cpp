// orvhost utilities and orvhost jobs in child processes: a queued job runs in
// the background server of another process, with its status records and
// trace lines; bad jobs end with a status record and a trace line that say
// why while the queue goes on; four servers on PostgreSQL drain 200 jobs,
// each run once; a server killed in the middle leaves its job to another
// after the lease; SIGTERM ends a server after the job in hand.
#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A server child: killed on the way out unless it ended.
class Server {
public:
    Server(const std::vector<std::string>& args, fs::path out) : out_(std::move(out)) {
        pid_ = startOrvhost(args, out_, out_);
    }
    ~Server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // The exit status; -1 when it did not end within `limit` (it is then killed) or died by a signal.
    int wait(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(20000);
        }
        return -1;
    }
    std::string output() const { return slurp(out_); }

private:
    pid_t pid_ = 0;
    fs::path out_;
};

class JobsCommand : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        // The tables the utilities' jobs touch (a whole `orvhost init` takes longer than the jobs).
        createTables({"SY_TRACE", "SY_MESSAGGI", "SY_STATO_ELAB", "SY_CODA_ELAB", "SY_EVENTI", "SY_EVENTI_SOLLEVATI",
                      "SY_MODULI_ATTIVI"});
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

    const int32_t good = queue("flg_utilita_ord");
    copies(good, 2);
    const int32_t unregistered = good + 1, damaged = good + 2;
    raw().execute("UPDATE SY_CODA_ELAB SET cod_classe_elabora = 'ORVBGUtilitaAzi.clsNessuna' WHERE prg_elab = ?",
                  std::vector<Variant>{Variant(unregistered)});
    raw().execute("UPDATE SY_CODA_ELAB SET des_opzioni = '<Parametri><Parametro' WHERE prg_elab = ?",
                  std::vector<Variant>{Variant(damaged)});
    copies(good, 1);  // a good job after the bad ones
    Server s({"jobs", "--drain"}, dir() / "jobs.out");
    EXPECT_EQ(s.wait(std::chrono::seconds(60)), 1) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("2 done, 2 failed"));
    EXPECT_EQ(state(good), "D");
    EXPECT_EQ(state(good + 3), "D");
    for (int32_t bad : {unregistered, damaged}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(state(bad), "F");
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_STATO_ELAB WHERE prg_elab = ? AND cod_stato1 = '9'", {Variant(bad)}),
                  1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace LIKE ?",
                        {Variant("orvhost jobs | job " + std::to_string(bad) + " failed | %")}),
                  1);
    }
    EXPECT_THAT(vb::CStr(scalar("SELECT des_esito FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(unregistered)})),
                HasSubstr("ORVBGUtilitaAzi.clsNessuna cannot be created"));
    EXPECT_THAT(vb::CStr(scalar("SELECT des_esito FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(damaged)})),
                HasSubstr("is damaged"));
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
    s.signal(SIGTERM);
    ::usleep(300000);
    raw().commit();
    EXPECT_EQ(s.wait(std::chrono::seconds(60)), 0) << s.output();
    EXPECT_THAT(s.output(), HasSubstr("1 done, 0 failed (stopped)"));
    EXPECT_EQ(state(id), "D");
}

TEST_P(JobsServers, AKilledServersJobRunsAgainInAnotherAfterTheLease) {
    const int32_t id = queue("flg_utilita_mag");
    raw().begin();
    raw().execute("LOCK TABLE SY_TRACE IN EXCLUSIVE MODE", {});
    {
        Server killed({"jobs", "--lease", "2"}, dir() / "killed.out");
        ASSERT_TRUE(running(id, std::chrono::seconds(30))) << killed.output();
        // The lease is renewed while the server lives.
        ::sleep(3);
        EXPECT_EQ(state(id), "R");
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.wait(std::chrono::seconds(10)), -1);
    }
    raw().commit();
    const auto before = std::chrono::steady_clock::now();
    Server other({"jobs", "--drain", "--lease", "2", "--poll", "100"}, dir() / "other.out");
    EXPECT_EQ(other.wait(std::chrono::seconds(60)), 0) << other.output();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(state(id), "D");
    EXPECT_EQ(count("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'P_RICOSTRUISCI()'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, JobsServers, ::testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
