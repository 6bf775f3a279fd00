// The display server through real sockets: what the token and the origin let
// through, the test form opened from the menu and driven over the WebSocket,
// and bad input (unknown sub-item or control, oversized and malformed
// messages, a page gone while a message box was open) refused or cleaned up
// with the form unchanged and the server still serving.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/display/token.h"
#include "platform/forms/form.h"
#include "tests/platform/display/display_client.h"
#include "tests/support/eventually.h"

namespace orv::display::test {
namespace {

class Display : public ::testing::Test {
public:
    static void SetUpTestSuite() { registerLibrary(orv::test::buildLibDir() / "libORVTestForms.so"); }
    std::string query() { return "?token=" + run.token(); }
    std::string self() { return "http://127.0.0.1:" + std::to_string(run.port()); }
    // A page with the test form open; gives its description.
    Json open(Page& p) {
        Json r = p.ask(R"({"open":"PROVA"})");
        EXPECT_EQ(r.get("open") ? r.get("open")->asString() : r.dump(), "PROVA");
        return r.get("description") ? *r.get("description") : Json();
    }
    Running run;
};

std::string golden() {
    std::ifstream in(std::filesystem::path(ORV_SOURCE_DIR) / "tests/platform/forms/frmProva.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

TEST(Token, IsRandomHexAndComparedWhole) {
    const std::string a = makeToken(), b = makeToken();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(sameToken(a, a));
    for (const std::string& other : {b, a.substr(0, 63), a + "0", std::string(), std::string(64, a[0])})
        EXPECT_FALSE(sameToken(other, a)) << other;
    EXPECT_FALSE(sameToken("", ""));
}

TEST_F(Display, TheTokenAndTheOriginDecideWhatIsServed) {
    const std::string t = run.token();
    const std::string other = (t[0] == '0' ? "1" : "0") + t.substr(1);  // differs in its first digit only
    struct Case {
        std::string target, origin;
        unsigned status;
        std::string body;
    } cases[] = {
        {"/", "", 403, "refused: the session token is missing"},
        {"/?token=", "", 403, "the session token is missing"},
        {"/?token=" + other, "", 403, "the session token is wrong"},
        {"/?token=" + t.substr(0, 63), "", 403, "the session token is wrong"},
        {"/app.js", "", 403, "the session token is missing"},
        {"/?token=" + t, "http://evil.example", 403, "requests from another origin (http://evil.example)"},
        {"/?token=" + t, "http://127.0.0.1:1", 403, "another origin"},
        {"/?x=1&token=" + t, "", 200, "<meta name=\"orv-token\" content=\"" + t + "\">"},
        {"/?token=" + t, self(), 200, "/app.js?token=" + t},
        {"/app.js?token=" + t, "", 200, "orvPage"},
        {"/app.css?token=" + t, "", 200, ".window"},
        {"/nothing?token=" + t, "", 404, "no such file /nothing"},
    };
    for (const Case& c : cases) {
        Reply r = get(run.port(), c.target, c.origin);
        EXPECT_EQ(r.status, c.status) << c.target << " " << c.origin;
        EXPECT_NE(r.body.find(c.body), std::string::npos) << c.target << ": " << r.body;
        if (c.status == 200 && c.target.starts_with("/app.js")) {
            EXPECT_EQ(r.type, "text/javascript; charset=utf-8");
        }
    }
    EXPECT_THROW(Page(run.port(), ""), beast::system_error);
    EXPECT_THROW(Page(run.port(), "?token=" + other), beast::system_error);
    EXPECT_THROW(Page(run.port(), query(), "http://evil.example"), beast::system_error);
    Page ok(run.port(), query(), self());
    EXPECT_TRUE(ok.ask(R"({"menu":true})").get("menu"));
    run.stop();
    EXPECT_TRUE(run.traced("refused GET /: the session token is missing"));
    EXPECT_TRUE(run.traced("refused GET /: requests from another origin (http://evil.example) are not served"));
    for (const std::string& line : run.traces()) EXPECT_EQ(line.find(t), std::string::npos) << "the token is traced: " << line;
}

TEST_F(Display, OpensTheTestFormFromTheMenuAndFeedsItsChanges) {
    Page p(run.port(), query());
    Json menu = p.ask(R"({"menu":true})");
    EXPECT_EQ(menu.dump(),
              R"({"menu":[{"code":"PROVA","caption":"Prova"},{"code":"ROTTA","caption":"Rotta"}]})");
    EXPECT_EQ(open(p).dump(), golden());

    const std::string line = R"({"input":"text","control":"txtNome","value":"Rossi"})";
    p.send(line);
    const std::string text = p.receive();
    EXPECT_EQ(Json::parse(text).dump(), text);  // the feed is one JSON value, byte for byte
    EXPECT_EQ(text, R"({"ok":true,"changes":[{"form":{"activeControl":"txtNome"}},)"
                    R"({"control":"txtNome","set":{"focus":true,"text":"Rossi"}}]})");
    Json moved = p.ask(R"({"input":"focus","control":"txtCodice"})");
    EXPECT_NE(moved.dump().find(R"({"control":"txtCodice","set":{"focus":true,"text":"ROS"}})"), std::string::npos)
        << moved.dump();

    // Unicode survives the trip both ways.
    Json accented = p.ask(R"({"input":"text","control":"txtNome","value":"Perché €"})");
    EXPECT_NE(accented.dump().find("Perché €"), std::string::npos) << accented.dump();

    // The form closes itself, asking first about the changes: the page is
    // told, and no input reaches the form any more.
    Json closing = p.ask(R"({"input":"click","control":"cmdChiudi"})");
    EXPECT_EQ(closing.dump(),
              R"({"messageBox":{"kind":"msgbox","title":"Prova","text":"Salvare le modifiche?","buttons":3}})");
    Json closed = p.ask(R"({"input":"answer","value":7})");
    ASSERT_TRUE(closed.get("ok")) << closed.dump();
    EXPECT_TRUE(closed.get("ok")->asBool()) << closed.dump();
    EXPECT_EQ(Json::parse(p.receive()).dump(), R"({"closed":"PROVA"})");
    Json after = p.ask(line);
    EXPECT_EQ(after.get("error")->asString(), "no form is open: open one from the menu first");
    EXPECT_EQ(open(p).get("form")->asString(), "frmProva");  // and the menu opens it again
}

TEST_F(Display, BadInputIsRefusedAndTheFormIsUnchanged) {
    Running small(Options{0, "", 1024});
    Page p(small.port(), "?token=" + small.token());
    p.ask(R"({"open":"PROVA"})");
    p.ask(R"({"input":"text","control":"txtNome","value":"Rossi"})");
    const std::string before = p.ask(R"({"input":"describe"})").dump();
    struct Case {
        std::string message, error;
    } cases[] = {
        {R"({"input":"text","control":"txtNessuno","value":"x"})", "no control named \"txtNessuno\""},
        {R"({"input":"tick","control":"chkAttivo","value":1})", "chkAttivo is hidden"},
        {R"({"input":"text","control":"txtNome","value":"abcdefghijklmnopqrstuvwxyz"})", "longer than 20"},
        {R"({"input":"fly","control":"txtNome"})", ""},
        {R"({"open":"PROVA"})", "is open: close it first"},
        {R"({"open":7})", "\"open\" names a sub-item code"},
        {R"({"what":1})", "a message asks for the \"menu\""},
        {"[1,2", ""},
        {"", ""},
        {R"({"input":"text","control":"txtNome","value":")" + std::string(5000, 'x') + "\"}",
         "the message of 5047 bytes is larger than the bound of 1024 bytes"},
    };
    for (const Case& c : cases) {
        Json r = p.ask(c.message);
        ASSERT_TRUE(r.get("ok")) << c.message << " gave " << r.dump();
        EXPECT_FALSE(r.get("ok")->asBool()) << c.message;
        EXPECT_NE(r.get("error")->asString().find(c.error), std::string::npos) << r.get("error")->asString();
        EXPECT_EQ(p.ask(R"({"input":"describe"})").dump(), before) << c.message;
    }
    // A sub-item whose component cannot be created is refused, and the page can go on.
    Page other(small.port(), "?token=" + small.token());
    Json unknown = other.ask(R"({"open":"NESSUNA"})");
    EXPECT_EQ(unknown.get("error")->asString(), "there is no sub-item \"NESSUNA\" that the user may open");
    Json broken = other.ask(R"({"open":"ROTTA"})");
    EXPECT_FALSE(broken.get("ok")->asBool()) << broken.dump();
    EXPECT_TRUE(other.ask(R"({"open":"PROVA"})").get("open"));
    Json still = p.ask(R"({"input":"focus","control":"txtCodice"})");
    EXPECT_NE(still.dump().find(R"("text":"ROS")"), std::string::npos) << still.dump();
    small.stop();
    EXPECT_TRUE(small.traced("refused input for PROVA (frmProva): no control named \"txtNessuno\""));
    EXPECT_TRUE(small.traced("is larger than the bound of 1024 bytes"));
    EXPECT_TRUE(small.traced("refused: there is no sub-item \"NESSUNA\" that the user may open"));
}

TEST_F(Display, APageGoneWhileAMessageBoxIsOpenIsCleanedUp) {
    auto p = std::make_unique<Page>(run.port(), query());
    open(*p);
    Json box = p->ask(R"({"input":"tool","control":"tlbMain","band":"tlbStandard","tool":"mnuLancia"})");
    EXPECT_EQ(box.dump(), R"({"messageBox":{"kind":"msgbox","title":"Prova","text":"Confermi il lancio?","buttons":4}})");

    // Meanwhile another page is told to wait; its input changes nothing.
    Page other(run.port(), query());
    Json wait = other.ask(R"({"menu":true})");
    ASSERT_TRUE(wait.get("error")) << wait.dump();
    EXPECT_EQ(wait.get("error")->asString(), "the message box \"Confermi il lancio?\" of another page is open: answer it first");
    // The page's own input other than the answer is refused while the box is open.
    Json refused = p->ask(R"({"input":"text","control":"txtNome","value":"x"})");
    EXPECT_EQ(refused.get("error")->asString(), "a message box is open: only its answer is taken");

    p->drop();
    p.reset();
    // The server learns of the drop from its network thread: wait until it has.
    ASSERT_TRUE(orv::test::eventually([&] { return run.traced("went away while the msgbox"); }, std::chrono::milliseconds(10)));
    // The server goes on serving: the other page opens the form and answers its own box.
    EXPECT_EQ(open(other).get("form")->asString(), "frmProva");
    EXPECT_TRUE(other.ask(R"({"input":"tool","control":"tlbMain","band":"tlbStandard","tool":"mnuLancia"})").get("messageBox"));
    Json answered = other.ask(R"({"input":"answer","value":6})");
    ASSERT_TRUE(answered.get("ok")) << answered.dump();
    EXPECT_TRUE(answered.get("ok")->asBool()) << answered.dump();

    run.stop();
    ASSERT_EQ(run.created().size(), 2u);
    auto first = run.created()[0].asObject<forms::Form>();
    EXPECT_FALSE(first->loaded());
    const std::string log = getProperty(run.created()[0], "Log").asString();
    EXPECT_NE(log.find("mnuLancia answered 7\n"), std::string::npos) << log;  // dismissed: No
    EXPECT_NE(log.find("Form_Unload"), std::string::npos) << log;
    EXPECT_NE(getProperty(run.created()[1], "Log").asString().find("mnuLancia answered 6"), std::string::npos);
    EXPECT_TRUE(run.traced("the page of PROVA (frmProva) went away while the msgbox \"Confermi il lancio?\" was open: "
                           "dismissed with the answer 7"));
    EXPECT_TRUE(run.traced("closed PROVA (frmProva), its page went away"));
}

}  // namespace
}  // namespace orv::display::test
