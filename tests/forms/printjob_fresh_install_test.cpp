// The three print/processing forms on a fresh install, on both engines: an
// empty database, `orvhost init`, then `orvhost form PROGID` driven by input
// lines as a new user would: each form opens from the sub-item that init
// seeded and granted; the VAT giro posting, whose lists and sample company
// init provides, posts for that company, with the registration date that its
// period range leaves; a run is for the session's company alone (a session
// without one is told so and runs nothing), and in a multi-company session
// for the user's companies; the session's modules are its company's; the
// income transfer proposes a tax period that lets the Certificazione Unica be
// chosen, and asks its 770 question in words; the VAT-code form names a
// missing code as missing and shows a rate with the decimal comma; every
// message a window shows a person is Italian, under the window's caption.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/vb.h"
#include "platform/forms/json.h"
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
    // The selection and text of a combo in the last description of `form` that `out` holds.
    static std::string comboState(const std::string& out, const std::string& form, const std::string& combo) {
        const size_t descrizione = out.rfind(R"({"form":")" + form + "\"");
        if (descrizione == std::string::npos) return "no description of " + form;
        const std::string dopo = out.substr(descrizione);
        const size_t at = dopo.find(R"("name":")" + combo + "\"");
        const size_t lista = at == std::string::npos ? at : dopo.find("],", at);  // the list's items end, the combo's own state follows
        if (lista == std::string::npos) return "no combo " + combo;
        return dopo.substr(lista + 2, dopo.find('}', lista) - lista - 2);
    }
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

// The company a run is for is the session's, and only one the user may work
// on: the company chosen (ORV_AZIENDA), else the one company the user is
// linked to, which on a fresh install is the sample company. Another user's
// company is refused, and with two companies and none chosen the launch says
// that no company is chosen. The VAT giro and the income transfer alike; a
// company 000002 of no user is never run.
TEST_P(FreshInstall, ARunIsForTheSessionsCompanyAlone) {
    raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES ('000002', 'Seconda azienda')", {});
    raw().execute("INSERT INTO SY_MODULAZI (cod_azienda, cod_modulo) VALUES ('000002', 'COGE')", {});
    const std::string ok = R"({"input":"answer","value":1})";
    struct Form {
        const char* progId;
        std::vector<std::string> lines;
        const char* trace;
    };
    const Form forms[] = {{kGiro, {choose("cboind_period_iva", 1), kElabora}, "ORVBGGenGiroIva | %"},
                          {"ORVURTfRedditi.clsUrTfRedditi", {tick("chkflg_cu", 1), kElabora}, "ORVBGTfRedditi | %"}};
    struct Case {
        const char* name;
        const char* azienda;  // ORV_AZIENDA, nullptr: unset
        bool secondaDellUtente;
        const char* eseguita;  // the company run for, nullptr: none
        const char* messaggio;
    };
    for (const Case& c : {Case{"the company chosen", "000001", false, "000001", nullptr},
                          Case{"none chosen: the user's one company", nullptr, false, "000001", nullptr},
                          Case{"another user's company", "000002", false, nullptr,
                               "L'azienda 000002 non puo' essere elaborata: verificare il Codice Fiscale oppure i moduli abilitati"},
                          Case{"none chosen among the user's two", nullptr, true, nullptr, "Nessuna azienda selezionata per l'elaborazione"},
                          Case{"the second of the user's two", "000002", true, "000002", nullptr}}) {
        if (c.secondaDellUtente && vb::CLng(scalar("SELECT COUNT(*) FROM SY_UTEAZI WHERE cod_azienda = '000002'")) == 0)
            raw().execute("INSERT INTO SY_UTEAZI (cod_utente, cod_azienda) VALUES (?, '000002')", std::vector<Variant>{Variant(kUtente)});
        for (const Form& f : forms) {
            SCOPED_TRACE(std::string(c.name) + ", " + f.progId);
            raw().execute("DELETE FROM SY_TRACE", {});
            std::vector<std::pair<std::string, std::string>> env;
            if (c.azienda) env.emplace_back("ORV_AZIENDA", c.azienda);
            std::vector<std::string> lines = f.lines;
            if (c.messaggio) lines.push_back(ok);  // the refusal's box
            lines.push_back(kChiudi);
            const Outcome r = run({"form", f.progId}, lines, env);
            ASSERT_EQ(r.rc, 0) << r.out << r.err;
            const std::vector<std::string> t = traces(f.trace);
            if (c.eseguita) {
                EXPECT_THAT(t, ElementsAre(HasSubstr(std::string("| azienda ") + c.eseguita + " |"))) << r.out;
            } else {
                EXPECT_TRUE(t.empty()) << r.out;
            }
            if (c.messaggio) {
                EXPECT_THAT(r.out, HasSubstr(c.messaggio));
            }
            EXPECT_THAT(r.out, Not(HasSubstr("Messaggio ")));
        }
    }
}

