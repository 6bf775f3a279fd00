// The fixture of the tests of the print/processing template's instances (the
// VAT giro posting, the company utilities, the income-data transfer) over a
// real database: the user's right on the instance's menu entry, the session's
// Libraries and the run options of that entry, the start of the entry class
// by ProgID as the menu starts it (its form loaded, not shown), input lines
// applied to the form as a front end sends them, trace lines, and
// `orvhost form` for the entry driven by input lines in a child process.
// Each test's form is unloaded at its end.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/printjob/printjob_form.h"
#include "platform/com/class_registry.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/json.h"
#include "platform/forms/toolbar.h"
#include "suite/grids/grids.h"
#include "tests/host/host_run.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/job_clock.h"

namespace orv::test {

// The menu entry an instance's tests start: its entry class, sub-item code,
// the user query's description, the kind of processing and the report name.
struct InstanceEntry {
    const char* progId;
    const char* subVoce;
    const char* desQueryUte;
    const char* indTipoElab = "B";
    const char* nomeReport = "";
};

class InstanceFixture : public CorrelationTest {
protected:
    explicit InstanceFixture(InstanceEntry e) : instance(e) {}
    static Variant callWith(const Variant& obj, std::string_view name, std::vector<Variant> args) { return call(obj, name, args); }

    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grant(instance.subVoce, "LMIC");
        prepare();
        forms::answers().clear();
    }
    void TearDown() override {
        try {
            close();
        } catch (const ComError&) {
        }
        libraries_ = opzioni_ = Variant();
        forms::answers().clear();
        CorrelationTest::TearDown();
    }

