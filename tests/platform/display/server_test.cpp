// The display server through real sockets: what the token and the origin let
// through, the test form opened from the menu and driven over the WebSocket,
// and bad input (unknown sub-item or control, oversized and malformed
// messages, a page gone while a message box was open) refused or cleaned up
// with the form unchanged and the server still serving. The limits: one
// per-minute limit over every trace line (on a clock the test sets), the
// read pause of a page whose messages wait for the forms, and the deadline of
// a connection that sends no request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/display/token.h"
#include "platform/display/trace_writer.h"
#include "platform/forms/form.h"
#include "tests/platform/display/display_client.h"
#include "tests/support/eventually.h"
#include "tests/support/paths.h"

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
    std::ifstream in(orv::test::sourceDir() / "tests/platform/forms/frmProva.json");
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
    EXPECT_EQ(after.get("error")->asString(), "nessuna finestra aperta: aprirne una dal menu");
    EXPECT_EQ(open(p).get("form")->asString(), "frmProva");  // and the menu opens it again
}

// A server of its own, alone in the process: the forms' answer source is the
// process's, and the desk of one server at a time takes it.
TEST(DisplayLimits, BadInputIsRefusedAndTheFormIsUnchanged) {
    registerLibrary(orv::test::buildLibDir() / "libORVTestForms.so");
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
        {R"({"open":"PROVA"})", "e' aperta: chiuderla prima"},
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
    EXPECT_EQ(unknown.get("error")->asString(), "non c'e' una voce \"NESSUNA\" che l'utente possa aprire");
    Json broken = other.ask(R"({"open":"ROTTA"})");
    EXPECT_FALSE(broken.get("ok")->asBool()) << broken.dump();
    EXPECT_TRUE(other.ask(R"({"open":"PROVA"})").get("open"));
    Json still = p.ask(R"({"input":"focus","control":"txtCodice"})");
    EXPECT_NE(still.dump().find(R"("text":"ROS")"), std::string::npos) << still.dump();
    small.stop();
    EXPECT_TRUE(small.traced("refused input for PROVA (frmProva): no control named \"txtNessuno\""));
    EXPECT_TRUE(small.traced("is larger than the bound of 1024 bytes"));
    EXPECT_TRUE(small.traced("refused: non c'e' una voce \"NESSUNA\" che l'utente possa aprire"));
}