// In a multi-company session the company list offers only the companies the
// user is linked to: the income transfer's "Ricerca Aziende" over the whole
// range lists and transfers the sample company, never company 000002 of no user.
TEST_P(FreshInstall, AMultiCompanyListHoldsOnlyTheUsersCompanies) {
    raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES ('000002', 'Seconda azienda')", {});
    const Outcome r = run({"form", "ORVURTfRedditi.clsUrTfRedditi"},
                          {tick("chkflg_cu", 1), R"({"input":"tab","control":"tabStampaElab","value":4})",
                           R"({"input":"click","control":"cmdRicercaAziende"})", kElabora, kChiudi},
                          {{"ORV_TIPO_SESSIONE", "8"}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(traces("ORVBGTfRedditi | %"), ElementsAre(HasSubstr("| azienda 000001 |"))) << r.out;
}

// The session's modules are its company's: on a fresh install the sample
// company keeps the general ledger (COGE), so its utility runs without
// ORV_MODULI_ATTIVI; a module list the session is given still decides.
TEST_P(FreshInstall, TheSessionsModulesAreItsCompanys) {
    const Outcome cont = run({"utilities", "flg_utilita_cont"}, {});
    EXPECT_EQ(cont.rc, 0) << cont.out << cont.err;
    EXPECT_THAT(cont.err, Not(HasSubstr("not active")));
    const Outcome off = run({"utilities", "flg_utilita_cont"}, {}, {{"ORV_MODULI_ATTIVI", "PARTITE"}});
    EXPECT_EQ(off.rc, 1) << off.out << off.err;
    EXPECT_THAT(off.err, HasSubstr("is not offered to this company: its module (COGE) is not active"));
}

// The 770 question of the income transfer is asked in words; No transfers nothing.
TEST_P(FreshInstall, TheIncomeTransferAsksThe770QuestionInWords) {
    const Outcome r = run({"form", "ORVURTfRedditi.clsUrTfRedditi"},
                          {tick("chkflg_ritenute", 1), kElabora, R"({"input":"answer","value":7})", kChiudi});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Confermi il trasferimento dei dati al Modello 770?"));
    EXPECT_THAT(r.out, Not(HasSubstr("Messaggio ")));
    EXPECT_TRUE(traces("ORVBGTfRedditi | %").empty());
}

// The last notice a window gave and the last text of its status bar's third
// panel (how its last launch ended), as the lines of `out` carry them.
struct Told {
    std::string notice, status;
};
Told lastTold(const std::string& out) {
    Told t;
    std::function<void(const forms::Json&)> walk = [&](const forms::Json& j) {
        if (j.isArray()) {
            for (const forms::Json& e : j.asArray()) walk(e);
            return;
        }
        if (!j.isObject()) return;
        const forms::Json* kind = j.get("kind");
        if (kind && kind->isString() && kind->asString() == "notice") t.notice = j.get("text")->asString();
        const forms::Json* control = j.get("control");
        if (const forms::Json* set = j.get("set"); control && control->isString() && control->asString() == "staBarraStato" && set)
            if (const forms::Json* panels = set->get("panels"); panels && panels->isArray() && panels->asArray().size() > 2)
                t.status = panels->asArray()[2].asString();
        for (const auto& [key, value] : j.asObject())
            if (key != "controls") walk(value);
    };
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{")) walk(forms::Json::parse(line));
    return t;
}

// However a launch ends, the notice line and the status bar say how: a
// refusal by its message, a question answered No or a dialog left empty as
// cancelled, a schedule that cannot be as the error that broke the launch, a
// queued run as queued; only a run that was done says that it ended, and
// then which utilities ran (the deletion of unused open items too, which runs
// whenever the open-items module is off).
TEST_P(FreshInstall, ALaunchTellsHowItEndedAndOnlyARunDoneSaysItEnded) {
    const std::string ok = R"({"input":"answer","value":1})";
    const std::string pagina = R"({"input":"tab","control":"tabStampaElab","value":4})",
                      ricerca = R"({"input":"click","control":"cmdRicercaAziende"})",
                      deseleziona = R"({"input":"click","control":"cmdDeselect"})";
    auto modo = [](int i) {
        return R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuModoEsecuzione","value":)" + std::to_string(i) + "}";
    };
    auto answer = [](const std::string& text) { return R"({"input":"answer","value":")" + text + "\"}"; };
    const std::vector<std::pair<std::string, std::string>> multi{{"ORV_AZIENDA", "000001"}, {"ORV_TIPO_SESSIONE", "8"}},
        one{{"ORV_AZIENDA", "000001"}};
    constexpr const char* kUtilita = "ORVURUtilitaAzi.clsUrUtilitaAzi";
    constexpr const char* kRedditi = "ORVURTfRedditi.clsUrTfRedditi";
    struct Case {
        const char* name;
        const char* progId;
        std::vector<std::pair<std::string, std::string>> env;
        std::vector<std::string> lines;
        std::string told;  // the notice line and the status bar
        const char* trace;  // what the run leaves in SY_TRACE, nullptr when nothing may run
    };
    const Case cases[] = {
        {"VAT giro, no company ticked", kGiro, multi, {pagina, ricerca, deseleziona, kElabora, ok, kChiudi},
         "Elaborazione non eseguita: Nessuna azienda selezionata per l'elaborazione.", nullptr},
        {"income transfer, no company ticked", kRedditi, multi, {tick("chkflg_cu", 1), pagina, ricerca, deseleziona, kElabora, ok, kChiudi},
         "Elaborazione non eseguita: Nessuna azienda selezionata per l'elaborazione.", nullptr},
        {"the 770 question answered No", kRedditi, one, {tick("chkflg_ritenute", 1), kElabora, R"({"input":"answer","value":7})", kChiudi},
         "Elaborazione annullata.", nullptr},
        {"a schedule left empty", kUtilita, one, {tick("chkflg_utilita_fatt", 1), modo(2), kElabora, answer(""), kChiudi},
         "Elaborazione annullata.", nullptr},
        {"a schedule in the past", kGiro, one, {modo(2), kElabora, answer("2000-01-01 10:00"), ok, kChiudi},
         "Elaborazione interrotta: La data e ora di esecuzione 2000-01-01 10:00 e' gia' passata", nullptr},
        {"a run queued", kUtilita, one, {tick("chkflg_utilita_fatt", 1), modo(1), kElabora, kChiudi},
         "Elaborazione accodata: verrà eseguita dal server delle elaborazioni differite", nullptr},
        {"a run at once", kUtilita, one, {tick("chkflg_utilita_fatt", 1), kElabora, kChiudi},
         "Elaborazione terminata: Utilita' eseguite: Ricos. Fatturato Clienti/Fornitori; Canc. Partite non util. (sempre, "
         "quando il modulo Partite non e' attivo).",
         "P_CG_RICOS_FATTURATO%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        const Outcome r = run({"form", c.progId}, c.lines, c.env);
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        const Told t = lastTold(r.out);
        EXPECT_THAT(t.notice, HasSubstr(c.told)) << r.out;
        EXPECT_THAT(t.status, HasSubstr(c.told)) << r.out;
        if (!c.trace) {
            EXPECT_THAT(r.out, Not(HasSubstr("terminata")));
            EXPECT_TRUE(traces("P_%").empty() && traces("ORVBG% | %").empty()) << r.out;
        } else {
            EXPECT_FALSE(traces(c.trace).empty());
        }
    }
}

// The deferred company-utilities run, line by line as the README gives it,
// ends with exit status 0 and its job says in words what it ran. The exit
// status follows the window: closed as asked, 0 after a refused line too;
// the input ended with the window open after a refused line, 1.
TEST_P(FreshInstall, TheReadmesDeferredRunEndsWellAndItsJobSaysWhatRan) {
    const std::vector<std::pair<std::string, std::string>> one{{"ORV_AZIENDA", "000001"}};
    const Outcome r = run({"form", "ORVURUtilitaAzi.clsUrUtilitaAzi"},
                          {tick("chkflg_utilita_fatt", 1), R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuModoEsecuzione","value":1})",
                           kElabora, kChiudi},
                          one);
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr(R"("ok":false)")));
    EXPECT_THAT(r.out, HasSubstr(R"("kind":"notice","title":"Utilità Azienda","text":"Elaborazione accodata)"));
    const Outcome jobs = run({"jobs", "--drain"}, {}, one);
    ASSERT_EQ(jobs.rc, 0) << jobs.out << jobs.err;
    EXPECT_FALSE(traces("P_CG_RICOS_FATTURATO%").empty());
    EXPECT_FALSE(traces("P_GEN_CANC_ANAG_PART%").empty());
    EXPECT_EQ(vb::CStr(scalar("SELECT MAX(des_stato) FROM SY_STATO_ELAB")),
              "Utilita' eseguite: Ricos. Fatturato Clienti/Fornitori; Canc. Partite non util. (sempre, quando il modulo "
              "Partite non e' attivo)");
    // A refused line (a box that is not there), then the close; or no close.
    const std::string refused = R"({"input":"answer","value":1})";
    const Outcome closed = run({"form", "ORVURUtilitaAzi.clsUrUtilitaAzi"}, {refused, kChiudi}, one);
    EXPECT_EQ(closed.rc, 0) << closed.out << closed.err;
    EXPECT_THAT(closed.out, HasSubstr(R"("ok":false)"));
    const Outcome open = run({"form", "ORVURUtilitaAzi.clsUrUtilitaAzi"}, {refused}, one);
    EXPECT_EQ(open.rc, 1) << open.out << open.err;
}

// The company-utilities window has no grid: its grid menu's row, export and
// layout commands are there but disabled, and a line for one is refused.
// The VAT giro's company grid exports the rows it shows before "Ricerca
// Aziende", into a file named after the window, which its notice names.
TEST_P(FreshInstall, GridCommandsWorkOnTheGridAWindowShows) {
    const std::vector<std::pair<std::string, std::string>> one{{"ORV_AZIENDA", "000001"}};
    const Outcome u = run({"form", "ORVURUtilitaAzi.clsUrUtilitaAzi"},
                          {R"({"input":"tool","band":"mnbGriglia","tool":"mnuConfLayoutCom"})", kChiudi}, one);
    EXPECT_EQ(u.rc, 0) << u.out << u.err;
    const forms::Json d = forms::Json::parse(u.out.substr(0, u.out.find('\n')));
    int griglia = 0;
    for (const forms::Json& c : d.get("controls")->asArray()) {
        if (c.get("name")->asString() != "ActGestione") continue;
        for (const forms::Json& b : c.get("bands")->asArray()) {
            if (b.get("name")->asString() != "mnbGriglia") continue;
            for (const forms::Json& t : b.get("tools")->asArray()) {
                ++griglia;
                EXPECT_FALSE(t.get("enabled")->asBool()) << t.get("name")->asString();
            }
        }
    }
    EXPECT_EQ(griglia, 22);
    EXPECT_THAT(u.out, HasSubstr(R"({"ok":false,"number":5)"));
    EXPECT_THAT(u.out, Not(HasSubstr("Variabile oggetto")));

    const auto dir = std::filesystem::path(std::getenv("ORV_EXPORT_DIR"));
    const Outcome g = giro({R"({"input":"tool","band":"mnbGriglia","tool":"expCSV"})", kChiudi},
                           {{"ORV_AZIENDA", "000001"}, {"ORV_TIPO_SESSIONE", "8"}});
    ASSERT_EQ(g.rc, 0) << g.out << g.err;
    const auto file = dir / "Contabilizzazione giroconti liquid. IVA.csv";
    ASSERT_TRUE(std::filesystem::exists(file)) << g.out;
    EXPECT_THAT(slurp(file), HasSubstr("000001"));
    EXPECT_THAT(g.out, HasSubstr("Griglia esportata nel file Contabilizzazione giroconti liquid. IVA.csv della cartella"));
    EXPECT_THAT(g.out, Not(HasSubstr("cvdetMultiAzi non mostra")));
    std::filesystem::remove(file);
}

// "Ripristina selezione" puts the VAT giro's periodicity back on "Tutti", the
// entry without a code the window opened on, not on an empty box; it stays
// offered while the test-case commands beside it are not.
TEST_P(FreshInstall, RestoringTheSelectionPutsThePeriodicityBackOnTutti) {
    const Outcome r = giro({choose("cboind_period_iva", 1), R"({"input":"tool","band":"mnbMain","tool":"mnuRipristinaSel"})",
                            R"({"input":"describe"})", kChiudi});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(comboState(r.out, "frmUrGenGiroIva", "cboind_period_iva"), R"("listIndex":0,"text":"Tutti")") << r.out;
    // Outside the test-case mode, which a fresh install leaves off, the test-case commands are not offered.
    const Outcome salva = giro({R"({"input":"tool","band":"mnbMain","tool":"mnuTCSalva"})", kChiudi});
    EXPECT_THAT(salva.out, HasSubstr("the tool mnuTCSalva is hidden"));
}

// The user switches on the kept settings of the print and processing windows
// with `orvhost option`: a posting then keeps the window's selection and the
// next window opens with it; switched off, settings are neither read nor
// kept. The general test-case option offers the test-case commands.
TEST_P(FreshInstall, AnOptionSetByTheShellKeepsTheVatGiroSelectionForTheNextWindow) {
    const std::vector<std::string> posting = {choose("cboind_period_iva", 1), choose("cboindPeriodoLiq", 10),
                                              type("txtind_anno_ini", "2026"), choose("cboindPeriodoLiq_fin", 10),
                                              tick("chkflg_reg_fineliq", 1), kElabora, kChiudi};
    const std::string describe = R"({"input":"describe"})";
    auto periodicity = [&] {
        const Outcome r = giro({describe, kChiudi});
        EXPECT_EQ(r.rc, 0) << r.out << r.err;
        return comboState(r.out, "frmUrGenGiroIva", "cboind_period_iva");
    };
    const std::string tutti = R"("listIndex":0,"text":"Tutti")";
    Outcome o = run({"option", "salva_impostazioni_stampe_elab"}, {});
    ASSERT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(o.out, "salva_impostazioni_stampe_elab: nessun valore\n");
    ASSERT_EQ(giro(posting).rc, 0);
    EXPECT_EQ(periodicity(), tutti) << "without the option a posting keeps nothing";

    o = run({"option", "salva_impostazioni_stampe_elab", "1"}, {});
    ASSERT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(o.out, std::string("salva_impostazioni_stampe_elab = 1 (utente ") + kUtente + ")\n");
    EXPECT_EQ(run({"option", "salva_impostazioni_stampe_elab"}, {}).out, "salva_impostazioni_stampe_elab = 1\n");
    EXPECT_EQ(vb::CStr(scalar("SELECT des_valore FROM SY_OPZIONI_UTENTE WHERE cod_utente = ? AND cod_opzione = "
                              "'salva_impostazioni_stampe_elab'", {Variant(kUtente)})),
              "1");
    ASSERT_EQ(giro(posting).rc, 0);
    const std::string kept = periodicity();
    EXPECT_THAT(kept, HasSubstr(R"("listIndex":1,)")) << "the next window opens with the kept selection";

    ASSERT_EQ(run({"option", "salva_impostazioni_stampe_elab", "0"}, {}).rc, 0);
    EXPECT_EQ(periodicity(), tutti) << "switched off, the kept settings are not read";

    struct Bad {
        std::vector<std::string> args;
    };
    for (const Bad& b : {Bad{{}}, Bad{{"--general"}}, Bad{{"a", "b", "c"}}, Bad{{std::string(41, 'x')}},
                         Bad{{"salva_impostazioni_stampe_elab", std::string(81, '1')}}}) {
        std::vector<std::string> args = b.args;
        args.insert(args.begin(), "option");
        const Outcome bad = run(args, {});
        EXPECT_EQ(bad.rc, 2) << bad.out << bad.err;
        EXPECT_THAT(bad.err, HasSubstr("usage: orvhost option"));
    }
    o = run({"option", "--general", "modalita_testcase", "1"}, {});
    ASSERT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(o.out, "modalita_testcase = 1 (per tutti gli utenti)\n");
    const Outcome salva = giro({R"({"input":"tool","band":"mnbMain","tool":"mnuTCSalva"})", kChiudi});
    EXPECT_THAT(salva.out, Not(HasSubstr("the tool mnuTCSalva is hidden"))) << "the general option offers the test-case commands";
}

// The VAT-code form refuses a new record without a code as missing, and a
// stored code as a duplicate; nothing of either is written.
TEST_P(FreshInstall, AVatCodeWithoutACodeIsNamedMissingNotADuplicate) {
    const std::string ok = R"({"input":"answer","value":1})", salva = R"({"input":"tool","band":"tlbStandard","tool":"mnuSalva"})";
    const std::string no = R"({"input":"answer","value":7})";
    const Outcome vuoto = run({"form", "ORVURIva.clsUrIva"}, {type("txtdes_iva", "Senza codice"), salva, ok, kChiudi, no});
    ASSERT_EQ(vuoto.rc, 0) << vuoto.out << vuoto.err;
    EXPECT_THAT(vuoto.out, HasSubstr("Codice IVA non indicato"));
    EXPECT_THAT(vuoto.out, Not(HasSubstr("gia' esistente")));
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_IVA")), 0);

    const Outcome primo = run({"form", "ORVURIva.clsUrIva"}, {type("txtcod_iva", "R5"), type("txtdes_iva", "Ridotta"), salva, kChiudi});
    ASSERT_EQ(primo.rc, 0) << primo.out << primo.err;
    const Outcome doppio =
        run({"form", "ORVURIva.clsUrIva"}, {type("txtcod_iva", "R5"), type("txtdes_iva", "Ancora"), salva, ok, kChiudi, no});
    EXPECT_THAT(doppio.out, HasSubstr("Codice IVA gia' esistente"));
    EXPECT_EQ(vb::textOf(scalar("SELECT des_iva FROM CA_IVA WHERE cod_iva = 'R5'")), "Ridotta");
}

// A rate typed with the decimal comma is stored as the number and shown back with the comma.
TEST_P(FreshInstall, ARateShowsBackWithTheDecimalComma) {
    const Outcome r = run({"form", "ORVURIva.clsUrIva"},
                          {type("txtcod_iva", "R5"), type("txtdes_iva", "Ridotta"), type("txtprc_iva", "22,5"),
                           R"({"input":"tool","band":"tlbStandard","tool":"mnuSalva"})", kChiudi});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = 'R5'")), 22.5);
    const Outcome again = run({"form", "ORVURIva.clsUrIva", "CAGSIVA", "R5"}, {kChiudi});
    ASSERT_EQ(again.rc, 0) << again.out << again.err;
    EXPECT_THAT(again.out, HasSubstr(R"("text":"22,5")"));
    EXPECT_THAT(again.out, Not(HasSubstr(R"("text":"22.5")")));
}

// What a window tells a person reads in Italian, a message box titled with
// the window's caption, never with a number or an error's source, and names
// no control: a test case named as no file can be, a schedule in the past or
// not a date (with the form the field takes), a lookup filter outside its
// operators, a file that holds no record, a range code that names no subject
// (its lookup opens and says so), a call without a number, a rate that is not
// a number or out of range (named by its caption). A refusal is a box, not a notice.
TEST_P(FreshInstall, EveryMessageAWindowShowsIsItalianUnderItsCaption) {
    const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
    const std::string altro = (dir / "altro.xml").string();
    std::ofstream(altro) << "<Altro/>";
    ASSERT_EQ(run({"option", "--general", "modalita_testcase", "1"}, {}).rc, 0);
    ASSERT_EQ(run({"option", "salva_impostazioni_stampe_elab", "1"}, {}).rc, 0);
    auto tool = [](const char* band, const char* t) {
        return std::string(R"({"input":"tool","band":")") + band + R"(","tool":")" + t + "\"}";
    };
    auto answer = [](const std::string& text) { return R"({"input":"answer","value":")" + text + "\"}"; };
    const std::string ok = R"({"input":"answer","value":1})", no = R"({"input":"answer","value":7})",
                      none = R"({"input":"answer","value":0})";
    const std::string pianificata = R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuModoEsecuzione","value":2})";
    const std::vector<std::pair<std::string, std::string>> multi{{"ORV_AZIENDA", "000001"}, {"ORV_TIPO_SESSIONE", "8"}};
    struct Case {
        const char* name;
        const char* progId;
        const char* form;
        std::vector<std::string> lines;
        std::string text;          // what the box or the notice says, in part
        const char* kind = "";     // "msgbox" when it must be a box
        std::vector<std::pair<std::string, std::string>> env = {{"ORV_AZIENDA", "000001"}};
    };
    const Case cases[] = {
        {"a test case named as no file can be", kGiro, "frmUrGenGiroIva",
         {tool("mnbMain", "mnuTCSalvaConNome"), answer("a/b"), ok, kChiudi}, "Il test case \"a/b\" non e' un semplice nome di file"},
        {"a schedule in the past", kGiro, "frmUrGenGiroIva", {pianificata, kElabora, answer("2000-01-01 10:00"), ok, kChiudi},
         "La data e ora di esecuzione 2000-01-01 10:00 e' gia' passata: indicarne una futura nella forma aaaa-mm-gg hh:mm", "msgbox"},
        {"a schedule that is not a date", kGiro, "frmUrGenGiroIva", {pianificata, kElabora, answer("domani"), ok, kChiudi},
         "\"domani\" non e' una data e ora di esecuzione: indicarla nella forma aaaa-mm-gg hh:mm", "msgbox"},
        {"a lookup filter outside its operators", "ORVURIva.clsUrIva", "frmURIva",
         {type("txtcod_iva", "R5"), type("txtprc_iva", "22"), R"({"input":"focus","control":"txtdes_iva_agg"})",
          type("txtcod_iva_vent", "!2"), R"({"input":"lookup","control":"txtcod_iva_vent"})", none, type("txtcod_iva_vent", ""), kChiudi,
          no},
         "Il filtro \"!2\" ha un operatore diverso da =, <>, <, >, <=, >="},
        {"a file that holds no record", "ORVURIva.clsUrIva", "frmURIva",
         {tool("tlbStandard", "mnuCaricaXML"), answer(altro), ok, kChiudi}, "ImpostaDaXml: l'elemento radice deve essere <Parametri>"},
        {"a range code that names no subject", "ORVURTfRedditi.clsUrTfRedditi", "frmUrTfRedditi",
         {R"({"input":"tab","control":"tabStampaElab","value":4})", type("txtcod_azienda_a", "ZZ*"),
          R"({"input":"focus","control":"txtcod_azienda_da"})", none, kChiudi},
         "Nessuna riga corrisponde alla ricerca: correggere il testo cercato oppure svuotarlo", "", multi},
        {"a call without a number", "ORVURIva.clsUrIva", "frmURIva", {tool("tlbStandard", "mnuVoip"), ok, kChiudi},
         "Nessun numero di telefono da chiamare: indicarlo nella scheda e ripetere la chiamata", "msgbox"},
        {"a rate that is not a number", "ORVURIva.clsUrIva", "frmURIva",
         {type("txtcod_iva", "R5"), type("txtprc_iva", "abc"), R"({"input":"focus","control":"txtdes_iva_agg"})", ok,
          type("txtprc_iva", "22"), kChiudi, no},
         "Aliquota IVA: il valore non e' un numero. Indicare un numero, ad esempio 22 oppure 22,5", "msgbox"},
        {"a rate out of range", "ORVURIva.clsUrIva", "frmURIva",
         {type("txtcod_iva", "R5"), type("txtprc_iva", "150"), R"({"input":"focus","control":"txtdes_iva_agg"})", ok,
          type("txtprc_iva", "22"), kChiudi, no},
         "Aliquota IVA: valore fuori dall'intervallo ammesso. Indicare un valore minore: una percentuale va da -100 a 100", "msgbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({"form", c.progId}, c.lines, c.env);
        EXPECT_EQ(r.rc, 0) << r.out << r.err;
        std::string caption;
        struct Shown {
            std::string kind, title, text;
        };
        std::vector<Shown> shown;  // the message boxes and the notices, wherever a line carries them
        auto text = [](const forms::Json& o, const char* key) {
            const forms::Json* v = o.isObject() ? o.get(key) : nullptr;
            return v && v->isString() ? v->asString() : std::string();
        };
        std::function<void(const forms::Json&)> walk = [&](const forms::Json& j) {
            if (j.isArray()) {
                for (const forms::Json& e : j.asArray()) walk(e);
                return;
            }
            if (!j.isObject()) return;
            if (const std::string k = text(j, "kind"); k == "msgbox" || k == "notice" || k == "lookup")
                shown.push_back({k, text(j, "title"), text(j, "text")});
            for (const auto& [key, value] : j.asObject())
                if (key != "controls") walk(value);
        };
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("{")) continue;
            const forms::Json j = forms::Json::parse(line);
            if (text(j, "form") == c.form) caption = text(j, "caption");
            walk(j);
        }
        ASSERT_FALSE(caption.empty()) << r.out;
        EXPECT_EQ(caption, vb::Trim(caption)) << "a caption with spaces around it";
        bool told = false, asKind = !*c.kind;
        for (const Shown& s : shown) {
            // No box or notice shows a number for its title, a run-time error's bare text or a control's name.
            EXPECT_FALSE(s.title.starts_with("Messaggio ")) << s.title << ": " << s.text;
            EXPECT_FALSE(s.text.starts_with("Chiamata di routine") || s.text.starts_with("Tipo non corrispondente") ||
                         s.text.starts_with("Valore della propriet"))
                << s.text;
            for (const char* prefix : {"txt", "chk", "cbo", "cvdet", "cmd"})
                for (size_t at = s.text.find(prefix); at != std::string::npos; at = s.text.find(prefix, at + 1))
                    EXPECT_FALSE(at + 3 < s.text.size() && (at == 0 || !std::isalpha(static_cast<unsigned char>(s.text[at - 1]))) &&
                                 std::islower(static_cast<unsigned char>(s.text[at + 3])))
                        << "a control's name in: " << s.text;
            if (s.text.find(c.text) == std::string::npos) continue;
            told = true;
            if (s.kind == "msgbox") {
                EXPECT_EQ(s.title, caption) << s.text;
            }
            asKind = asKind || s.kind == c.kind;
        }
        EXPECT_TRUE(told) << r.out;
        EXPECT_TRUE(asKind) << "not shown as a " << c.kind << ": " << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FreshInstall, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
