// orvhost init and orvhost form ORVURUtilitaAzi.clsUrUtilitaAzi over the
// company database on both engines: the menu row of the company utilities and
// the host user's right on it; the utilities ticked and run by input lines as
// a front end sends them, each run read back from the procedures the
// database recorded.
#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "tests/forms/instance_fixture.h"
#include "tests/support/job_clock.h"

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
    // A print/processing entry opens on no record: keys after its sub-item are wrong use, refused before it starts.
    Outcome keys = orvhost({"form", "ORVURUtilitaAzi.clsUrUtilitaAzi", "UTILAZI", "000101"});
    EXPECT_EQ(keys.rc, 2) << keys.out << keys.err;
    EXPECT_EQ(keys.out, "");
    EXPECT_THAT(keys.err, HasSubstr("is a print/processing entry: it takes a sub-item, no keys"));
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
// Nothing runs until orvhost jobs drains the queue, and a scheduled run not
// before its time: the job server leaves it queued until it is due, then the
// ticked utility runs. The schedule is given in the user's time zone (Rome)
// and is due at the same moment for a server in another (Tokyo); the server's
// clock is the test's. A schedule dialog left empty queues nothing and says
// nothing.
TEST_P(UtilitiesHost, ARunDeferredOrScheduledOnTheToolbarIsQueuedAndRunByTheJobServerWhenDue) {
    struct Case {
        const char* name;
        int indice;  // in the combo: Immediata, Differita, Pianificata
        std::string quando;  // the schedule dialog's answer; "" for a cancelled one, "soon" for half an hour ahead
        bool accodato;
        int attesa;  // seconds until the run is due; -1: not within the test
    };
    const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
    JobClock clock(dir / "clock", static_cast<int64_t>(std::time(nullptr)));
    // The user's time zone, and the job server's; the test's own comes back at the end.
    struct Zone {
        std::optional<std::string> saved = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
        ~Zone() {
            if (saved) ::setenv("TZ", saved->c_str(), 1);
            else ::unsetenv("TZ");
            ::tzset();
        }
    } zone;
    const auto inZone = [](const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    };
    inZone("Europe/Rome");
    // A time `n` seconds ahead of the server's clock in the zone in force, as the schedule dialog takes it.
    const auto ahead = [&](int n) {
        const std::time_t t = static_cast<std::time_t>(clock.now() + n);
        std::tm tm{};
        ::localtime_r(&t, &tm);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
        return std::string(text);
    };
    const auto drainInTokyo = [&] {
        inZone("Asia/Tokyo");
        Outcome o = drain();
        inZone("Europe/Rome");
        return o;
    };
    const std::string accodata = R"({"input":"answer","value":1})";  // the "queued" message
    const Case cases[] = {
        {"Differita", 1, "", true, 0},
        {"Pianificata, far ahead", 2, "2099-12-31 23:00", true, -1},
        {"Pianificata, half an hour ahead", 2, "soon", true, 1800},
        {"Pianificata, the schedule cancelled", 2, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        raw().execute("DELETE FROM SY_CODA_ELAB", {});
        std::vector<std::string> lines{tick("chkflg_utilita_fatt"),
                                       R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuModoEsecuzione","value":)" +
                                           std::to_string(c.indice) + "}",
                                       kElabora};
        if (c.indice == 2)
            lines.push_back(R"({"input":"answer","value":")" + (c.quando == "soon" ? ahead(c.attesa) : c.quando) + R"("})");
        if (c.accodato) lines.push_back(accodata);
        lines.push_back(R"({"input":"close"})");
        Outcome r = form(lines, "COGE|PARTITE");
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_TRUE(procedures().empty());
        EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE cod_classe_elabora = 'ORVBGUtilitaAzi.clsElabora' "
                                  "AND ind_stato = 'Q'")),
                  c.accodato ? 1 : 0);
        EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE dat_pianificata IS NOT NULL")),
                  c.attesa != 0 ? 1 : 0);
        if (c.attesa != 0) {
            // Not yet due, a second before its time: the server leaves it queued and ends.
            if (c.attesa > 0) clock.advance(c.attesa - 1);
            Outcome early = drainInTokyo();
            ASSERT_EQ(early.rc, 0) << early.out << early.err;
            EXPECT_THAT(early.out, HasSubstr("0 done, 0 failed"));
            if (c.attesa > 0) {
                // The server names it with its time in its own zone.
                inZone("Asia/Tokyo");
                const std::string inTokyo = ahead(1);
                inZone("Europe/Rome");
                EXPECT_THAT(early.out, HasSubstr("is scheduled for " + inTokyo));
            }
            EXPECT_TRUE(procedures().empty());
            EXPECT_EQ(vb::CStr(scalar("SELECT ind_stato FROM SY_CODA_ELAB")), "Q");
            if (c.attesa < 0) continue;
            clock.advance(1);
        }
        Outcome jobs = drainInTokyo();
        ASSERT_EQ(jobs.rc, 0) << jobs.out << jobs.err;
        if (!c.accodato) continue;
        EXPECT_THAT(jobs.out, HasSubstr("1 done, 0 failed"));
        EXPECT_THAT(procedures(), ElementsAre("P_CG_RICOS_FATTURATO(\"S\")"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UtilitiesHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