TEST_F(Display, APageGoneWhileAMessageBoxIsOpenIsCleanedUp) {
    auto p = std::make_unique<Page>(run.port(), query());
    open(*p);
    Json box = p->ask(R"({"input":"tool","control":"tlbMain","band":"tlbStandard","tool":"mnuLancia"})");
    EXPECT_EQ(box.dump(), R"({"messageBox":{"kind":"msgbox","title":"Prova","text":"Confermi il lancio?","buttons":4}})");

    // Meanwhile another page keeps its menu.
    Page other(run.port(), query());
    Json menu = other.ask(R"({"menu":true})");
    ASSERT_TRUE(menu.get("menu")) << menu.dump();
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

// Two pages, each with its own box open: each page's description shows its
// own box only, and the first page's answer, given while the second page's box
// is open above it, is kept until the second page's code has run.
TEST_F(Display, EachPagesQuestionsAreItsOwn) {
    const std::string launch = R"({"input":"tool","control":"tlbMain","band":"tlbStandard","tool":"mnuLancia"})";
    Page first(run.port(), query()), second(run.port(), query());
    open(first);
    ASSERT_TRUE(first.ask(launch).get("messageBox"));

    Json menu = second.ask(R"({"menu":true})");
    ASSERT_TRUE(menu.get("menu")) << menu.dump();
    const Json described = open(second);
    EXPECT_TRUE(described.get("messageBox")->isNull()) << "the first page's box is not the second's";
    Json typed = second.ask(R"({"input":"text","control":"txtNome","value":"Bianchi"})");
    ASSERT_TRUE(typed.get("ok")) << typed.dump();
    EXPECT_TRUE(typed.get("ok")->asBool()) << typed.dump();
    ASSERT_TRUE(second.ask(launch).get("messageBox"));

    // The first page answers its box, which waits below the second page's.
    first.send(R"({"input":"answer","value":7})");
    Json mine = first.ask(R"({"input":"describe"})");
    EXPECT_EQ(mine.get("messageBox")->get("text")->asString(), "Confermi il lancio?") << mine.dump();
    Json twice = first.ask(R"({"input":"answer","value":6})");
    EXPECT_EQ(twice.get("error")->asString(), "the message box is already answered");
    Json answered = second.ask(R"({"input":"answer","value":6})");
    EXPECT_TRUE(answered.get("ok")->asBool()) << answered.dump();
    Json firstDone = Json::parse(first.receive());
    EXPECT_TRUE(firstDone.get("ok")->asBool()) << firstDone.dump();
    // The second page's form is not a window of the first page's.
    Json next = first.ask(R"({"input":"describe"})");
    EXPECT_TRUE(next.get("form")) << next.dump();

    run.stop();
    ASSERT_EQ(run.created().size(), 2u);
    EXPECT_NE(getProperty(run.created()[0], "Log").asString().find("mnuLancia answered 7"), std::string::npos);
    EXPECT_NE(getProperty(run.created()[1], "Log").asString().find("mnuLancia answered 6"), std::string::npos);
}

// The reply to a request sent as it stands (a method or header no client library would send).
Reply rawRequest(uint16_t port, const std::string& text) {
    net::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    boundReads(s);
    net::write(s, net::buffer(text));
    beast::flat_buffer b;
    http::response<http::string_body> res;
    http::read(s, b, res);
    return {res.result_int(), std::string(res[http::field::content_type]), res.body()};
}

// Whether a text is well-formed UTF-8.
bool wellFormed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(DisplayLimits, EveryTraceLineOfTheServerPassesOneLimitValidAndCut) {
    // The minute of the limit is the test's: it moves only when the test says. The limit asks
    // it once for each line, as the line is written.
    static std::atomic<int64_t> seconds{0};
    static std::atomic<int> asked{0};
    Options o;
    o.tracedPerMinute = 5;
    o.clock = [] {
        ++asked;
        return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load()));
    };
    Running run(o);
    const std::string q = "?token=" + run.token();

    // A page gone without a closing handshake.
    Page(run.port(), q).drop();
    for (int i = 0; i < 1000 && !run.traced("ended"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(run.traced("the connection of page 1 ended"));
    // Without the token, a method of 4,000 letters; with it, an origin that is not UTF-8.
    EXPECT_EQ(rawRequest(run.port(), std::string(4000, 'X') + " / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 403u);
    EXPECT_EQ(rawRequest(run.port(), "GET /" + q + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://\xff\xfe\r\n\r\n").status,
              403u);
    // An origin of bytes each of which becomes a replacement character: the line grows past its bound.
    EXPECT_EQ(rawRequest(run.port(), "GET /" + q + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + std::string(120, '\xff') +
                                         "\r\n\r\n")
                  .status,
              403u);
    // Then a flood from a page with the token: sub-items of 60,000 letters,
    // messages that are not JSON, binary messages; each refused.
    Page p(run.port(), q);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(p.ask(R"({"open":")" + std::string(60000, 'Z') + "\"}").get("ok")->asBool());
        EXPECT_FALSE(p.ask("not json").get("ok")->asBool());
        p.sendBinary("\x01\x02");
        EXPECT_FALSE(Json::parse(p.receive()).get("ok")->asBool());
    }
    // The lines reach the trace through its writer: every one of them has been written or counted
    // once the limit has asked the clock for each.
    ASSERT_TRUE(orv::test::eventually([] { return asked.load() >= 34; })) << asked.load();
    std::vector<std::string> lines = run.traces();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "refused " + std::string(100, 'X') + "… (4000 bytes) /: the session token is missing");
    EXPECT_EQ(lines[2], "refused GET /: requests from another origin (http://\xEF\xBF\xBD\xEF\xBF\xBD) are not served");
    EXPECT_THAT(lines[3], ::testing::StartsWith("refused GET /: requests from another origin (\xEF\xBF\xBD"));
    EXPECT_THAT(lines[3], ::testing::EndsWith(" bytes)"));
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 300u) << line.substr(0, 200);
        EXPECT_TRUE(wellFormed(line)) << line;
    }

    // A minute on, the count of the lines left out comes before the next line.
    seconds += 60;
    EXPECT_EQ(get(run.port(), "/").status, 403u);
    ASSERT_TRUE(orv::test::eventually([&] { return run.traces().size() >= 7; }));
    lines = run.traces();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "29 more lines were not written to the trace (at most 5 a minute)");
    EXPECT_EQ(lines[6], "refused GET /: the session token is missing");
}