    // New Libraries over the test's transaction and system information, and
    // new run options of the entry, for the next start.
    void prepare() {
        libraries_ = Variant(CreateObject("ORVClientApp.clsLibraries"));
        callWith(libraries_, "Inizializza", {Variant::byRef(tx_), Variant::byRef(info_)});
        opzioni_ = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
        letProperty(opzioni_, "CodiceSubvoce", Variant(instance.subVoce));
        letProperty(opzioni_, "NomeReport", Variant(instance.nomeReport));
        letProperty(opzioni_, "DesQueryUte", Variant(instance.desQueryUte));
        letProperty(opzioni_, "IndTipoElab", Variant(instance.indTipoElab));
        letProperty(opzioni_, "ModalitaEsecuzioneForm", Variant(int32_t{3}));  // loaded, not shown
    }
    // Unloads the form of the last start, if it is still loaded.
    void close() {
        Variant f = formVar_;
        formVar_ = Variant::nothing();
        entry_ = Variant();
        if (f.holdsObject()) {
            Ref<forms::Form> loaded = query<forms::Form>(f.asUnknown());
            if (loaded->loaded()) loaded->Unload();
        }
    }
    // Starts the entry class as the menu does, for `tipoChiamante`, with the
    // caller's user-service parameters; the form it opened in formVar_.
    void start(const std::string& tipoChiamante = "", const std::string& defaultBKG = "0",
               Variant parametriUs = Variant::nothing()) {
        entry_ = Variant(CreateObject(instance.progId));
        Variant ind(int16_t{0}), pianifica = Variant::nothing(), caller = Variant::nothing();
        callWith(entry_, "Avvia",
                 {Variant::byRef(caller), Variant(codQuery_), Variant(tipoChiamante), Variant(""), Variant::nothing(), parametriUs,
                  Variant::byRef(libraries_), Variant::byRef(opzioni_), Variant(false), Variant::nothing(), Variant::byRef(ind),
                  Variant::byRef(pianifica), Variant(false), Variant(defaultBKG)});
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
    }
    bool isForm() const { return formVar_.holdsObject(); }
    Ref<forms::Form> form() const { return query<forms::Form>(formVar_.asUnknown()); }
    // One input line, as `orvhost form` and the display apply it.
    void input(const std::string& json) { forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(json))); }

    // Runs `orvhost form` for the entry with `lines` on its standard input,
    // as the test's user unless `env` names another, with `env` set.
    Outcome hostForm(const std::vector<std::string>& lines, const std::vector<std::pair<std::string, std::string>>& env = {}) {
        const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
        const auto in = dir / "form.in", out = dir / "form.out", err = dir / "form.err";
        {
            std::ofstream script(in);
            for (const auto& l : lines) script << l << "\n";
        }
        pid_t pid = startOrvhost({"form", instance.progId}, out, err, [&] {
            int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::setenv("ORV_UTENTE", kUser, 1);
            for (const auto& e : env) ::setenv(e.first.c_str(), e.second.c_str(), 1);
        });
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    // orvhost jobs --drain: runs every queued job.
    static Outcome drain() { return orvhost({"jobs", "--drain", "--poll", "50"}); }

    // A queued job taken over from a server killed, or paused past its lease,
    // in the middle of its run: `queue` queues the job (the queue and the trace
    // are emptied first), `expectDone` checks what the finished run wrote. The
    // writes of the first server are held back once it has claimed the job
    // and before its work begins (on PostgreSQL by locking the tables a run
    // writes first; on SQLite by keeping the write lock, taken again until the
    // claim is seen); the server is then killed or paused, the job server's
    // clock moves past the lease, a second server runs the job, and the paused
    // one is woken. The job ends done, run twice, its work written once.
    template <class Queue, class Expect>
    void expectTakenOverFromAKilledOrPausedServer(Queue&& queue, Expect&& expectDone) {
        const std::vector<std::string> serve{"jobs", "--drain", "--lease", "60", "--poll", "50"};
        const bool pg = engine() == Engine::PostgreSQL;
        const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
        JobClock clock(dir / "clock", static_cast<int64_t>(std::time(nullptr)));
        auto hold = [&] {
            raw().begin();
            raw().execute(pg ? "LOCK TABLE SY_TRACE, SY_STATO_ELAB IN EXCLUSIVE MODE"
                             : "UPDATE SY_STATO_ELAB SET des_stato = des_stato WHERE 1 = 0",
                          {});
        };
        auto stato = [&] { return vb::CStr(scalar("SELECT MAX(ind_stato) FROM SY_CODA_ELAB")); };
        for (const int fault : {SIGKILL, SIGSTOP}) {
            SCOPED_TRACE(fault == SIGKILL ? "killed" : "paused");
            bool held = false;
            // On SQLite the first server may run the whole job before the test holds it back: a fresh job then.
            for (int attempt = 0; attempt < 10 && !held; ++attempt) {
                SCOPED_TRACE(attempt);
                raw().execute("DELETE FROM SY_CODA_ELAB", {});
                raw().execute("DELETE FROM SY_TRACE", {});
                queue();
                if (::testing::Test::HasFatalFailure()) return;
                if (pg) hold();
                Server first(serve, dir / "first.out");
                std::string seen = "Q";
                eventually(
                    [&] {
                        if (!pg) hold();
                        seen = stato();
                        if (!pg && seen != "R") raw().rollback();
                        return seen != "Q";
                    },
                    std::chrono::microseconds(500));
                if (seen != "R") {
                    ASSERT_FALSE(pg) << "job in state " << seen << first.output();
                    ASSERT_EQ(first.wait(kHangGuard), 0) << first.output();
                    continue;
                }
                held = true;
                first.signal(fault);
                raw().rollback();
                // The first run's lease ends on the server's clock, not by waiting.
                clock.advance(61);
                Server second(serve, dir / "second.out");
                EXPECT_EQ(second.wait(kHangGuard), 0) << second.output();
                if (fault == SIGSTOP) {
                    first.signal(SIGCONT);
                    EXPECT_EQ(first.wait(kHangGuard), 0) << first.output();
                } else {
                    EXPECT_EQ(first.wait(std::chrono::seconds(10)), -1);
                }
                EXPECT_EQ(stato(), "D");
                EXPECT_EQ(vb::CLng(scalar("SELECT num_tentativi FROM SY_CODA_ELAB")), 2);
                SCOPED_TRACE(first.output() + second.output());
                expectDone();
            }
            EXPECT_TRUE(held) << "the first server ran every job before the test could hold it back";
        }
    }

    printjob::PrintJobForm& printForm() const { return static_cast<printjob::PrintJobForm&>(*form()); }

    // The restore command on a started window whose user query lists the
    // formula e_anno as "2025|2026" and has selections: after the box `check`
    // is ticked over, the parameter set to its second value and a selection
    // row added, the command puts the box back as the snapshot holds it, the
    // parameter back at its first listed value, drops the row and decides the
    // pages again.
    void expectRestore(const std::string& check) {
        auto& parametri = form()->control<grids::usrGrigliaParametri>("usrGrigliaParametri1");
        auto& selezioni = form()->control<grids::usrGrigliaSelezioni>("usrGrigliaSelezioni1");
        const std::vector<std::pair<std::string, std::string>> primo{{"e_anno", "2025"}};
        ASSERT_EQ(parametri.parametri, primo);
        callWith(formVar_, "SalvaStatoControlli", {});
        const int16_t before = form()->control<forms::CheckBox>(check).value();
        const std::string pagine = vb::CStr(getProperty(formVar_, "VisibilitaTab"));
        input(R"({"input":"tick","control":")" + check + R"(","value":)" + std::to_string(1 - before) + "}");
        parametri.ModificaValoreXArray("e_anno", "2026");
        selezioni.righe.push_back({"", "", "SY_AZIENDE.cod_azienda", "", "=", "A1", "", ""});
        form()->control<forms::TabControl>("tabStampaElab").page(2).visible = false;

        input(R"({"input":"tool","band":"mnbMain","tool":"mnuRipristinaSel"})");
        EXPECT_EQ(form()->control<forms::CheckBox>(check).value(), before);
        EXPECT_EQ(parametri.parametri, primo);
        EXPECT_TRUE(selezioni.righe.empty());
        EXPECT_EQ(vb::CStr(getProperty(formVar_, "VisibilitaTab")), pagine);
        EXPECT_TRUE(form()->control<forms::TabControl>("tabStampaElab").page(2).visible);
    }

    // The template's toolbar steps as the instance's load ran them (no macros,
    // a printer available), then for each case of macros and printer run again
    // on a fresh start with the print tools on as a layout has them. `start`
    // opens the instance's window.
    template <class Start>
    void expectToolbarSteps(Start&& start) {
        start();
        ASSERT_TRUE(isForm());
        printjob::PrintJobForm& f = printForm();
        auto& bar = f.control<forms::Toolbar>("ActGestione");
        const maintenance::ToolbarWrapper& w = f.cvActGest();
        EXPECT_EQ(w.SubVoce, instance.subVoce);
        EXPECT_EQ(w.layout(), "ActiveBarStEl.tb2");
        EXPECT_EQ(w.contenitore().asUnknown().get(), static_cast<IUnknown*>(static_cast<IDispatch*>(&f.control("fragestione"))));
        EXPECT_EQ(w.stato().asUnknown().get(), static_cast<IUnknown*>(static_cast<IDispatch*>(f.i_Stato.get())));
        EXPECT_EQ(f.i_Stato->Stato(), forms::stato::Esistente);
        EXPECT_THROW(bar.tool("tlbStandard", "mnu_VBA_MACRO"), ComError);
        // The toolbar control as the load set it up, read by DISPID.
        auto& d = static_cast<IDispatch&>(bar);
        EXPECT_TRUE(vb::CBool(d.invoke(forms::kDispIdSwitch241, InvokeKind::PropertyGet, {})));
        EXPECT_EQ(vb::CLng(getProperty(Variant(Ref<IDispatch>(&d)), "AutoSize")), 2);
        EXPECT_EQ(d.invoke(forms::kDispIdFrame324, InvokeKind::PropertyGet, {}).asUnknown().get(),
                  static_cast<IUnknown*>(static_cast<IDispatch*>(&f.control("fragestione"))));

        struct Case {
            const char* name;
            bool macros, printer;
        };
        for (const Case& c : {Case{"macros off, printer", false, true}, Case{"macros off, no printer", false, false},
                              Case{"macros on, printer", true, true}, Case{"macros on, no printer", true, false}}) {
            SCOPED_TRACE(c.name);
            close();
            prepare();
            start();
            ASSERT_TRUE(isForm());
            printjob::PrintJobForm& g = printForm();
            auto& tb = g.control<forms::Toolbar>("ActGestione");
            for (const char* t : {"mnuStampa", "mnuEseguiStampa"}) tb.tool("tlbStandard", t).enabled = true;
            g.VBAEnabled = c.macros;
            g.i_blnStampanteDisponibile = c.printer;
            g.ImpostaToolbarStampeElab();
            bool macroTool = true;
            try {
                tb.tool("tlbStandard", "mnu_VBA_MACRO");
            } catch (const ComError&) {
                macroTool = false;
            }
            EXPECT_EQ(macroTool, c.macros);
            EXPECT_EQ(tb.tool("tlbStandard", "mnuStampa").enabled, c.printer);
            EXPECT_EQ(tb.tool("tlbStandard", "mnuEseguiStampa").enabled, c.printer);
            g.VBAEnabled = false;  // the close would raise macro events to a macro object this start has not
        }
    }

    const InstanceEntry instance;
    Variant libraries_, entry_, opzioni_, formVar_ = Variant::nothing();
    int32_t codQuery_ = 0;  // the user query the entry starts on
};

}  // namespace orv::test
