// orvhost init and orvhost form ORVURUtilitaAzi.clsUrUtilitaAzi over the
// company database on both engines: the menu row of the company utilities and
// the host user's right on it; the utilities ticked and run by input lines as
// a front end sends them, each run read back from the procedures the
// database recorded.
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "tests/host/host_run.h"
#include "tests/masterdata/correlation/correlation_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UtilitiesHost : public CorrelationTest {
protected:
    // Runs orvhost form for the company utilities, `lines` on its standard
    // input, as `user` for a company whose active modules are `moduli`.
    Outcome form(const std::vector<std::string>& lines, const std::string& moduli, const char* user = kUser) {
        const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
        const auto in = dir / "form.in", out = dir / "form.out", err = dir / "form.err";
        std::ofstream script(in);
        for (const auto& l : lines) script << l << "\n";
        script.close();
        pid_t pid = startOrvhost({"form", "ORVURUtilitaAzi.clsUrUtilitaAzi"}, out, err, [&] {
            int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::setenv("ORV_UTENTE", user, 1);
            ::setenv("ORV_MODULI_ATTIVI", moduli.c_str(), 1);
        });
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    static std::string tick(const char* box) { return std::string(R"({"input":"tick","control":")") + box + R"(","value":1})"; }
    std::vector<std::string> procedures() {
        std::vector<std::string> out;
        auto rows = raw().query("SELECT des_trace FROM SY_TRACE WHERE des_trace NOT LIKE 'FWK_%' ORDER BY prg_trace", {});
        while (rows->next()) out.push_back(vb::CStr(rows->value(0)));
        return out;
    }
};

const char* const kElabora = R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})";

TEST_P(UtilitiesHost, InitPutsTheUtilitiesOnTheMenuAndGrantsTheHostUserTheirRight) {
    ::setenv("ORV_UTENTE", "operator", 1);
    Outcome r = orvhost({"init"});
    ::setenv("ORV_UTENTE", kUser, 1);
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(vb::CStr(scalar("SELECT cod_userservice FROM SY_SUBVOCE WHERE cod_subvoce = 'UTILAZI'")),
              "ORVURUtilitaAzi.clsUrUtilitaAzi");
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_ABILITAZIONI WHERE cod_utente = 'operator' AND cod_funzione = 'UTILAZI' "
                              "AND flg_lettura = '1'")),
              1);
}

TEST_P(UtilitiesHost, InputLinesTickTheUtilitiesAndRunThem) {
    grant("UTILAZI", "LMIC");
    Outcome r = form({tick("chkflg_utilita_cont"), tick("chkflg_utilita_cont_chiusi"), tick("chkflg_utilita_fatt"), kElabora,
                      R"({"input":"close"})"},
                     "COGE");
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(R"("form":"frmUrUtilitaAzi")"));
    // Without the open-items module the deletion of unused open items runs as well.
    EXPECT_THAT(procedures(), ElementsAre("P_CG_RICOSTRUISCI(\"1\", Null, Null, Null)", "P_CG_RICOS_FATTURATO(\"S\")",
                                          "P_GEN_CANC_ANAG_PART()"));

    // A box whose module is not active cannot be ticked.
    raw().execute("DELETE FROM SY_TRACE", {});
    r = form({tick("chkflg_utilita_mag"), kElabora}, "COGE|PARTITE");
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    EXPECT_TRUE(procedures().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, UtilitiesHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
