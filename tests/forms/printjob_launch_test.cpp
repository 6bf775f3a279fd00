// The print/processing template through a component on it, ORVTestPrintJob.clsUrProva,
// created by ProgID over a real database: a foreground run from the print tool prints its report
// as a PDF whose text is read back; a background run is queued and run by
// `orvhost jobs` in another process, which prints the report; the launch's
// guards (rights, re-entry, mirror refusal) with their messages and trace
// lines; a failing launch inside a running one; a failed start gives the
// caller its window back; the unload tells its caller even when a step fails;
// a damaged stored placement counts as missing; the fixed where is joined in
// parentheses; the schedule editor.
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/json.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "tests/host/host_run.h"
#include "tests/forms/printjob_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using VT = VarType;

constexpr const char* kEntry = "ORVTestPrintJob.clsUrProva";


// The caller of a window: its Enabled property and the callbacks it receives,
// each as "Name"; AbilChiamanteZoom raises when `failZoom` is set.
class Caller final : public DispatchObject<Caller, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<Caller> m("Caller", "", Guid{}, Guid{});
            m.get("Enabled", {}, VT::Boolean, [](Caller& o, CallArgs&) { return Variant(o.enabled); });
            m.let("Enabled", {param("v", VT::Boolean)}, [](Caller& o, CallArgs& a) {
                o.enabled = vb::CBool(a[0]);
                o.calls.push_back(o.enabled ? "Enabled=True" : "Enabled=False");
                return Variant();
            });
            m.method("AbilChiamanteZoom", {optParam("a1"), optByRefParam("a2")}, VT::Empty, [](Caller& o, CallArgs&) {
                o.calls.push_back("AbilChiamanteZoom");
                if (o.failZoom) throw ComError(static_cast<int32_t>(0x80040005), "the caller has gone", "Caller");
                return Variant();
            });
            m.method("ChiusuraUser", {optParam("a1"), optParam("a2"), optByRefParam("a3")}, VT::Empty, [](Caller& o, CallArgs&) {
                o.calls.push_back("ChiusuraUser");
                return Variant();
            });
            return m.build();
        }();
        return info;
    }
    bool enabled = true, failZoom = false;
    std::vector<std::string> calls;
};

// The text of a PDF, through pdftotext.
std::string pdfText(const fs::path& pdf) {
    const fs::path txt = fs::path(pdf).replace_extension(".pdf.txt");
    const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
    if (std::system(cmd.c_str()) != 0) return "<pdftotext failed>";
    return slurp(txt);
}

class PrintJob : public PrintJobFixture {
protected:
    void SetUp() override {
        PrintJobFixture::SetUp();
        if (HasFatalFailure()) return;
        callerObj_ = make<Caller>();
        caller_ = Variant(Ref<IUnknown>(query<IUnknown>(callerObj_.get())));
    }

    void start(const std::string& tipoChiamante = "", const std::string& defaultBKG = "0",
               const std::string& whereFissa = "VN_ANTICIPI.cod_azienda = 'A1' OR VN_ANTICIPI.cod_azienda = 'A2'") {
        PrintJobFixture::start(kEntry, tipoChiamante, defaultBKG, whereFissa);
    }
    void launch(int32_t modo) {
        Variant bag = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(modo), Variant::byRef(bag)});
    }
    std::vector<std::string> traces(const std::string& like = "FWK_STAMPE | % | LanciaStampa%") {
        return PrintJobFixture::traces(like);
    }
    static fs::path reports() { return fs::path(std::getenv("ORV_REPORT_DIR")); }

    Ref<Caller> callerObj_;
};

const std::vector<std::string> kFullRun{"FWK_STAMPE | BEGIN | LanciaStampa", "FWK_STAMPE | BEGIN | LanciaStampa - post Fase0",
                                        "FWK_STAMPE | END | LanciaStampa - post Fase0", "FWK_STAMPE | END | LanciaStampa"};