// A server whose forms wait (in a page's menu) or whose trace waits (for a
// locked database), each until the test lets it go; the sub-items that it was
// asked to open and the lines it wrote.
class Held {
public:
    explicit Held(Options o = {}) : server_(std::move(o), host()), thread_([this] { server_.run(); }) {}
    ~Held() { stop(); }
    struct Gate {
        bool held = false;
    };
    void hold(Gate& g) {
        std::lock_guard lock(m_);
        g.held = true;
    }
    void release(Gate& g) {
        {
            std::lock_guard lock(m_);
            g.held = false;
        }
        cv_.notify_all();
    }
    Gate forms_, trace_;
    Server& server() { return server_; }
    std::string token() { return "?token=" + server_.token(); }
    std::vector<std::string> traces() {
        std::lock_guard lock(m_);
        return traces_;
    }
    bool traced(const std::string& part) {
        for (const auto& t : traces())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    int opened() {
        std::lock_guard lock(m_);
        return opened_;
    }
    void stop() {
        release(forms_);
        release(trace_);
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    Host host() {
        Host h;
        h.menu = [this] {
            std::unique_lock lock(m_);
            cv_.wait(lock, [this] { return !forms_.held; });
            return std::vector<MenuItem>{{"PROVA", "Prova", "ORVTest.frmProva"}};
        };
        h.open = [this](const MenuItem& item) {
            {
                std::lock_guard lock(m_);
                ++opened_;
            }
            Variant v(CreateObject(item.progId));
            Opened o;
            if (v.isObject()) o.form = orv::query<forms::Form>(v.asUnknown());
            o.keep.push_back(std::move(v));
            return o;
        };
        h.trace = [this](const std::string& line) {
            std::unique_lock lock(m_);
            cv_.wait(lock, [this] { return !trace_.held; });
            traces_.push_back(line);
        };
        return h;
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> traces_;
    int opened_ = 0;
    Server server_;
    std::thread thread_;
};

// A page that goes away takes its messages the forms have not handled with
// it: the forms open nothing for it once free again, and a new page is
// answered at once. It is seen to go while the forms still wait, though its
// reading paused and it went on sending, what it sent after the pause unread.
TEST_F(Display, APageThatGoesAwayTakesItsWaitingMessagesWithIt) {
    run.stop();
    Held held;
    held.hold(held.forms_);
    Page busy(held.server().port(), held.token());
    busy.send(R"({"menu":true})");  // the forms wait in this page's menu
    {
        Page gone(held.server().port(), held.token());
        for (int i = 0; i < 16; ++i) {
            gone.send(R"({"open":"PROVA"})");
            gone.send(R"({"menu":true})");
        }
        for (int i = 0; i < 64; ++i) gone.send(R"({"menu":")" + std::string(1024, 'x') + "\"}");
        gone.drop();
    }
    ASSERT_TRUE(orv::test::eventually([&] { return held.traced("the connection of page 2 ended"); }));
    held.release(held.forms_);
    EXPECT_EQ(Json::parse(busy.receive()).get("menu")->asArray().size(), 1u);
    Page fresh(held.server().port(), held.token());
    EXPECT_EQ(fresh.ask(R"({"menu":true})").get("menu")->asArray().size(), 1u);
    held.stop();
    EXPECT_EQ(held.opened(), 0);
    EXPECT_FALSE(held.traced("opened PROVA"));
}

// While the trace waits (a locked database), refusals keep coming and a page
// is answered at once: no page waits for the trace. Once the trace goes on,
// the per-minute limit holds for what it writes, and every line is written
// or counted: left out by the limit, or dropped when the writer's queue was full.
TEST(DisplayLimits, AHeldTraceStallsNoPageAndItsLimitCountsWhatIsWritten) {
    Options o;
    o.tracedPerMinute = 5;
    o.clock = [] { return std::chrono::steady_clock::time_point{}; };  // one minute throughout
    Held held(o);
    held.hold(held.trace_);
    const int refusals = static_cast<int>(TraceWriter::kQueued) + 40;
    for (int i = 0; i < refusals; ++i) ASSERT_EQ(get(held.server().port(), "/").status, 403u) << i;
    Page p(held.server().port(), held.token());
    EXPECT_EQ(p.ask(R"({"menu":true})").get("menu")->asArray().size(), 1u);
    EXPECT_TRUE(held.traces().empty());
    held.stop();
    const std::vector<std::string> lines = held.traces();
    long written = 0, limited = 0, dropped = 0;
    for (const std::string& line : lines) {
        long n = 0;
        if (std::sscanf(line.c_str(), "%ld more lines were not written to the trace (at most", &n) == 1 &&
            line.find("(at most 5 a minute)") != std::string::npos)
            limited += n;
        else if (std::sscanf(line.c_str(), "%ld more lines", &n) == 1 && line.find("could not keep up") != std::string::npos)
            dropped += n;
        else
            ++written;
    }
    EXPECT_EQ(written, 5) << ::testing::PrintToString(lines);
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(written + limited + dropped, refusals) << ::testing::PrintToString(lines);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer allocator's interface
#endif

// The bytes the process holds allocated now (the allocator's own count, so
// that memory freed and kept for reuse does not count).
size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A page whose messages the forms have not answered waits before its next is
// read; the messages the server refuses itself (binary ones, and text larger
// than the bound) never reach the forms and count neither way, so they cannot
// lift the pause. Of a message past the bound only its size is kept, however
// large it grows.
TEST(DisplayLimits, TheReadPauseCountsOnlyTheMessagesHandedToTheForms) {
    struct Case {
        const char* name;
        bool binary;
        std::string message, refusal;
        // Rounds sent while the forms wait; those past the pause wait in the socket (fewer of
        // the large ones, so that they fit in its buffers and the page is never held up sending).
        int rounds;
    };
    const Options bounds;
    const std::string over(bounds.maxMessage + 4096, 'x');
    const Case cases[] = {
        {"binary", true, "x", R"({"ok":false,"error":"the page speaks in text messages"})", 40},
        {"oversized", false, over,
         R"({"ok":false,"error":"the message of )" + std::to_string(over.size()) + " bytes is larger than the bound of " +
             std::to_string(bounds.maxMessage) + R"( bytes"})",
         32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex m;
        std::condition_variable cv;
        bool go = false;
        Host h;
        h.menu = [&] {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return go; });
            return std::vector<MenuItem>{};
        };
        h.trace = [](const std::string&) {};
        Server server(Options{}, h);
        std::thread forms([&] { server.run(); });
        struct Join {
            Server& s;
            std::thread& t;
            std::mutex& m;
            std::condition_variable& cv;
            bool& go;
            ~Join() {
                {
                    std::lock_guard lock(m);
                    go = true;
                }
                cv.notify_all();
                s.stop();
                t.join();
            }
        } join{server, forms, m, cv, go};

