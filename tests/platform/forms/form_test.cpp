// The form's life, focus, frames and the answer source, on a small form
// class whose handlers write what they see into a log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/form_session.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "tests/support/expect_error.h"

namespace orv::forms {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::expectError;

class LogForm : public Form {
public:
    LogForm() : Form("frmLog", "Prova") {
        fra = &add<Frame>("fraDati", "Dati");
        txtA = &addIn<TextBox>(fra, -1, "txtA");
        txtB = &add<TextBox>("txtB");
        cmdEsci = &add<CommandButton>("cmdEsci", "Esci");
        tab = &add<TabControl>("tabSchede", std::vector<std::string>{"Uno", "Due"});
        chkP2 = &addIn<CheckBox>(tab, 1, "chkP2");
        bar = &add<Toolbar>("tlbMain");
        bar->addTool("tlbStandard", "mnuSalva");
        for (Control* c : {static_cast<Control*>(txtA), static_cast<Control*>(txtB)}) {
            on(*c, ctlev::Validate, [this, c](std::span<Variant> a) {
                log.push_back(c->name() + ".Validate");
                if (refuse == c->name()) a[0].assign(true);
            });
            on(*c, ctlev::LostFocus, [this, c](std::span<Variant>) {
                log.push_back(c->name() + ".LostFocus");
                if (sendOn == c->name()) setFocus(*cmdEsci);
            });
            on(*c, ctlev::GotFocus, [this, c](std::span<Variant>) { log.push_back(c->name() + ".GotFocus"); });
            on(*c, ctlev::Change, [this, c](std::span<Variant>) { log.push_back(c->name() + ".Change"); });
        }
        on(*cmdEsci, ctlev::Click, [this](std::span<Variant>) {
            log.push_back("cmdEsci.Click");
            Unload();
            // The handler goes on after the unload: the form is still there.
            log.push_back(std::string("after Unload, loaded ") + (loaded() ? "yes" : "no") + ", caption " + caption());
        });
    }
    std::vector<std::string> log;
    std::string refuse;
    std::string sendOn;  // the text box whose LostFocus moves the focus on to cmdEsci
    bool askOnClose = false;
    std::function<void()> onUnload;
    Frame* fra;
    TextBox *txtA, *txtB;
    CommandButton* cmdEsci;
    TabControl* tab;
    CheckBox* chkP2;
    Toolbar* bar;

protected:
    void Form_Initialize() override { log.push_back("Initialize"); }
    void Form_Load() override { log.push_back("Load"); }
    void Form_Activate() override { log.push_back("Activate"); }
    void Form_Resize() override { log.push_back("Resize"); }
    void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
        log.push_back("QueryUnload " + std::to_string(mode));
        if (askOnClose && MsgBox("Salvare le modifiche?", mb::YesNoCancel | mb::Question) == mb::Cancel) cancel = 1;
    }
    void Form_Unload(int16_t&) override {
        log.push_back("Unload");
        if (onUnload) onUnload();
    }
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { answers().clear(); }
    void TearDown() override { answers().clear(); }
    Ref<LogForm> f = make<LogForm>();
};

TEST_F(FormTest, ShowRunsInitializeLoadResizeActivateAndLaterActivationsOnlyActivate) {
    f->Show();
    f->Activate();
    f->move({0, 0, 6000, 4500});  // same size: no resize
    f->move({0, 0, 7000, 4500});
    f->setWindowState(winstate::Maximized);
    EXPECT_THAT(f->log, ElementsAre("Initialize", "Load", "Resize", "Activate", "Activate", "Resize", "Resize"));
    EXPECT_TRUE(f->loaded());
    EXPECT_TRUE(f->visible());
    EXPECT_NE(f->hWnd(), 0);
}

TEST_F(FormTest, ControlsAreFoundWithoutRegardToCaseInDesignOrder) {
    EXPECT_EQ(&f->control("TXTA"), f->txtA);
    EXPECT_EQ(f->controls().front()->name(), "fraDati");
    EXPECT_EQ(f->control("tabSchede").className(), "SSTab");
    expectError([&] { f->control("txtNessuno"); }, 730, HasSubstr("txtNessuno"));
}

