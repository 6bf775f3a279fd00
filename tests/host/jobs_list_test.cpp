// orvhost jobs --list on both engines: jobs queued by `orvhost utilities
// --queue` on a database that `orvhost init` made, one run by the server,
// one that failed and one still waiting, each listed with its state, form,
// company, user, times, runs, outcome, phases and controls in words; the
// listing writes nothing.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class JobsList : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        registerBuiltComponents();
        ::setenv("ORV_UTENTE", "operator", 1);
        ::setenv("ORV_MODULI_ATTIVI", "COGE|COMAG|IMPEGNI", 1);
        Outcome init = orvhost({"init"});
        ASSERT_EQ(init.rc, 0) << init.err;
    }
    void TearDown() override {
        ::unsetenv("ORV_UTENTE");
        ::unsetenv("ORV_MODULI_ATTIVI");
        DbTest::TearDown();
    }
    int32_t queue(const char* flag) {
        Outcome q = orvhost({"utilities", "--queue", flag});
        EXPECT_EQ(q.rc, 0) << q.out << q.err;
        return vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    }
    // The listing's block of job `id`: from its line to the next job's or the counts.
    static std::string block(const std::string& listing, int32_t id) {
        const std::string head = "job " + std::to_string(id) + ": ";
        const auto at = listing.find(head);
        if (at == std::string::npos) return {};
        const auto end = listing.find("\njob", at + head.size());
        return listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
};

TEST_P(JobsList, SaysWhatIsQueuedDoneAndFailedInWords) {
    const int32_t done = queue("flg_utilita_mag");
    const int32_t failed = queue("flg_utilita_ord");
    // A job whose class is no longer installed fails on the server.
    raw().execute("UPDATE SY_CODA_ELAB SET cod_classe_elabora = 'ORVBGUtilitaAzi.clsNessuna' WHERE prg_elab = ?",
                  std::vector<Variant>{Variant(failed)});
    Outcome run = orvhost({"jobs", "--drain"});
    ASSERT_EQ(run.rc, 1) << run.out << run.err;
    const int32_t waiting = queue("flg_utilita_cont");

    const int64_t rowsBefore = vb::CLng(scalar("SELECT COUNT(*) FROM SY_STATO_ELAB"));
    Outcome list = orvhost({"jobs", "--list"});
    ASSERT_EQ(list.rc, 0) << list.out << list.err;
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_STATO_ELAB")), rowsBefore);

    const std::string d = block(list.out, done), f = block(list.out, failed), q = block(list.out, waiting);
    EXPECT_THAT(d, HasSubstr(": done\n")) << list.out;
    EXPECT_THAT(d, HasSubstr("\n  form        UTILAZI")) << d;
    EXPECT_THAT(d, HasSubstr("\n  class       ORVBGUtilitaAzi.clsElabora\n")) << d;
    EXPECT_THAT(d, HasSubstr("\n  company     000001\n")) << d;
    EXPECT_THAT(d, HasSubstr("\n  user        operator\n")) << d;
    EXPECT_THAT(d, HasSubstr("\n  queued      20")) << d;
    EXPECT_THAT(d, HasSubstr("\n  ended       20")) << d;
    EXPECT_THAT(d, HasSubstr("\n  runs        1\n")) << d;
    EXPECT_THAT(d, HasSubstr("\n  phases      queued, reloaded by the server, validated, run (")) << d;
    EXPECT_THAT(d, HasSubstr("), ended (Utilita\' eseguite: Ricos. Prog. Magazzino")) << d;
    EXPECT_THAT(d, HasSubstr("\n  controls    flg_utilita_mag (Ricos. Prog. Magazzino)=1")) << d;
    EXPECT_THAT(d, Not(HasSubstr("flg_utilita_ord"))) << d;

    EXPECT_THAT(f, HasSubstr(": failed\n")) << list.out;
    EXPECT_THAT(f, HasSubstr("\n  outcome     the job's class ORVBGUtilitaAzi.clsNessuna cannot be created")) << f;
    EXPECT_THAT(f, HasSubstr("closed with errors (the job's class")) << f;
    EXPECT_THAT(f, HasSubstr("\n  controls    flg_utilita_ord (Ricos. Prog. Ordini/Impegni)=1")) << f;

    EXPECT_THAT(q, HasSubstr(": queued\n")) << list.out;
    EXPECT_THAT(q, HasSubstr("\n  runs        0\n")) << q;
    EXPECT_THAT(q, HasSubstr("\n  phases      queued\n")) << q;
    EXPECT_THAT(q, Not(HasSubstr("ended"))) << q;
    // No code or escaped XML is shown as it is stored.
    EXPECT_THAT(list.out, Not(HasSubstr("&lt;"))) << list.out;
    EXPECT_THAT(list.out, HasSubstr("\njobs: 1 queued, 0 running, 1 done, 1 failed\n")) << list.out;
}

INSTANTIATE_TEST_SUITE_P(Engines, JobsList, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