        Page p(server.port(), "?token=" + server.token());
        auto refused = [&] { c.binary ? p.sendBinary(c.message) : p.send(c.message); };
        p.send(R"({"menu":true})");  // the forms wait in the menu from now on
        for (int i = 0; i < c.rounds; ++i) {
            refused();
            p.send(R"({"menu":true})");
        }
        // 32 menus are read, the 31 refused messages between them answered; then the page waits.
        for (int i = 0; i < 31; ++i) ASSERT_EQ(p.receive(), c.refusal) << i;
        {
            std::lock_guard lock(m);
            go = true;
        }
        cv.notify_all();
        // The forms answer; reading goes on only once their answers have come.
        int menus = 0, refusals = 0;
        EXPECT_EQ(p.receive(), R"({"menu":[]})");
        for (++menus; menus + refusals < 1 + 2 * c.rounds - 31;) (p.receive() == c.refusal ? refusals : menus)++;
        EXPECT_EQ(menus, c.rounds + 1);
        EXPECT_EQ(refusals, c.rounds - 31);
        if (c.binary) continue;
        // Messages far past the bound, one after another: the server holds their size, not their bytes.
        const std::string huge(8 * 1024 * 1024, 'y');
        const std::string hugeRefusal = R"({"ok":false,"error":"the message of )" + std::to_string(huge.size()) +
                                        " bytes is larger than the bound of " + std::to_string(bounds.maxMessage) +
                                        R"( bytes"})";
        const size_t before = allocatedBytes();
        for (int i = 0; i < 8; ++i) {
            p.send(huge);
            ASSERT_EQ(p.receive(), hugeRefusal) << i;
        }
        const size_t after = allocatedBytes();
        EXPECT_LT(after, before + 1024 * 1024) << "held " << (after - before) << " bytes more";
        EXPECT_EQ(p.ask(R"({"menu":true})").dump(), R"({"menu":[]})");
    }
}

TEST(DisplayLimits, AConnectionThatSendsNoRequestIsClosedAtItsDeadline) {
    Options o;
    o.requestDeadline = std::chrono::milliseconds(200);
    Running run(o);
    net::io_context ioc;
    for (const std::string sent : {"", "GET / HTTP/1.1\r\nHost:"}) {
        tcp::socket s(ioc);
        s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), run.port()));
        boundReads(s);
        if (!sent.empty()) net::write(s, net::buffer(sent));
        char c;
        beast::error_code ec;
        s.read_some(net::buffer(&c, 1), ec);
        EXPECT_EQ(ec, net::error::eof) << "\"" << sent << "\": " << ec.message();
    }
    EXPECT_EQ(get(run.port(), "/?token=" + run.token()).status, 200u);
}

}  // namespace
}  // namespace orv::display::test