TEST_P(PrintJob, AForegroundRunPrintsItsReportAsAPdf) {
    start();
    form()->Show();
    // The print tool, as a front end clicks it.
    forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(R"({"input":"tool","band":"tlbStandard","tool":"mnuStampa"})")));
    EXPECT_EQ(traces(), kFullRun);
    EXPECT_THAT(traces("StampaReport | %"), ElementsAre(HasSubstr("anticipi-0.pdf")));
    const fs::path pdf = reports() / "anticipi-0.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = pdfText(pdf);
    EXPECT_THAT(text, HasSubstr("Stampa anticipi"));
    EXPECT_THAT(text, HasSubstr("anticipi.rpt"));
    // Without a selection the fixed where is the whole where; the job adds its title formula.
    EXPECT_THAT(text, HasSubstr("Where: VN_ANTICIPI.cod_azienda = 'A1' OR VN_ANTICIPI.cod_azienda = 'A2'"));
    EXPECT_THAT(text, HasSubstr("e_titolo = STAMPA ANTICIPI RICEVUTI"));
    EXPECT_THAT(slurp(reports() / "anticipi-0.txt"), HasSubstr("Stampa anticipi"));
    // The launch gave the form back: not running, arrow pointer, no question left open.
    EXPECT_FALSE(vb::CBool(getProperty(formVar_, "LancioInCorso")));
    EXPECT_EQ(form()->mousePointer(), 1);
    EXPECT_EQ(forms::answers().open(), nullptr);
}

