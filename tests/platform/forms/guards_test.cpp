// The test form's guards: a second launch while the first one's question is
// open, the close guard on unsaved changes, and the button that unloads the
// form from inside its own handler.
#include <gmock/gmock.h>

#include "platform/forms/toolbar.h"
#include "tests/platform/forms/test_form_fixture.h"

namespace orv::forms {
namespace {

using ::testing::ElementsAre;

using Guards = TestForm;

TEST_F(Guards, ASecondLaunchWhileTheFirstOnesQuestionIsOpenIsTurnedAway) {
    answers().script([&](const Question& q) {
        EXPECT_EQ(q.text, "Confermi il lancio?");
        answers().script(Variant(mb::OK));                          // the guard's own message
        form->toolbar()->click("tlbStandard", "mnuLancia");           // code raises the click again meanwhile
        return Variant(mb::Yes);
    });
    tool("mnuLancia");
    EXPECT_THAT(log(), ElementsAre("mnuLancia: a launch is running", "mnuLancia answered 6"));
    ASSERT_EQ(answers().asked().size(), 2u);
    EXPECT_EQ(answers().asked()[1].text, "Elaborazione in corso");
    // The flag is down again: the next launch asks once more.
    answers().script(Variant(mb::No));
    tool("mnuLancia");
    EXPECT_EQ(log().back(), "mnuLancia answered 7");
}

TEST_F(Guards, TheCloseGuardAsksOnlyAboutUnsavedChangesAndCancelKeepsEverything) {
    struct Case {
        bool changed;
        int32_t answer;  // 0: no question expected
        bool stays;
        int16_t state;
    };
    const Case cases[] = {
        {false, 0, false, stato::Nuovo},
        {true, mb::Cancel, true, stato::NuovoModificato},
        {true, mb::No, false, stato::NuovoModificato},
        {true, mb::Yes, false, stato::Esistente},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.changed) {
            input("text", "txtNome", Variant("Rossi"));
            input("focus", "txtCodice");
        }
        if (c.answer) answers().script(Variant(c.answer));
        size_t asked = answers().asked().size();
        input("close", "");
        EXPECT_EQ(answers().asked().size() - asked, c.answer ? 1u : 0u) << c.answer;
        EXPECT_EQ(form->loaded(), c.stays) << c.answer;
        EXPECT_EQ(stato()->Stato(), c.state) << c.answer;
        if (c.stays) {
            EXPECT_EQ(form->control<TextBox>("txtNome").text(), "Rossi");
        }
    }
}

TEST_F(Guards, AButtonUnloadsTheFormInsideItsHandlerWhichGoesOn) {
    input("click", "cmdChiudi");
    EXPECT_THAT(log(), ElementsAre("cmdChiudi.Click", "Form_QueryUnload(1)", "Form_Unload",
                                   "cmdChiudi.Click goes on, loaded False"));
    EXPECT_FALSE(form->loaded());
    // Late-bound calls on the unloaded form still answer; input does not.
    EXPECT_EQ(getProperty(Variant(form), "Caption").asString(), "Prova");
    EXPECT_THROW(input("click", "cmdChiudi"), ComError);
}

}  // namespace
}  // namespace orv::forms
