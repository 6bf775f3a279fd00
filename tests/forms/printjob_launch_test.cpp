// The print/processing template through a component on it, ORVTestPrintJob.clsUrProva,
// created by ProgID over a real database: a foreground run from the print tool prints its report
// as a PDF whose text is read back; a background run is queued and run by
// `orvhost jobs` in another process, which prints the report; the launch's
// guards (rights, re-entry, mirror refusal) with their messages and trace
// lines; a failing launch inside a running one; a failed start gives the
// caller its window back; the unload tells its caller even when a step fails;
// a damaged stored placement counts as missing; the fixed where is joined in
// parentheses; the schedule editor; the end of a launch by its decision table
// (error list, end-of-processing report, the fields named in the errors
// marked, by the form's parameter keys or an instance's own), its end steps on every road with the errors 364 and 32755 kept
// quiet, and the currency data handed to the job.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/json.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "suite/messages/message_service.h"
#include "tests/host/host_run.h"
#include "tests/forms/printjob_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/expect_error.h"
#include "tests/support/job_clock.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using VT = VarType;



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
            m.set("ElabPianifica", {param("v")}, [](Caller& o, CallArgs&) {
                o.calls.push_back("ElabPianifica");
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
        PrintJobFixture::start(kTestPrintJob, tipoChiamante, defaultBKG, whereFissa);
    }
    void launch(int32_t modo) {
        Variant bag = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(modo), Variant::byRef(bag)});
    }
    std::vector<std::string> traces(const std::string& like = "FWK_STAMPE | % | LanciaStampa%") {
        return PrintJobFixture::traces(like);
    }
    static fs::path reports() { return fs::path(std::getenv("ORV_REPORT_DIR")); }
    // The multi-company entry over the company A1, whose multi-company object runs the job.
    // With its own keys: the entry whose note is registered as "nota_registrata".
    void startMulti(const std::string& tipoChiamante = "", const std::string& defaultBKG = "0", bool chiaviProprie = false) {
        raw().execute("DELETE FROM SY_AZIENDE", {});
        raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES ('A1', 'Azienda A1')", {});
        PrintJobFixture::start(chiaviProprie ? "ORVTestPrintJob.clsUrProvaChiavi" : "ORVTestPrintJob.clsUrProvaMulti", tipoChiamante,
                               defaultBKG, "");
        ASSERT_TRUE(isForm());
        form()->control<forms::TextBox>("txtcod_azienda_da").setText("A1");
        form()->control<forms::TextBox>("txtcod_azienda_a").setText("A1");
    }
    // The multi-company object's class, to set up its next run and read what it received.
    static Variant multiAzi() { return Variant(CreateObject("ORVTestPrintJob.clsMultiAziProva")); }
    // A list of one error or one warning, made by the application utilities.
    Variant errore(const char* testo, const char* campo) {
        Variant list, util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        callWith(util, "AggiungiErrore", {Variant::byRef(list), Variant(int32_t{1001}), Variant(testo), Variant(""), Variant(campo)});
        return list;
    }
    Variant warning(const char* testo, bool bloccante) {
        Variant list, util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        callWith(util, "AggiungiWarning",
                 {Variant::byRef(list), Variant(testo), Variant(int32_t{1002}), Variant(""), Variant(""), Variant(int32_t{bloccante ? -1 : 0})});
        return list;
    }

    Ref<Caller> callerObj_;
};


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
    launch(printjob::mes::Stampa);
    // The queued run is told in a notice, which nothing waits for.
    EXPECT_TRUE(asked().empty());
    EXPECT_THAT(forms::answers().notices(), ElementsAre(::testing::Field(&forms::Question::text, HasSubstr("Elaborazione accodata: verrà eseguita"))));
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

