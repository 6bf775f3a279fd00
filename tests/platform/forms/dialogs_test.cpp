// The dialogs of the form model: each is a question of its own kind through
// the one answer source, opened on a text and answered with the text the user
// confirmed, or cancelled; a front end reads it as the open question.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/com/com_error.h"
#include "platform/forms/answer_source.h"

namespace orv::forms {
namespace {

TEST(Dialogs, EachDialogIsAQuestionOfItsKindAnsweredWithATextOrCancelled) {
    struct Case {
        const char* kind;
        const char* opensOn;
        std::function<std::string()> open;
    } cases[] = {
        {"file", "open", [] { return ChooseFile(FileDialog::Open, "Carica XML"); }},
        {"file", "save", [] { return ChooseFile(FileDialog::Save, "Salva XML"); }},
        {"printer", "Ufficio", [] { return ChoosePrinter("Imposta stampante", "Ufficio"); }},
        {"schedule", "<Pianifica Ora=\"22:00\"/>", [] { return ChooseSchedule("Pianificazione", "<Pianifica Ora=\"22:00\"/>"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.opensOn);
        answers().clear();
        std::string seen;
        answers().script([&](const Question& q) {
            seen = q.describe().dump();
            return Variant("scelta");
        });
        EXPECT_EQ(c.open(), "scelta");
        ASSERT_EQ(answers().asked().size(), 1u);
        EXPECT_EQ(answers().asked()[0].kind, c.kind);
        EXPECT_EQ(answers().asked()[0].text, c.opensOn);
        EXPECT_NE(seen.find(std::string("\"kind\":\"") + c.kind + "\""), std::string::npos) << seen;
        EXPECT_EQ(seen.find("buttons"), std::string::npos);  // not a message box
        for (Variant cancelled : {Variant(), Variant(Null{})}) {
            answers().script(cancelled);
            EXPECT_EQ(c.open(), "");
        }
        EXPECT_EQ(answers().open(), nullptr);
    }
    answers().clear();
}

TEST(Dialogs, ADialogWithNobodyToAnswerRaisesAndLeavesNoQuestionOpen) {
    answers().clear();
    answers().setResponder({});
    try {
        ChoosePrinter("Imposta stampante", "");
        FAIL() << "answered without an answer";
    } catch (const ComError& e) {
        EXPECT_NE(e.description().find("printer"), std::string::npos);
    }
    EXPECT_EQ(answers().open(), nullptr);
}

// A question belongs to its asker: while one asker's box waits, another asker
// sees no open question of its own and asks its own above it.
TEST(Dialogs, EachAskerSeesOnlyItsOwnOpenQuestions) {
    answers().clear();
    std::vector<std::string> seen;
    answers().script([&](const Question& first) {
        seen.push_back(first.text + " by " + std::to_string(first.asker));
        {
            const AnswerSource::Asker other(2);
            EXPECT_EQ(answers().open(), nullptr) << "the first asker's box is not the second's";
            answers().script([&](const Question& second) {
                seen.push_back(second.text + " by " + std::to_string(second.asker));
                EXPECT_EQ(answers().open()->text, "Seconda?");
                return Variant(mb::No);
            });
            EXPECT_EQ(MsgBox("Seconda?", mb::YesNo), mb::No);
            EXPECT_EQ(answers().open(), nullptr);
        }
        EXPECT_EQ(answers().open()->text, "Prima?") << "the first asker's box is open again";
        return Variant(mb::Yes);
    });
    {
        const AnswerSource::Asker first(1);
        EXPECT_EQ(MsgBox("Prima?", mb::YesNo), mb::Yes);
        EXPECT_EQ(answers().asker(), 1u);
    }
    EXPECT_EQ(answers().asker(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"Prima? by 1", "Seconda? by 2"}));
    EXPECT_EQ(answers().open(), nullptr);
}

}  // namespace
}  // namespace orv::forms
