// orvhost init and orvhost form ORVURUtilitaAzi.clsUrUtilitaAzi over the
// company database on both engines: the menu row of the company utilities and
// the host user's right on it; the utilities ticked and run by input lines as
// a front end sends them, each run read back from the procedures the
// database recorded.
#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/forms/instance_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UtilitiesHost : public InstanceFixture {
protected:
    UtilitiesHost() : InstanceFixture({"ORVURUtilitaAzi.clsUrUtilitaAzi", "UTILAZI", " Utilità Azienda"}) {}
    // Runs orvhost form for the company utilities, `lines` on its standard
    // input, for a company whose active modules are `moduli`.
    Outcome form(const std::vector<std::string>& lines, const std::string& moduli) {
        return hostForm(lines, {{"ORV_MODULI_ATTIVI", moduli}});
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

// The toolbar's execution-mode combo queues the run for the job server:
// "Differita" at once, "Pianificata" for the time the schedule dialog answers.
// Nothing runs until orvhost jobs drains the queue; then the ticked utility
// does. A schedule dialog left empty queues nothing and says nothing.
TEST_P(UtilitiesHost, ARunDeferredOrScheduledOnTheToolbarIsQueuedAndRunByTheJobServer) {
    struct Case {
        const char* name;
        int indice;  // in the combo: Immediata, Differita, Pianificata
        std::vector<std::string> risposte;
        bool accodato;
    };
    const std::string accodata = R"({"input":"answer","value":1})";  // the "queued" message
    const Case cases[] = {
        {"Differita", 1, {accodata}, true},
        {"Pianificata", 2, {R"({"input":"answer","value":"2099-12-31 23:00"})", accodata}, true},
        {"Pianificata, the schedule cancelled", 2, {R"({"input":"answer","value":""})"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        raw().execute("DELETE FROM SY_CODA_ELAB", {});
        std::vector<std::string> lines{tick("chkflg_utilita_fatt"),
                                       R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuModoEsecuzione","value":)" +
                                           std::to_string(c.indice) + "}",
                                       kElabora};
        lines.insert(lines.end(), c.risposte.begin(), c.risposte.end());
        lines.push_back(R"({"input":"close"})");
        Outcome r = form(lines, "COGE|PARTITE");
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        EXPECT_TRUE(procedures().empty());
        EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE cod_classe_elabora = 'ORVBGUtilitaAzi.clsElabora' "
                                  "AND ind_stato = 'Q'")),
                  c.accodato ? 1 : 0);
        Outcome jobs = drain();
        ASSERT_EQ(jobs.rc, 0) << jobs.out << jobs.err;
        if (!c.accodato) continue;
        EXPECT_THAT(jobs.out, HasSubstr("1 done, 0 failed"));
        EXPECT_THAT(procedures(), ElementsAre("P_CG_RICOS_FATTURATO(\"S\")"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UtilitiesHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