TEST_P(PrintJob, ABackgroundRunIsQueuedAndPrintedByTheJobServer) {
    start("", "1");
    ASSERT_TRUE(vb::CBool(getProperty(formVar_, "BKG")));
    forms::answers().script(Variant(forms::mb::OK));  // "queued"
    launch(printjob::mes::Stampa);
    EXPECT_THAT(asked(), ElementsAre(HasSubstr("80041D4C")));
    EXPECT_EQ(traces(), kFullRun);
    EXPECT_TRUE(traces("StampaReport | %").empty());  // nothing printed in the foreground
    const int32_t id = vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(vb::CStr(scalar("SELECT cod_classe_elabora FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})),
              "ORVBGLanciaStampe.clsElabora");
    // The run options are as the launch found them once it ends.
    EXPECT_EQ(vb::CStr(getProperty(opzioni_, "DatiElaborazione")), "");

    Outcome r = orvhost({"jobs", "--drain", "--poll", "50"});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const fs::path pdf = reports() / ("anticipi-" + std::to_string(id) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << r.out << r.err;
    const std::string text = pdfText(pdf);
    EXPECT_THAT(text, HasSubstr("Stampa anticipi"));
    EXPECT_THAT(text, HasSubstr("VN_ANTICIPI.cod_azienda = 'A1'"));
}

TEST_P(PrintJob, TheLaunchGuardsStopBeforeTheRunWithTheirMessagesAndTraceLines) {
    struct Case {
        const char* name;
        const char* kind;
        const char* rights;   // granted on the sub-item
        bool mirror;          // the run options ask for the mirror server, answered No
        const char* message;  // "" none
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"batch without the batch right", "B", "", false, "80041DB6", {}},
        {"report without the report right", "R", "", false, "80041DB5", {}},
        {"mirror refused", "R", "LMIC", true, "80041441", {kFullRun[0], kFullRun[2], kFullRun[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        grant(kSubVoce, c.rights);
        letProperty(opzioni_, "IndTipoElab", Variant(c.kind));
        start();
        if (c.mirror) letProperty(opzioni_, "Esecuzione", Variant(int32_t{1 | 8}));
        const std::string before = vb::CStr(getProperty(opzioni_, "XmlElabOpzioni"));
        forms::answers().clear();
        forms::answers().script(Variant(c.mirror ? forms::mb::No : forms::mb::OK));
        launch(printjob::mes::Stampa);
        EXPECT_THAT(asked(), ElementsAre(HasSubstr(c.message)));
        EXPECT_EQ(traces(), c.lines);
        EXPECT_EQ(vb::CStr(getProperty(opzioni_, "XmlElabOpzioni")), before);
        EXPECT_TRUE(traces("StampaReport | %").empty());
        form()->Unload();
    }
}

TEST_P(PrintJob, ARunningLaunchHoldsTheToolsAndALaunchMeanwhileWritesOnlyItsBeginLine) {
    start();
    letProperty(opzioni_, "Esecuzione", Variant(int32_t{1 | 8}));
    bool closed = true, toolWhileRunning = true;
    auto stampa = [&]() -> forms::Tool& { return form()->control<forms::Toolbar>("ActGestione").tool("tlbStandard", "mnuStampa"); };
    const bool toolBefore = stampa().enabled;
    forms::answers().script([&](const forms::Question&) {
        toolWhileRunning = stampa().enabled;
        launch(printjob::mes::Stampa);  // returns after its BEGIN line
        // A launch that fails before it takes the form changes nothing of the running one.
        setProperty(formVar_, "AbilitazioniProfiliUtenti", opzioni_);
        launch(printjob::mes::Stampa);
        forms::answers().script(Variant(forms::mb::OK));  // "a launch is running"
        closed = form()->Unload();
        return Variant(forms::mb::No);
    });
    launch(printjob::mes::Stampa);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form()->loaded());
    // The print tools are taken for the launch and given back as they were.
    EXPECT_TRUE(toolBefore);
    EXPECT_FALSE(toolWhileRunning);
    EXPECT_EQ(stampa().enabled, toolBefore);
    EXPECT_THAT(asked(), ElementsAre(HasSubstr("80041441"), HasSubstr("80041D69")));
    EXPECT_EQ(traces(), (std::vector<std::string>{kFullRun[0], kFullRun[0], kFullRun[2], kFullRun[3]}));
    EXPECT_FALSE(vb::CBool(getProperty(formVar_, "LancioInCorso")));
}

TEST_P(PrintJob, AFailedStartGivesACallingFormItsWindowBack) {
    letProperty(opzioni_, "IndTipoElab", Variant("R"));
    // Run options of the wrong kind: the start fails at its first read of them, before the form loads.
    opzioni_ = Variant(CreateObject("ORVClientApp.clsCollection"));
    expectError([&] { start("P"); }, std::nullopt);
    EXPECT_TRUE(callerObj_->enabled);
    EXPECT_THAT(callerObj_->calls, ElementsAre("Enabled=False", "Enabled=True"));
}

TEST_P(PrintJob, TheUnloadTellsItsCallerAndClosesEvenWhenAStepFails) {
    callerObj_->failZoom = true;
    start("Z");
    forms::answers().script(Variant(forms::mb::OK));
    callWith(entry_, "Termina", {Variant(false)});
    EXPECT_THAT(callerObj_->calls, ElementsAre("AbilChiamanteZoom", "ChiusuraUser"));
    EXPECT_THAT(asked(), ElementsAre(HasSubstr("the caller has gone")));
    EXPECT_FALSE(form()->loaded());
}

TEST_P(PrintJob, ADamagedStoredPlacementCountsAsMissing) {
    const std::string app = "ORV Software\\ORV", section = std::string("Programmi\\") + kSubVoce + "\\Settings";
    settings::SaveSetting(app, section, "FormTop", "alto");
    settings::SaveSetting(app, section, "FormLeft", "300");
    settings::SaveSetting(app, section, "FormWidth", "1e400");
    settings::SaveSetting(app, section, "FormHeight", "9000");
    settings::SaveSetting(app, section, "FormStatusBar", "0");
    start();
    const forms::Geometry designed = form()->geometry();
    form()->Show();
    EXPECT_EQ(form()->geometry().top, designed.top);
    EXPECT_EQ(form()->geometry().left, 300);
    EXPECT_EQ(form()->geometry().width, designed.width);
    EXPECT_EQ(form()->geometry().height, 9000);
    EXPECT_FALSE(form()->control("staBarraStato").visible());
    // Closing a maximised window stores -1 four times.
    form()->setWindowState(forms::winstate::Maximized);
    form()->Unload();
    for (const char* v : {"FormTop", "FormLeft", "FormWidth", "FormHeight"}) EXPECT_EQ(settings::GetSetting(app, section, v), "-1");
    EXPECT_EQ(settings::GetSetting(app, section, "FormStatusBar"), "0");
}

TEST(PrintJobWhere, TheFixedWhereJoinsInParentheses) {
    struct Case {
        const char *where, *fissa, *joined;
    };
    for (const Case& c : {Case{"a = 1 OR b = 2", "c = 3", "(a = 1 OR b = 2)\nAND (c = 3)"}, Case{"", "c = 3", "c = 3"},
                          Case{"a = 1", "", "a = 1"}, Case{"", "", ""}})
        EXPECT_EQ(printjob::joinFixedWhere(c.where, c.fissa), c.joined) << c.where << " / " << c.fissa;
}

TEST(PrintJobSchedule, TheEditorTakesAFutureTimeAndRefusesOrCancelsTheRest) {
    registerBuiltComponents();
    Variant editor(CreateObject("ORVSystem.clsEditorPianifica"));
    auto edit = [&](const char* answer) {
        Variant schedule(CreateObject("ORVSystem.clsElabPianifica"));
        forms::answers().clear();
        forms::answers().script(Variant(answer));
        std::vector<Variant> args{Variant::byRef(schedule), Variant(int32_t{0})};
        call(editor, "Modifica", args);
        return schedule;
    };
    const Variant later = edit("2999-01-31 10:30");
    EXPECT_EQ(vb::Year(vb::CDate(getProperty(later, "DataOra"))), 2999);
    EXPECT_TRUE(edit("").isNothing());  // cancelled: the schedule comes back empty
    expectError([&] { edit("2001-01-31 10:30"); }, 5);
    forms::answers().clear();
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJob, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
