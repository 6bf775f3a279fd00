// The phases around a launch: the print tools switched off and given back;
// phase 0 and the action word through the real printing and background-run
// utilities; the preview of phase 2 by caller kind, tracked or not, and a
// print that goes to the background-run utilities instead; a failing service
// answering False; the close query's four tests in their order.
#include <gtest/gtest.h>

#include "forms/printjob/run_phases.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/form.h"
#include "tests/support/components.h"
#include "tests/support/expect_error.h"
#include "tests/support/stand_in.h"

namespace orv::printjob {
namespace {

// Records each call it gets by name, with the preview number it was handed.
class Recorder final : public DispatchObject<Recorder, IDispatch> {
public:
    // The member table is built once, on first use, and shared by the instances. The handlers
    // capture nothing: they reach the instance through their first argument and the recorded calls
    // through the static log.
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<Recorder> m("clsRecorder", "", guid("{3E1F0C55-7A2B-4C8D-9E10-5B6A7C8D9E01}"), Guid{});
            m.method("Inizializza", {byRefParam("l")}, VarType::Empty, [](Recorder&, CallArgs&) { return Variant(); });
            // The handlers read arguments by position, so the sixteen parameters must keep their
            // places: index 8 is the preview number and index 9 the form. The names a0 to a15 only
            // fill the table.
            std::vector<ParamInfo> sixteen;
            for (int i = 0; i < 16; ++i) sixteen.push_back(byRefParam("a" + std::to_string(i)));
            m.method("EseguiStampaReport", sixteen, VarType::Boolean, [](Recorder&, CallArgs& a) {
                // Arguments come by reference, so they are dereferenced first. A form counts only
                // when the variant is an object and not Nothing, which gives "EseguiStampaReport 5
                // form" for a tracked preview and "EseguiStampaReport 0 -" without a form.
                log().push_back("EseguiStampaReport " + vb::textOf(a[8]) + (a[9].deref().isObject() && a[9].deref().asObject<IUnknown>() ? " form" : " -"));
                return Variant(true);
            });
            m.method("PuoChiudere", {byRefParam("v")}, VarType::Empty, [](Recorder& o, CallArgs& a) {
                log().push_back("PuoChiudere");
                // The answer travels back through the by-reference argument; the method itself
                // returns nothing, so dropping this write would leave the caller's own starting
                // value as the answer.
                a[0].deref().assign(Variant(o.puoChiudere));
                return Variant();
            });
            m.method("ChiusuraRifiutata", {}, VarType::Empty, [](Recorder&, CallArgs&) {
                log().push_back("ChiusuraRifiutata");
                return Variant();
            });
            m.method("Fire_VBAFormQueryUnloadPre", {byRefParam("c"), byRefParam("m"), byRefParam("x")}, VarType::Empty,
                     [](Recorder& o, CallArgs& a) {
                         log().push_back("Pre");
                         a[2].deref().assign(Variant(o.annulla));
                         if (o.cancelInPre) a[0].deref().assign(Variant(int16_t{1}));
                         return Variant();
                     });
            m.method("Fire_VBAFormQueryUnloadPost", {byRefParam("c"), byRefParam("m")}, VarType::Empty,
                     [](Recorder&, CallArgs&) {
                         log().push_back("Post");
                         return Variant();
                     });
            return m.build();
        }();
        return info;
    }
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    bool puoChiudere = true, annulla = false, cancelInPre = false;
};

// Fixture for the phases that need real components: a context with the system information, the
// libraries and a chosen printer, plus run options naming another printer. It is rebuilt for each
// test, so changes to the options do not carry over.
class RunPhasesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::registerBuiltComponents(); }
    void SetUp() override {
        Recorder::log().clear();
        c_.infoSystem = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        c_.libraries = Variant(CreateObject("ORVClientApp.clsLibraries"));
        Variant tr = Variant::nothing();
        std::vector<Variant> a{Variant::byRef(tr), Variant::byRef(c_.infoSystem)};
        call(c_.libraries, "Inizializza", a);
        c_.stampanteScelta = "PDF-Ufficio";
        opzioni_ = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
        letProperty(opzioni_, "NomeStampante", Variant("Predefinita"));
    }
    PhaseContext c_;
    Variant opzioni_;
};

