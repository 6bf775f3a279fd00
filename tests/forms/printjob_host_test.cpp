// The print/processing template driven through `orvhost form` input lines, in
// another process over the test's real database: a launch's error, which the
// form shows through the session's message display, reaches the front end as
// a notice with the reply to the input line that launched, and needs no
// answer line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/vb.h"
#include "platform/forms/json.h"
#include "forms/printjob/printjob_form.h"
#include "suite/grids/grids.h"
#include "tests/forms/printjob_fixture.h"
#include "tests/host/host_run.h"

namespace orv::test {
namespace {

using ::testing::HasSubstr;

class PrintJobHost : public PrintJobFixture {
protected:
    void SetUp() override {
        PrintJobFixture::SetUp();
        if (HasFatalFailure()) return;
        raw().execute("DELETE FROM SY_SUBVOCE WHERE cod_subvoce = ?", std::vector<Variant>{Variant(kSubVoce)});
        raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, des_subvoce, ind_tipo_elab, des_rpt, cod_userservice) VALUES (?, ?, ?, ?, ?)",
                      std::vector<Variant>{Variant(kSubVoce), Variant("Stampa anticipi"), Variant("R"), Variant("anticipi.rpt"),
                       Variant("ORVTestPrintJob.clsUrProva")});
    }
    // Runs `orvhost form` on the test component and the sub-item with `lines` on its standard input.
    Outcome hostForm(const std::vector<std::string>& lines) {
        const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
        const auto in = dir / "form.in", out = dir / "form.out", err = dir / "form.err";
        {
            std::ofstream script(in);
            for (const auto& l : lines) script << l << "\n";
        }
        pid_t pid = startOrvhost({"form", "ORVTestPrintJob.clsUrProva", kSubVoce}, out, err, [&] {
            int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::setenv("ORV_UTENTE", kUser, 1);
        });
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    static std::vector<forms::Json> replies(const std::string& out) {
        std::vector<forms::Json> r;
        std::istringstream s(out);
        for (std::string l; std::getline(s, l);)
            if (!l.empty()) r.push_back(forms::Json::parse(l));
        return r;
    }
};

// The launch's trace table is gone, so its first step fails: the error is a
// box under the window's caption that waits for its OK; then the reply's
// notice and the status bar say that the launch broke, and why.
TEST_P(PrintJobHost, ALaunchErrorIsABoxUnderTheCaptionAndTheNoticeSaysTheLaunchBroke) {
    raw().execute("DROP TABLE SY_TRACE", std::vector<Variant>{});
    const Outcome r = hostForm({R"({"input":"tool","band":"tlbStandard","tool":"mnuStampa"})", R"({"input":"answer","value":1})",
                                R"({"input":"describe"})"});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const std::vector<forms::Json> lines = replies(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    const std::string caption = lines[0].get("caption")->asString();
    const forms::Json* box = nullptr;
    const forms::Json* notices = nullptr;
    for (const forms::Json& l : lines) {
        if (const forms::Json* b = l.get("messageBox"); b && b->isObject()) box = b;
        if (const forms::Json* n = l.get("notices")) notices = n;
    }
    ASSERT_NE(box, nullptr) << r.out;
    EXPECT_EQ(box->get("kind")->asString(), "msgbox");
    EXPECT_EQ(box->get("title")->asString(), caption);
    EXPECT_THAT(vb::LCase(box->get("text")->asString()), HasSubstr("sy_trace"));
    ASSERT_NE(notices, nullptr) << r.out;
    ASSERT_EQ(notices->asArray().size(), 1u);
    const forms::Json& n = notices->asArray()[0];
    EXPECT_EQ(n.get("kind")->asString(), "notice");
    EXPECT_EQ(n.get("title")->asString(), caption);
    EXPECT_THAT(n.get("text")->asString(), ::testing::StartsWith("Stampa interrotta: "));
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Messaggio 0x")));
}

// The user's layout fills a list control from its own query, which runs
// read-only: a query that would write (on PostgreSQL a SELECT … INTO makes a
// table) is refused, reported as the form opens, and writes nothing; a
// layout row naming a control that is no list runs no query at all.
TEST_P(PrintJobHost, ALayoutListQueryRunsReadOnlyAndOneThatWritesIsRefused) {
    auto layoutRow = [&](int riga, const char* controllo, const char* sql) {
        raw().execute("INSERT INTO SY_LAYOUT_STAMPE_ELAB (cod_subvoce, prg_subvoce, cdn_query, prg_riga, ind_layout, "
                      "cod_campo_alias, flg_disabilitato, flg_invisibile, des_valore_default) VALUES (?, 0, 0, ?, 'L', ?, '0', '0', ?)",
                      std::vector<Variant>{Variant(kSubVoce), Variant(int32_t{riga}), Variant(controllo), Variant(sql)});
    };
    layoutRow(1, "lstCausali", "SELECT cod_subvoce, des_subvoce INTO tabella_creata FROM SY_SUBVOCE");
    layoutRow(2, "txtdes_nota", "SELECT cod_subvoce, des_subvoce INTO tabella_da_campo FROM SY_SUBVOCE");
    const Outcome r = hostForm({R"({"input":"close"})"});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Elenco lstCausali:")) << r.out;
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Elenco txtdes_nota"))) << r.out;
    for (const char* table : {"tabella_creata", "tabella_da_campo"}) {
        const std::string sql = engine() == Engine::SQLite
                                    ? "SELECT COUNT(*) FROM sqlite_master WHERE name = ?"
                                    : "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = ?";
        EXPECT_EQ(vb::CLng(scalar(sql, {Variant(table)})), 0) << table;
    }
}

// What keeps a layout's query from writing is the connection the menu
// database opens for it: whatever would write there is refused by the engine
// itself and writes nothing, on SQLite (where no single SELECT writes, so the
// layout's own road cannot try) as on PostgreSQL; a read on it answers its rows.
TEST_P(PrintJobHost, TheMenuDatabasesReadOnlyQueryHasEveryWriteRefusedByTheEngine) {
    Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
    Variant tr = newTransaction();
    auto query = [&](const std::string& sql) {
        return callWith(menu, "ApriRsSolaLettura", {Variant::byRef(tr), Variant(sql)}).asObject<ado::Recordset>();
    };
    const std::string key = std::string("'") + kSubVoce + "'";
    std::vector<std::string> writes{"UPDATE SY_SUBVOCE SET des_subvoce = 'Cambiata' WHERE cod_subvoce = " + key,
                                    "DELETE FROM SY_SUBVOCE WHERE cod_subvoce = " + key,
                                    "CREATE TABLE tabella_creata AS SELECT cod_subvoce FROM SY_SUBVOCE"};
    if (engine() == Engine::PostgreSQL) writes.push_back("SELECT cod_subvoce INTO tabella_creata FROM SY_SUBVOCE");
    const std::string created = engine() == Engine::SQLite
                                    ? "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tabella_creata'"
                                    : "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'tabella_creata'";
    for (const std::string& sql : writes) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(query(sql), ComError);
        EXPECT_EQ(vb::CStr(scalar("SELECT des_subvoce FROM SY_SUBVOCE WHERE cod_subvoce = ?", {Variant(kSubVoce)})),
                  "Stampa anticipi");
        EXPECT_EQ(vb::CLng(scalar(created)), 0);
    }
    const auto rows = query("SELECT cod_subvoce, des_subvoce FROM SY_SUBVOCE WHERE cod_subvoce = " + key);
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(vb::CStr(rows->Fields(Variant(int32_t{1})).Value()), "Stampa anticipi");
}

// A layout query that only reads fills the list, in the order it reads the
// rows, as a shown window lays its user's layout.
TEST_P(PrintJobHost, ALayoutListQueryThatReadsFillsTheList) {
    raw().execute("INSERT INTO SY_LAYOUT_STAMPE_ELAB (cod_subvoce, prg_subvoce, cdn_query, prg_riga, ind_layout, cod_campo_alias, "
                  "flg_disabilitato, flg_invisibile, des_valore_default) VALUES (?, 0, 0, 1, 'L', 'lstCausali', '0', '0', ?)",
                  std::vector<Variant>{Variant(kSubVoce), Variant("SELECT cod_subvoce, des_subvoce FROM SY_SUBVOCE WHERE "
                                                                  "cod_subvoce IN ('CAGSIVA', 'UTILAZI') ORDER BY cod_subvoce")});
    start("ORVTestPrintJob.clsUrProva", "", "0", "");
    ASSERT_TRUE(isForm());
    static_cast<printjob::PrintJobForm&>(*form()).ImpostaDefaultUtente(false);
    const auto& lista = form()->control<grids::ORVSelezione>("lstCausali");
    ASSERT_EQ(lista.elementi.size(), 2u);
    EXPECT_EQ(lista.elementi[0].codice, "CAGSIVA");
    EXPECT_EQ(lista.elementi[1].codice, "UTILAZI");
    EXPECT_EQ(lista.elementi[1].descrizione, "Utilità Azienda");
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