TEST_F(FormTest, MovingTheFocusValidatesThenLosesThenGains) {
    f->Show();
    f->setFocus(*f->txtA);
    f->log.clear();
    f->setFocus(*f->txtB);
    EXPECT_THAT(f->log, ElementsAre("txtA.Validate", "txtA.LostFocus", "txtB.GotFocus"));
    EXPECT_EQ(f->activeControl(), f->txtB);
}

TEST_F(FormTest, ARefusedValidateKeepsTheFocusAndRaises380) {
    f->Show();
    f->setFocus(*f->txtB);
    f->refuse = "txtB";
    f->log.clear();
    expectError([&] { f->setFocus(*f->txtA); }, vberr::InvalidPropertyValue, HasSubstr("Il valore indicato non e' valido"));
    EXPECT_THAT(f->log, ElementsAre("txtB.Validate"));
    EXPECT_EQ(f->activeControl(), f->txtB);
    EXPECT_FALSE(f->validateControls());
}

// A value for a control that does not get the focus (the control left keeps
// it, or its events move it elsewhere) is refused: set there, it would never
// be validated or taken. The refusal carries what leaving the control changed.
TEST_F(FormTest, InputForAControlThatDoesNotGetTheFocusIsRefusedWithWhatChanged) {
    struct Case {
        const char* refuse;
        const char* sendOn;
        const char* focusOn;
    };
    for (const Case c : {Case{"txtA", "", "txtA"}, Case{"", "txtA", "cmdEsci"}}) {
        SCOPED_TRACE(c.focusOn);
        f = make<LogForm>();
        f->Show();
        f->setFocus(*f->txtA);
        FormSession session(f);
        f->refuse = c.refuse;
        f->sendOn = c.sendOn;
        Json r = Json::parse(session.line(R"({"input":"text","control":"txtB","value":"perso"})"));
        EXPECT_FALSE(r.get("ok")->asBool());
        EXPECT_EQ(f->txtB->text(), "");
        EXPECT_EQ(f->activeControl()->name(), c.focusOn);
        if (std::string(c.focusOn) == "cmdEsci") {
            EXPECT_THAT(r.get("error")->asString(), HasSubstr("the focus is on cmdEsci, not on txtB"));
            ASSERT_TRUE(r.get("changes")) << r.dump();
            EXPECT_EQ(r.get("changes")->asArray().front().dump(), R"({"form":{"activeControl":"cmdEsci"}})");
        } else {
            EXPECT_FALSE(r.get("changes")) << r.dump();
        }
    }
}

TEST_F(FormTest, ADisabledFrameDisablesWhatItHoldsWhateverItsOwnEnabledSays) {
    f->Show();
    f->fra->setEnabled(false);
    EXPECT_TRUE(f->txtA->enabled());
    EXPECT_FALSE(f->txtA->effectiveEnabled());
    expectError([&] { f->setFocus(*f->txtA); }, vberr::InvalidCall);
    expectError([&] { apply(*f, {"text", "txtA", "", "", Variant("x")}); }, vberr::InvalidCall, HasSubstr("disabled"));
    EXPECT_EQ(f->txtA->text(), "");
    f->fra->setEnabled(true);
    apply(*f, {"text", "txtA", "", "", Variant("x")});
    EXPECT_EQ(f->txtA->text(), "x");
}

TEST_F(FormTest, AControlOnATabPageShowsOnlyWhileItsPageIsCurrent) {
    f->Show();
    EXPECT_FALSE(f->chkP2->effectiveVisible());
    f->tab->setTab(1);
    EXPECT_TRUE(f->chkP2->effectiveVisible());
    f->tab->page(1).visible = false;
    EXPECT_FALSE(f->chkP2->effectiveVisible());
}

