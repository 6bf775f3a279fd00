// The message service on both engines, created by ProgID: the text of a known
// number comes from SY_MESSAGGI, otherwise the first non-empty default text in
// whichever position the caller put it; shown messages are answered by the
// replaceable answer source, and without one an OK-only message is a notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/forms/answer_source.h"
#include "suite/messages/message_service.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

constexpr int32_t kKnown = static_cast<int32_t>(0x80041391);
constexpr int32_t kUnknown = static_cast<int32_t>(0x80049999);

class MessageService : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"SY_MESSAGGI"});
        raw().execute("INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (?, ?)",
                      std::vector<Variant>{Variant(kKnown), Variant("Codice obsoleto")});
        msg_ = Variant(CreateObject("ORVMsgAppMTS.clsMsgAppMTS"));
    }
    // Late-bound, as the table objects call it: number by reference, four texts.
    std::string text(int32_t number, const char* t1, const char* t2, const char* t3, const char* t4) {
        Variant n(number);
        std::vector<Variant> args{Variant::byRef(n), Variant(t1), Variant(t2), Variant(t3), Variant(t4)};
        return call(msg_, "TestoMessaggio", args).asString();
    }
    Variant msg_;
};

TEST_P(MessageService, KnownNumberGivesTheCatalogueTextElseTheFirstNonEmptyDefault) {
    struct Case {
        int32_t number;
        const char* t1;
        const char* t2;
        const char* t3;
        const char* t4;
        const char* expected;
    } cases[] = {
        {kKnown, "", "", "descrizione", "", "Codice obsoleto"},
        {kKnown, "Cliente di default", "", "", "", "Codice obsoleto"},
        {kUnknown, "Cliente di default", "", "", "", "Cliente di default"},
        {kUnknown, "", "", "descrizione", "", "descrizione"},  // the error's text, as the table objects pass it
        {kUnknown, "", "", "", "ultimo", "ultimo"},
        {kUnknown, "", "secondo", "terzo", "", "secondo"},
        {kUnknown, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " / " + c.t1 + c.t2 + c.t3 + c.t4);
        EXPECT_EQ(text(c.number, c.t1, c.t2, c.t3, c.t4), c.expected);
    }
}

TEST_P(MessageService, TypedInterfaceAndOmittedTextsReachTheSameRule) {
    auto typed = CreateObjectAs<IclsMsgAppMTS>("ORVMsgAppMTS.clsMsgAppMTS");
    int32_t n = kKnown;
    EXPECT_EQ(typed->TestoMessaggio(n, "", "", "x", "").asString(), "Codice obsoleto");
    n = kUnknown;
    EXPECT_EQ(typed->TestoMessaggio(n, "", "", "", "quarto").asString(), "quarto");

    Variant number(kUnknown);
    std::vector<Variant> args{Variant::byRef(number), Variant("solo il primo")};
    EXPECT_EQ(call(msg_, "TestoMessaggio", args).asString(), "solo il primo");
}

TEST_P(MessageService, ShownMessageTakesTheScriptedAnswer) {
    auto answers = require<IMessageAnswers>(msg_.asUnknown());
    std::vector<std::string> shown;
    answers->setAnswerSource([&](const std::string& t, int32_t buttons) {
        shown.push_back(t);
        return buttons == 4 ? 7 : 1;  // Yes/No gets No
    });
    std::vector<Variant> args{Variant(kKnown), Variant("ignorato"), Variant(int32_t{4})};
    EXPECT_EQ(call(msg_, "VisualizzaMessaggio", args).asLong(), 7);
    answers->setAnswerSource({});
    std::vector<Variant> again{Variant(kUnknown), Variant("Testo proprio")};
    EXPECT_EQ(call(msg_, "VisualizzaMessaggio", again).asLong(), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"Codice obsoleto"});
}