TEST(RunPhasesTools, ThePrintToolsAreSwitchedOffAndGivenBackTheirStates) {
    auto f = make<forms::Form>("frm", "t");
    auto& tb = f->add<forms::Toolbar>("ActGestione");
    for (const char* t : kStrumentiStampa) tb.addTool("tlbStandard", t);
    tb.tool("tlbStandard", "mnuStampa").enabled = false;
    tb.tool("tlbStandard", "mnuAnteprimaStampa").enabled = false;

    // The braces zero the saved states, and a zero state reads as off. That is why giving back
    // before any switching off leaves the tools disabled, even those that were on.
    StatiStrumenti stati{};
    RiabilitaStrumentiStampa(tb, stati);  // before any switching off: every tool off
    for (const char* t : kStrumentiStampa) EXPECT_FALSE(tb.tool("tlbStandard", t).enabled) << t;

    // One tool off and the others on: a give-back that simply enabled everything, or nothing,
    // would fail on this mix.
    for (const char* t : kStrumentiStampa) tb.tool("tlbStandard", t).enabled = std::string(t) != "mnuStampa";
    DisabilitaStrumentiStampa(tb, stati);
    for (const char* t : kStrumentiStampa) EXPECT_FALSE(tb.tool("tlbStandard", t).enabled) << t;
    RiabilitaStrumentiStampa(tb, stati);
    for (const char* t : kStrumentiStampa) EXPECT_EQ(tb.tool("tlbStandard", t).enabled, std::string(t) != "mnuStampa") << t;

    auto g = make<forms::Form>("frm2", "t");
    auto& partial = g->add<forms::Toolbar>("ActGestione");
    partial.addTool("tlbStandard", "mnuStampa");
    test::expectError([&] { DisabilitaStrumentiStampa(partial, stati); }, 5);
}

TEST_F(RunPhasesTest, PhaseZeroTakesTheChosenPrinterOnlyWhenPrintingAtOnce) {
    for (int32_t modo : {1, kModoEseguiStampa}) {
        SCOPED_TRACE(modo);
        letProperty(opzioni_, "NomeStampante", Variant("Predefinita"));
        letProperty(opzioni_, "ModalitaEsecuzioneStampa", Variant(modo));
        EXPECT_TRUE(EseguiFase0(c_, opzioni_));
        EXPECT_EQ(vb::textOf(getProperty(opzioni_, "NomeStampante")), modo == kModoEseguiStampa ? "PDF-Ufficio" : "Predefinita");
    }
    // The two print settings: the application parameters' answer, 0 for the first in a background run.
    for (bool bkg : {false, true}) {
        SCOPED_TRACE(bkg);
        letProperty(opzioni_, "BKG", Variant(bkg));
        // 9 is neither of the expected answers, so finding 0 or 1 afterwards proves that the phase
        // wrote both settings. The first depends on BKG, the second is 1 in both passes.
        for (const char* s : {"ImpostazioneStampa1", "ImpostazioneStampa2"}) letProperty(opzioni_, s, Variant(int32_t{9}));
        EXPECT_TRUE(EseguiFase0(c_, opzioni_));
        EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ImpostazioneStampa1")), bkg ? 0 : 1);
        EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ImpostazioneStampa2")), 1);
    }
    Variant none = Variant::nothing();
    EXPECT_FALSE(EseguiFase0(c_, none));
}

TEST_F(RunPhasesTest, TheActionWordComesFromTheBackgroundRunUtilities) {
    struct Case {
        const char* report;
        bool bkg;
        int32_t word;
    };
    // The report name and the background flag pick the word: a report in the foreground gives
    // 0x72, an empty name 0x52, and the same report in the background 0x3.
    for (const Case& k : {Case{"RPT_IVA", false, 0x72}, Case{"", false, 0x52}, Case{"RPT_IVA", true, 0x3}}) {
        Variant azione(int32_t{0});
        EXPECT_TRUE(RecuperaElabActionBKG("B", k.report, k.bkg, azione));
        EXPECT_EQ(vb::CLng(azione), k.word) << k.report << k.bkg;
    }
    Variant errori;
    EXPECT_TRUE(CaricaParametriEsporta(c_, "RPT_IVA", "", opzioni_, errori));
}