TEST_F(FormTest, TheCloseGuardKeepsTheFormOnCancelAndClosesOnTheOtherAnswers) {
    struct Case {
        int32_t answer;
        bool stays;
    };
    for (Case c : {Case{mb::Cancel, true}, Case{mb::No, false}, Case{mb::Yes, false}}) {
        Ref<LogForm> g = make<LogForm>();
        g->askOnClose = true;
        g->Show();
        g->log.clear();
        answers().script(Variant(c.answer));
        apply(*g, {"close", "", "", "", {}});
        EXPECT_EQ(g->loaded(), c.stays) << c.answer;
        if (c.stays) EXPECT_THAT(g->log, ElementsAre("QueryUnload 0"));
        else EXPECT_THAT(g->log, ElementsAre("QueryUnload 0", "Unload"));
        EXPECT_EQ(answers().asked().back().text, "Salvare le modifiche?");
    }
}

TEST_F(FormTest, AFormUnloadsItselfInsideAHandlerThatGoesOnAndLaterEventsAreDropped) {
    f->Show();
    // The caller drops its reference when told the form closes: only the
    // input path's own reference keeps the form while the handler runs on.
    f->onUnload = [this] { f.reset(); };
    Form* form = f.get();
    apply(*form, {"click", "cmdEsci", "", "", {}});
    // apply kept the form alive until the handler returned; nothing is left now.
    EXPECT_FALSE(f);
}

TEST_F(FormTest, SelfUnloadInsideAHandlerLeavesAnUnloadedFormThatRefusesInput) {
    f->Show();
    f->log.clear();
    apply(*f, {"click", "cmdEsci", "", "", {}});
    EXPECT_THAT(f->log, ElementsAre("cmdEsci.Click", "QueryUnload 1", "Unload", "after Unload, loaded no, caption Prova"));
    f->txtB->setText("dopo");  // no Change: the form is unloaded
    EXPECT_EQ(f->log.size(), 4u);
    expectError([&] { apply(*f, {"text", "txtB", "", "", Variant("x")}); }, vberr::InvalidCall, HasSubstr("not loaded"));
}

TEST_F(FormTest, CodeMayRaiseEventsWhileAMessageBoxIsOpenButInputIsRefused) {
    f->Show();
    std::string seen;
    answers().script([&](const Question& q) {
        seen = q.text;
        EXPECT_EQ(answers().open()->text, "Confermi?");
        EXPECT_EQ(f->describe().get("messageBox")->get("text")->asString(), "Confermi?");
        expectError([&] { apply(*f, {"text", "txtB", "", "", Variant("x")}); }, vberr::InvalidCall,
                    HasSubstr("message box is open"));
        f->bar->click("tlbStandard", "mnuSalva");  // re-entrant: code raises an event of the form
        return Variant(mb::Yes);
    });
    int clicks = 0;
    f->on(*f->bar, toolev::ToolClick, [&](std::span<Variant> a) {
        ++clicks;
        EXPECT_EQ(getProperty(a[0], "Name").asString(), "mnuSalva");
    });
    EXPECT_EQ(MsgBox("Confermi?", mb::YesNo), mb::Yes);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f->txtB->text(), "");
    EXPECT_EQ(answers().open(), nullptr);
}

TEST_F(FormTest, AnAnswerThatIsNotAButtonOrNoAnswerAtAllIsAnError) {
    answers().script(Variant(mb::Yes));
    expectError([&] { MsgBox("Fatto", mb::OKOnly); }, vberr::InvalidCall, HasSubstr("not a button"));
    expectError([&] { MsgBox("Fatto", mb::OKOnly); }, vberr::InvalidCall, HasSubstr("no answer"));
}

TEST_F(FormTest, AMissingToolRaisesAtTheAccess) {
    EXPECT_EQ(f->bar->tool("tlbStandard", "mnuSalva").name, "mnuSalva");
    expectError([&] { f->bar->tool("tlbStandard", "MNUSALVA"); }, vberr::InvalidCall, HasSubstr("MNUSALVA"));
    expectError([&] { f->bar->tool("tlbAltro", "mnuSalva"); }, vberr::InvalidCall, HasSubstr("tlbAltro"));
    Variant bar(Ref<Control>(f->bar));
    std::vector<Variant> args{Variant("tlbStandard"), Variant("mnuManca")};
    expectError([&] { getProperty(bar, "Tool", args); }, vberr::InvalidCall, HasSubstr("mnuManca"));
}

}  // namespace
}  // namespace orv::forms