TEST_P(MessageService, SimpleDisplayIsTheSameServiceUnderItsOwnProgId) {
    Variant display(CreateObject("ORVMsgMTS.clsMsgMTS"));
    std::vector<std::string> shown;
    require<IMessageAnswers>(display.asUnknown())->setAnswerSource([&](const std::string& t, int32_t) {
        shown.push_back(t);
        return 1;
    });
    // As the forms call it: the number, and the error's description, both by reference.
    Variant number(kKnown), description("descrizione dell'errore");
    std::vector<Variant> known{Variant::byRef(number)};
    call(display, "VisualizzaMessaggio", known);
    number = Variant(kUnknown);
    std::vector<Variant> unknown{Variant::byRef(number), Variant::byRef(description)};
    call(display, "VisualizzaMessaggio", unknown);
    require<IMessageAnswers>(display.asUnknown())->setAnswerSource({});
    EXPECT_EQ(shown, (std::vector<std::string>{"Codice obsoleto", "descrizione dell'errore"}));
}

// Without an answer source of its own the service asks no one: a message with the OK
// button alone becomes a notice of the forms' answer source, titled by its number, and
// a question of other buttons is taken as OK and noted nowhere; neither is a question.
// Without an answer source of its own, a message with OK alone that only
// informs is a notice; with an error icon it is a box that waits for its OK;
// any other is taken as OK unasked. Without a window on screen it is titled
// with its number.
TEST_P(MessageService, WithoutAnAnswerSourceAnOkOnlyMessageIsANotice) {
    forms::answers().clear();
    struct Case {
        int32_t number;
        const char* testo;
        int32_t buttons;
        const char* notice;  // its text, nullptr for none
        const char* box;     // its text, nullptr for none
    };
    const Case cases[] = {
        {kKnown, "ignorato", forms::mb::OKOnly, "Codice obsoleto", nullptr},
        {kUnknown, "Errore del lancio", forms::mb::OKOnly | forms::mb::Critical, nullptr, "Errore del lancio"},
        {kKnown, "", forms::mb::YesNo, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testo);
        forms::answers().clear();
        if (c.box) forms::answers().script(Variant(forms::mb::OK));
        Variant n(c.number);
        std::vector<Variant> args{Variant::byRef(n), Variant(c.testo), Variant(c.buttons)};
        EXPECT_EQ(call(msg_, "VisualizzaMessaggio", args).asLong(), forms::mb::OK);
        const std::vector<forms::Question> notices = forms::answers().takeNotices();
        const std::vector<forms::Question>& asked = forms::answers().asked();
        const std::string title = c.number == kKnown ? "Messaggio 0x80041391" : "Messaggio 0x80049999";
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
        ASSERT_EQ(asked.size(), c.box ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(notices[0].kind, "notice");
            EXPECT_EQ(notices[0].text, c.notice);
            EXPECT_EQ(notices[0].title, title);
        }
        if (c.box) {
            EXPECT_EQ(asked[0].kind, "msgbox");
            EXPECT_EQ(asked[0].text, c.box);
            EXPECT_EQ(asked[0].title, title);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, MessageService, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// Without a database, or with one lacking the message table, the defaults stand.
class MessageServiceWithoutCatalogue : public DbTest {};

TEST_P(MessageServiceWithoutCatalogue, DefaultsStandWhenNoTextCanBeRead) {
    auto typed = CreateObjectAs<IclsMsgAppMTS>("ORVMsgAppMTS.clsMsgAppMTS");
    int32_t n = kKnown;
    EXPECT_EQ(typed->TestoMessaggio(n, "", "", "descrizione", "").asString(), "descrizione");  // no SY_MESSAGGI
    const std::string saved = std::getenv("ORV_DATABASE");
    const std::filesystem::path absent = std::filesystem::temp_directory_path() / "orv-no-such-dir" / "company.db";
    ::setenv("ORV_DATABASE", ("sqlite:" + absent.string()).c_str(), 1);
    EXPECT_EQ(typed->TestoMessaggio(n, "predefinito", "", "", "").asString(), "predefinito");
    EXPECT_FALSE(std::filesystem::exists(absent));  // a missing database is not created by a look-up
    ::setenv("ORV_DATABASE", saved.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, MessageServiceWithoutCatalogue, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
