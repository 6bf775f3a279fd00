// The three print/processing forms on a fresh install, on both engines: an
// empty database, `orvhost init`, then `orvhost form PROGID` driven by input
// lines as a new user would: each form opens from the sub-item that init
// seeded and granted; the VAT giro posting, whose lists and sample company
// init provides, posts for that company, with the registration date that its
// period range leaves; a launch in a session without a company is refused
// and posts nothing; the income transfer proposes a tax period that lets the
// Certificazione Unica be chosen.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kUtente = "nuovo";
constexpr const char* kGiro = "ORVURGenGiroIva.clsUrGenGiroIva";
constexpr const char* kElabora = R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})";
constexpr const char* kChiudi = R"({"input":"close"})";

std::string choose(const char* control, int index) {
    return std::string(R"({"input":"choose","control":")") + control + R"(","value":)" + std::to_string(index) + "}";
}
std::string type(const char* control, const char* text) {
    return std::string(R"({"input":"text","control":")") + control + R"(","value":")" + text + R"("})";
}
std::string tick(const char* control, int value) {
    return std::string(R"({"input":"tick","control":")") + control + R"(","value":)" + std::to_string(value) + "}";
}

class FreshInstall : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        const Outcome r = run({"init"}, {});
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
    }
    // orvhost with `args` as the new user, `lines` on its standard input and `env` set.
    Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& lines,
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
        const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
        const auto in = dir / "fresh.in", out = dir / "fresh.out", err = dir / "fresh.err";
        {
            std::ofstream script(in);
            for (const auto& l : lines) script << l << "\n";
        }
        pid_t pid = startOrvhost(args, out, err, [&] {
            int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::setenv("ORV_UTENTE", kUtente, 1);
            for (const auto& e : env) ::setenv(e.first.c_str(), e.second.c_str(), 1);
        });
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    // The VAT giro window driven by `lines` for the sample company, or with `env` set.
    Outcome giro(const std::vector<std::string>& lines, std::vector<std::pair<std::string, std::string>> env = {{"ORV_AZIENDA", "000001"}}) {
        return run({"form", kGiro}, lines, env);
    }
    std::vector<std::string> posted() { return traces("ORVBGGenGiroIva | %"); }
};

// Each form opens from its seeded sub-item, named by its entry class alone,
// for the user that init granted; its window's description comes back.
TEST_P(FreshInstall, EachFormOpensFromTheSubItemInitSeeded) {
    struct Case {
        const char* progId;
        const char* form;
    };
    for (const Case& c : {Case{"ORVURUtilitaAzi.clsUrUtilitaAzi", "frmUrUtilitaAzi"},
                          Case{"ORVURTfRedditi.clsUrTfRedditi", "frmUrTfRedditi"}, Case{kGiro, "frmUrGenGiroIva"}}) {
        SCOPED_TRACE(c.progId);
        const Outcome r = run({"form", c.progId}, {kChiudi}, {{"ORV_AZIENDA", "000001"}});
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr(std::string(R"("form":")") + c.form + "\""));
    }
}

// The seeded lists fill the VAT giro's combos: monthly periodicity, November
// to November of 2026 and "fine periodo" give 30/11/2026; widening the range
// to December afterwards leaves the date empty and locked, and the posting
// for the sample company carries what the window shows.
TEST_P(FreshInstall, TheVatGiroPostsForTheSampleCompanyWithTheDateItsRangeLeaves) {
    struct Case {
        const char* name;
        int meseFinale;  // index in the month list: 10 "11", 11 "12"
        const char* periodo;
        const char* data;
    };
    for (const Case& c : {Case{"one month", 10, "mesi 11/2026-11/2026", "data 30/11/2026"},
                          Case{"widened after fine periodo", 11, "mesi 11/2026-12/2026", "data "}}) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        const Outcome r = giro({choose("cboind_period_iva", 1), choose("cboindPeriodoLiq", 10), type("txtind_anno_ini", "2026"),
                                choose("cboindPeriodoLiq_fin", 10), tick("chkflg_reg_fineliq", 1),
                                choose("cboindPeriodoLiq_fin", c.meseFinale), kElabora, kChiudi});
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        const std::vector<std::string> p = posted();
        ASSERT_THAT(p, ElementsAre(HasSubstr("contabilizza | azienda 000001 | periodicita M"))) << r.out;
        EXPECT_THAT(p[0], HasSubstr(c.periodo));
        EXPECT_THAT(p[0], HasSubstr(std::string("opzioni 00010 | ") + c.data));
        EXPECT_EQ(p[0].substr(p[0].find("| data ")), std::string("| ") + c.data);
    }
}

// A session without a current company has no company to post for: the
// launch is refused with 0x80042369 and nothing is posted.
TEST_P(FreshInstall, AVatGiroLaunchWithoutACompanyIsRefused) {
    const Outcome r = giro({choose("cboind_period_iva", 1), kElabora, R"({"input":"answer","value":1})", kChiudi}, {{"ORV_AZIENDA", ""}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Messaggio 80042369 verificare il Codice Fiscale oppure i moduli abilitati"));
    EXPECT_TRUE(posted().empty());
    EXPECT_THAT(r.out, Not(HasSubstr("azienda 000001")));
}

// The income transfer opened from the menu proposes the tax period of this
// year's declarations, so the Certificazione Unica can be chosen and
// transferred for the sample company at once.
TEST_P(FreshInstall, TheIncomeTransferFromTheMenuTransfersTheCertificazioneUnica) {
    using namespace std::chrono;
    const std::string periodo = std::to_string(static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year()) - 1);
    const Outcome r = run({"form", "ORVURTfRedditi.clsUrTfRedditi"}, {tick("chkflg_cu", 1), kElabora, kChiudi},
                          {{"ORV_AZIENDA", "000001"}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(traces("ORVBGTfRedditi | %"),
                ElementsAre("ORVBGTfRedditi | trasferisce | azienda 000001 | periodo " + periodo +
                            " | dichiarazioni cu | presentazione  | 770 / | export 000 | cartella "))
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(Engines, FreshInstall, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