TEST_F(RunPhasesTest, APreviewIsTrackedFromTheMenuShownForAProgramAndNotShownForAnApplication) {
    test::StandIn printer("ORVClient.clsUtilitaStampe", classEntry<Recorder>());
    int32_t chiave = 4;
    PreviewContext p;
    // The context holds a pointer to the counter, so a number taken by the phase shows up in
    // chiave, and chiave must outlive p.
    p.chiaveAnteprima = &chiave;
    p.form = Variant(make<forms::Form>("frmUrTest", "t"));
    letProperty(opzioni_, "ModalitaEsecuzioneStampa", Variant(kModoAnteprima));
    Variant parametri, errori;
    struct Case {
        const char* caller;
        bool answer;
        int32_t key;
        std::vector<std::string> log;
    };
    // The rows run in order on one counter starting at 4. The empty caller raises it to 5 and
    // passes 5 with the form; P passes 0 and no form, leaving 5; Z answers False without calling
    // the printing utilities.
    const std::vector<Case> cases{{"", true, 5, {"EseguiStampaReport 5 form"}},
                                  {"P", true, 5, {"EseguiStampaReport 0 -"}},
                                  {"Z", false, 5, {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caller);
        Recorder::log().clear();
        p.tipoChiamante = k.caller;
        EXPECT_EQ(EseguiFase2(c_, p, opzioni_, parametri, errori, 0x72), k.answer);
        EXPECT_EQ(chiave, k.key);
        EXPECT_EQ(Recorder::log(), k.log);
    }
    // The preview number cannot pass the 16-bit range: the phase answers False.
    chiave = 32767;
    // The loop ended on caller Z, which opens nothing, so the empty caller is set again to reach
    // the numbering. After 32767 would come 32768, beyond int16_t, and the counter must stay
    // unchanged on that refusal.
    p.tipoChiamante = "";
    EXPECT_FALSE(EseguiStampaReport(c_, p, opzioni_, parametri, errori));
    EXPECT_EQ(chiave, 32767);
    // A print (mode 1) goes to the background-run utilities, not to the printing utilities.
    Recorder::log().clear();
    letProperty(opzioni_, "ModalitaEsecuzioneStampa", Variant(int32_t{1}));
    EXPECT_TRUE(EseguiFase2(c_, p, opzioni_, parametri, errori, 0x72));
    EXPECT_TRUE(Recorder::log().empty());
}

TEST(RunPhasesClose, TheCloseQueryTestsInTheirOrder) {
    struct Case {
        const char* what;
        CloseQuery q;
        bool puoChiudere, annulla, cancelInPre;
        int16_t cancel;
        std::vector<std::string> log;
        std::vector<int32_t> messages;
    };
    // All three reasons to refuse hold at once here. The expected empty message list shows that
    // the close guard is tested before the launch in progress, which would have shown its message.
    CloseQuery guard;
    guard.closeGuard = true;
    guard.formEnabled = false;
    guard.lancioInCorso = true;
    CloseQuery noGuard = guard;
    noGuard.closeGuard = false;
    CloseQuery group;
    group.chiamataDaElabGruppi = true;
    group.vbaEnabled = true;
    CloseQuery hidden = group;
    hidden.elabGruppiFormInvisibile = true;
    CloseQuery macros;
    macros.vbaEnabled = true;
    const std::vector<Case> cases{
        {"disabled window with the close guard", guard, true, false, false, 1, {}, {}},
        {"a launch in progress", noGuard, true, false, false, 1, {}, {kMsgLancioInCorso}},
        {"the group row forbids it", group, false, false, false, 1, {"PuoChiudere", "ChiusuraRifiutata"}, {}},
        {"the group row forbids it, window invisible", hidden, false, false, false, 1, {"PuoChiudere"}, {}},
        {"the group row allows it", group, true, false, false, 0, {"PuoChiudere", "Pre", "Post"}, {}},
        {"a macro cancels in Pre", macros, true, true, true, 1, {"Pre"}, {}},
        {"macros let it close", macros, true, false, false, 0, {"Pre", "Post"}, {}},
    };
    // Copied by value because the recorder and the message callback are put into the case's query,
    // while the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        Recorder::log().clear();
        auto r = make<Recorder>();
        r->puoChiudere = c.puoChiudere;
        r->annulla = c.annulla;
        r->cancelInPre = c.cancelInPre;
        // One recorder plays both the group row and the macro object, so a single log proves the
        // order across them: PuoChiudere, then Pre, then Post.
        c.q.rigaGruppo = c.q.vba = Variant(r);
        std::vector<int32_t> shown;
        c.q.messaggio = [&](int32_t n) { shown.push_back(n); };
        int16_t cancel = 0, mode = 0;
        Form_QueryUnload(c.q, cancel, mode);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(Recorder::log(), c.log);
        EXPECT_EQ(shown, c.messages);
    }
}

}  // namespace
}  // namespace orv::printjob