// A server killed after the job's work committed and before its report was
// made (the report's file is a pipe nobody reads, so the print cannot end):
// the job waits in P, and after the lease another server takes it, repeats
// the steps before the print without keeping their writes, prints the report
// and ends the job D. The status records show the second run's steps.
TEST_P(PrintJob, AJobWhoseServerDiedBeforeItsReportIsPrintedByTheNextServer) {
    start("", "1");
    forms::answers().script(Variant(forms::mb::OK));  // "queued"
    launch(printjob::mes::Stampa);
    const int32_t id = vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    ASSERT_GT(id, 0);
    const fs::path pdf = reports() / ("anticipi-" + std::to_string(id) + ".pdf");
    fs::create_directories(reports());
    ASSERT_EQ(::mkfifo(pdf.c_str(), 0600), 0);
    const fs::path dir = fs::path(std::getenv("ORV_REGISTRY")).parent_path();
    JobClock clock(dir / "clock", 2'000'000'000);
    auto state = [&] { return vb::CStr(scalar("SELECT ind_stato FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})); };
    {
        Server killed({"jobs", "--lease", "60", "--poll", "50"}, dir / "killed.out");
        ASSERT_TRUE(eventually([&] { return state() == "P"; })) << state() << killed.output();
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.wait(kHangGuard), -1);
    }
    fs::remove(pdf);
    EXPECT_EQ(state(), "P");
    // A draining server waits for the report while the dead server's lease holds, and says so.
    Server drain({"jobs", "--drain", "--poll", "50"}, dir / "drain.out");
    ASSERT_TRUE(eventually([&] {
        return drain.output().find("waiting for job " + std::to_string(id) + " (its report still to print in ") !=
               std::string::npos;
    })) << drain.output();
    EXPECT_EQ(state(), "P");
    clock.advance(61);
    ASSERT_EQ(drain.wait(kHangGuard), 0) << drain.output();
    Outcome r{0, drain.output(), ""};
    EXPECT_THAT(r.out, HasSubstr("1 done, 0 failed"));
    EXPECT_EQ(state(), "D");
    EXPECT_EQ(vb::CLng(scalar("SELECT num_tentativi FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})), 2);
    ASSERT_TRUE(fs::is_regular_file(pdf)) << r.out << r.err;
    const std::string text = pdfText(pdf);
    EXPECT_THAT(text, HasSubstr("Stampa anticipi"));
    EXPECT_THAT(text, HasSubstr("VN_ANTICIPI.cod_azienda = 'A1'"));
    EXPECT_THAT(text, HasSubstr("e_titolo = STAMPA ANTICIPI RICEVUTI"));
    EXPECT_THAT(traces("StampaReport | %"), ElementsAre(HasSubstr(pdf.filename().string())));
    std::vector<std::string> codes;
    auto rows = raw().query("SELECT cod_stato1, cod_stato2 FROM SY_STATO_ELAB WHERE prg_elab = ? ORDER BY prg_stato",
                            std::vector<Variant>{Variant(id)});
    while (rows->next()) codes.push_back(vb::CStr(rows->value(0)) + "/" + vb::CStr(rows->value(1)));
    // Queued; the killed run up to its work (its record of the work may have gone with it); the
    // second run up to the report and the end step.
    const auto last = std::find(codes.rbegin(), codes.rend(), "0/9");
    ASSERT_TRUE(last != codes.rend() && last.base() - 1 != codes.begin()) << ::testing::PrintToString(codes);
    const auto second = last.base() - 1;
    EXPECT_THAT(std::vector<std::string>(codes.begin(), second),
                ::testing::AnyOf(ElementsAre("0/1", "0/9", "0/2"), ElementsAre("0/1", "0/9", "0/2", "0/5")));
    EXPECT_THAT(std::vector<std::string>(second, codes.end()), ElementsAre("0/9", "0/2", "0/5", "0/6", "0/7"));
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
        {"batch without the batch right", "B", "", false, "Utente non abilitato all'elaborazione", {}},
        {"report without the report right", "R", "", false, "Utente non abilitato alla stampa", {}},
        {"mirror refused", "R", "LMIC", true, "Eseguire l'elaborazione sul server mirror", {kFullRun[0], kFullRun[2], kFullRun[3]}},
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
        forms::answers().script(Variant(forms::mb::OK));  // its error box, which waits for its OK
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
    EXPECT_THAT(asked(), ElementsAre(HasSubstr("Eseguire l'elaborazione sul server mirror"), HasSubstr("StampaConsentita"),
                                     HasSubstr("Elaborazione in corso: la finestra non puo' essere chiusa")));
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

// The end of a launch by what the run reported, the background flag, the kind
// of entry and its run identifier: which of the error list and the
// end-of-processing report opens, and whether the fields named in the errors
// are marked (the last one named takes the focus).
TEST_P(PrintJob, TheEndOfALaunchShowsWhatTheRunReportedByItsDecisionTable) {
    struct Case {
        const char* name;
        const char* kind;
        bool bkg;
        const char* guid;
        int32_t modo;
        bool error, w1, w2;
        std::vector<std::string> shown;  // a piece of each message, in order
        bool marked;
    };
    const std::vector<Case> cases{
        {"a clean report run", "R", false, "", 1, false, false, false, {}, false},
        {"a report run with only a warning", "R", false, "", 1, false, true, false, {}, false},
        {"a blocking warning opens the list", "R", false, "", 1, false, false, true, {"avviso bloccante"}, false},
        {"an error opens the list and marks its field", "B", false, "", 6, true, false, false, {"errore di prova"}, true},
        {"a batch run without run identifier is a report run", "B", false, "", 6, false, false, true, {"avviso bloccante"}, false},
        {"a background run lists any warning", "R", true, "", 1, false, true, false, {"avviso semplice"}, false},
        {"a batch run with its identifier in mode 0 reports nothing clean", "B", false, "G-1", 0, false, false, false, {}, false},
        {"a batch run with its identifier in mode 0 reports a finding", "B", false, "G-1", 0, false, true, false,
         {"Elaborazione G-1"}, false},
        {"a batch run with its identifier in another mode always reports", "B", false, "G-1", 6, false, false, false,
         {"Elaborazione G-1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        letProperty(opzioni_, "IndTipoElab", Variant(c.kind));
        letProperty(opzioni_, "ElabGUIDMultiAzi", Variant(c.guid));
        startMulti("", c.bkg ? "1" : "0");
        if (c.error) letProperty(multiAzi(), "EsitoErrori", errore("errore di prova", "VN_ANTICIPI.des_nota"));
        if (c.w1 || c.w2) letProperty(multiAzi(), "EsitoWarning", warning(c.w2 ? "avviso bloccante" : "avviso semplice", c.w2));
        form()->Show();
        form()->control<forms::TabControl>("tabStampaElab").setTab(0);  // the page of the note, shown for a batch entry
        form()->setFocus(form()->control("tabStampaElab"));
        forms::answers().clear();
        for (size_t i = 0; i < c.shown.size(); ++i) forms::answers().script(Variant(forms::mb::OK));
        launch(c.modo);
        const std::vector<std::string> a = asked();
        ASSERT_EQ(a.size(), c.shown.size()) << (a.empty() ? "" : a.front());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_THAT(a[i], HasSubstr(c.shown[i]));
        ASSERT_NE(form()->activeControl(), nullptr);
        EXPECT_EQ(form()->activeControl()->name(), c.marked ? "txtdes_nota" : "tabStampaElab");
        form()->Unload();
    }
}

// The fields named in a launch's errors are found by the form's parameter keys: by
// default the control name without its prefix, or the keys an instance registers.
TEST_P(PrintJob, TheErrorsMarkTheFieldsByTheFormsParameterKeys) {
    struct Case {
        const char* name;
        bool chiaviProprie;
        const char* campo;
        bool marked;
    };
    const Case cases[] = {
        {"the default key", false, "VN_ANTICIPI.des_nota", true},
        {"another name than the default key", false, "VN_ANTICIPI.nota_registrata", false},
        {"the instance's own key", true, "VN_ANTICIPI.nota_registrata", true},
        {"the control's name, not the instance's key", true, "VN_ANTICIPI.des_nota", false},
    };
    letProperty(opzioni_, "IndTipoElab", Variant("B"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startMulti("", "0", c.chiaviProprie));
        letProperty(multiAzi(), "EsitoErrori", errore("errore di prova", c.campo));
        form()->Show();
        form()->control<forms::TabControl>("tabStampaElab").setTab(0);
        form()->setFocus(form()->control("tabStampaElab"));
        forms::answers().clear();
        forms::answers().script(Variant(forms::mb::OK));
        launch(6);
        ASSERT_NE(form()->activeControl(), nullptr);
        EXPECT_EQ(form()->activeControl()->name(), c.marked ? "txtdes_nota" : "tabStampaElab");
        form()->Unload();
    }
}

// Every launch's end: the settings saved only on the normal road; the form
// unloaded for caller kind "P"; an error of the run shown through the message
// display unless it is 364 (the form went away) or 32755 (a cancelled dialog).
TEST_P(PrintJob, TheEndStepsRunOnEveryRoadAndAnErrorOfTheRunIsShownUnlessItIsExpected) {
    struct Case {
        const char* name;
        int32_t errore;
        const char* tipoChiamante;
        bool shown, saved, unloaded;
    };
    const std::vector<Case> cases{
        {"a normal run", 0, "", false, true, false},
        {"a normal run for another program's form", 0, "P", false, true, true},
        {"the form unloaded meanwhile", 364, "", false, false, false},
        {"a cancelled dialog", 32755, "", false, false, false},
        {"another error", 5, "", true, false, false},
        {"another error for another program's form", 5, "P", true, false, true},
    };
    const fs::path export_ = fs::path(std::getenv("TMPDIR")) / "export" / "launch-end";
    ::setenv("ORV_EXPORT_DIR", export_.c_str(), 1);
    raw().execute("INSERT INTO SY_OPZIONI_UTENTE (cod_utente, cod_opzione, des_valore) VALUES (?, 'salva_impostazioni_stampe_elab', '1')",
                  std::vector<Variant>{Variant(kUser)});
    const std::string pv = vb::CStr(getProperty(info_, "CodPuntoVendita")), az = vb::CStr(getProperty(info_, "CodAzienda"));
    const fs::path saved = (pv.empty() && az.empty() ? export_ / "TestCase" : export_ / "TestCase" / (pv + "_" + az)) / "fine";
    // What the libraries' message display shows.
    std::vector<std::string> shown;
    struct Display {
        Ref<IMessageAnswers> answers;
        ~Display() { answers->setAnswerSource({}); }
    } display{require<IMessageAnswers>(callWith(libraries_, "Item", {Variant("ORVMsgMTS_clsMsgMTS")}).asUnknown())};
    display.answers->setAnswerSource([&](const std::string& t, int32_t) {
        shown.push_back(t);
        return 1;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        fs::remove_all(export_);
        raw().execute("DELETE FROM SY_TRACE", {});
        letProperty(opzioni_, "IndTipoElab", Variant("R"));
        startMulti(c.tipoChiamante);
        letProperty(formVar_, "NomeTestCase", Variant("fine"));
        letProperty(multiAzi(), "ErroreElaborazione", Variant(c.errore));
        forms::answers().clear();
        launch(printjob::mes::Stampa);
        EXPECT_TRUE(asked().empty());
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{"run interrupted"} : std::vector<std::string>{});
        EXPECT_EQ(fs::exists(saved), c.saved);
        EXPECT_EQ(form()->loaded(), !c.unloaded);
        EXPECT_THAT(traces(), ElementsAre(kFullRun[0], kFullRun[1], kFullRun[2], kFullRun[3]));
        EXPECT_FALSE(vb::CBool(getProperty(formVar_, "LancioInCorso")));
        if (form()->loaded()) form()->Unload();
    }
    ::unsetenv("ORV_EXPORT_DIR");
}

// A multi-company run hands its job the form's currency data.
TEST_P(PrintJob, TheRunReceivesTheFormsCurrencyData) {
    startMulti();
    auto& pj = static_cast<printjob::PrintJobForm&>(*form());
    pj.i_clsDatiValuta = Variant(CreateObject("ORVClientApp.clsCollection"));
    launch(printjob::mes::Stampa);
    EXPECT_EQ(vb::CStr(getProperty(multiAzi(), "ValutaRicevuta")),
              std::to_string(reinterpret_cast<uintptr_t>(pj.i_clsDatiValuta.asUnknown().get())));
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
