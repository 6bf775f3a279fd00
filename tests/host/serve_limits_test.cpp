// orvhost serve in a child process under its limits. Its file limit lowered,
// once it listens, to a few files above those it holds: a burst of
// connections that send nothing uses up its files, so accepting fails for
// want of one; the server makes room by closing the connection that waited
// longest and goes on accepting, so a good request is answered, and SIGTERM
// still ends it cleanly. Its file limit low from the start: the bound it
// keeps stays below it, so a burst never meets a refused accept. With every
// page it serves open, a new client is told in Italian that the desk is full,
// and served once a page has gone. A flood of refusals leaves the company's
// trace with at most its lines a minute, each cut and valid UTF-8.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <regex>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "tests/host/host_run.h"
#include "tests/support/db_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/loopback.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The reply to one GET of `target`, as far as it came before the server closed or went quiet.
std::string get(uint16_t port, const std::string& target) {
    return sendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

size_t openFiles(pid_t pid) {
    size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

class ServeLimits : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"SY_TRACE", "SY_MESSAGGI", "SY_SUBVOCE", "SY_ABILITAZIONI"});
    }
    void TearDown() override {
        for (int s : sockets_) ::close(s);
        server_.reset();
        std::error_code ec;
        fs::remove(out_, ec);
        DbTest::TearDown();
    }
    // Starts orvhost serve; the page's address with its token.
    std::string start() {
        out_ = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "serve.out";
        fs::remove(out_);  // an earlier server's address is not this one's
        server_.emplace(std::vector<std::string>{"serve"}, out_, [] {
            ::setenv("ORV_SERVE_PORT", "0", 1);
            ::setenv("ORV_UTENTE", "tester", 1);
        });
        const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=[0-9a-f]+)");
        for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            std::smatch m;
            const std::string text = server_->output();
            if (std::regex_search(text, m, address)) {
                port_ = static_cast<uint16_t>(std::stoi(m[1]));
                return m[0];
            }
            if (server_->wait(0ms) != -1 || server_->pid() == 0) {
                ADD_FAILURE() << "orvhost serve ended before it listened:\n" << text;
                return {};
            }
        }
        ADD_FAILURE() << "orvhost serve printed no address:\n" << server_->output();
        return {};
    }

    // A fresh page's first menu: the reply's text, or why none came. Its
    // read waits a minute at most, a guard against a hang only.
    std::string firstMenu(const std::string& token) {
        namespace beast = boost::beast;
        namespace net = boost::asio;
        net::io_context ioc;
        beast::websocket::stream<net::ip::tcp::socket> ws(ioc);
        ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port_});
        timeval t{60, 0};
        ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        ws.handshake("127.0.0.1:" + std::to_string(port_), "/ws?token=" + token);
        ws.write(net::buffer(std::string(R"({"menu":true})")));
        beast::flat_buffer b;
        beast::error_code ec;
        ws.read(b, ec);
        const std::string text = ec ? "no reply: " + ec.message() : beast::buffers_to_string(b.data());
        ws.next_layer().close(ec);
        return text;
    }

    std::optional<Server> server_;
    uint16_t port_ = 0;
    fs::path out_;
    std::vector<int> sockets_;
};

TEST_P(ServeLimits, ConnectionsPastTheFileLimitLeaveTheServerAcceptingAndAGoodRequestIsAnswered) {
    const std::string address = start();
    ASSERT_FALSE(address.empty());
    const std::string target = address.substr(address.find('/', 7));
    ASSERT_THAT(get(port_, target), ::testing::StartsWith("HTTP/1.1 200"));

    // Four files to spare, then a burst of twenty connections that never send a request.
    rlimit before{};
    ASSERT_EQ(::prlimit(server_->pid(), RLIMIT_NOFILE, nullptr, &before), 0);
    const rlimit lowered{openFiles(server_->pid()) + 4, before.rlim_max};
    ASSERT_EQ(::prlimit(server_->pid(), RLIMIT_NOFILE, &lowered, nullptr), 0) << std::strerror(errno);
    for (int i = 0; i < 20; ++i) {
        const int s = connectTo(port_);
        ASSERT_GE(s, 0);
        sockets_.push_back(s);
    }
    // Each failed accept closes the connection that waited longest, so the
    // request gets its turn behind the burst.
    std::string reply;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         reply.find("HTTP/1.1 200") != 0 && std::chrono::steady_clock::now() < deadline;)
        reply = get(port_, target);
    EXPECT_THAT(reply, ::testing::StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(reply, ::testing::HasSubstr("orv-token"));
    EXPECT_THAT(server_->output(), ::testing::HasSubstr("serve: could not accept a connection (error 24)"));

    for (int s : sockets_) ::close(s);
    sockets_.clear();
    // The server stops with its files to spare again: the sanitizers' run-time
    // needs a pipe to read memory it checks, and with none to be had takes a
    // sound object for a broken one.
    ASSERT_EQ(::prlimit(server_->pid(), RLIMIT_NOFILE, &before, nullptr), 0) << std::strerror(errno);
    server_->signal(SIGTERM);
    EXPECT_EQ(server_->wait(10s), 0) << server_->output();
}

// A page's WebSocket handshake; its socket (open while the server keeps the
// page) and the status line of the reply.
std::pair<int, std::string> openPage(uint16_t port, const std::string& token) {
    const int s = connectTo(port);
    if (s < 0) return {-1, {}};
    const std::string request = "GET /ws?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    std::string reply;
    if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char c;
        while (reply.find("\r\n\r\n") == std::string::npos && ::recv(s, &c, 1, 0) == 1) reply += c;
    }
    return {s, reply.substr(0, reply.find("\r\n"))};
}

void lowFileLimit() {
    const rlimit low{48, 48};
    ::setrlimit(RLIMIT_NOFILE, &low);
}

TEST_P(ServeLimits, ALowFileLimitAtStartKeepsTheBoundBelowItAndAGoodRequestIsAnsweredAfterABurst) {
    out_ = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "serve.out";
    fs::remove(out_);
    server_.emplace(std::vector<std::string>{"serve"}, out_, [] {
        ::setenv("ORV_SERVE_PORT", "0", 1);
        ::setenv("ORV_UTENTE", "tester", 1);
        lowFileLimit();
    });
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=[0-9a-f]+)");
    std::smatch m;
    std::string text;  // what m points into
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
        text = server_->output();
        if (std::regex_search(text, m, address)) break;
        ASSERT_EQ(server_->wait(0ms), -1) << "orvhost serve ended before it listened:\n" << text;
    }
    ASSERT_FALSE(m.empty()) << server_->output();
    port_ = static_cast<uint16_t>(std::stoi(m[1]));
    const std::string target = m[0].str().substr(m[0].str().find('/', 7));
    EXPECT_THAT(server_->output(), ::testing::ContainsRegex("serve: the file limit of 48 leaves room for [0-9]+ pages"));

    // Three hundred connections that send nothing: each past the bound makes
    // the one waiting longest give way, and no accept fails for want of a file.
    for (int i = 0; i < 300; ++i) {
        const int s = connectTo(port_);
        ASSERT_GE(s, 0);
        sockets_.push_back(s);
    }
    EXPECT_THAT(get(port_, target), ::testing::StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(server_->output(), ::testing::Not(::testing::HasSubstr("could not accept a connection")));
    server_->signal(SIGTERM);
    EXPECT_EQ(server_->wait(30s), 0) << server_->output();
}

TEST_P(ServeLimits, WithEveryPageOpenANewClientIsToldTheDeskIsFullAndServedOnceAPageHasGone) {
    const std::string address = start();
    ASSERT_FALSE(address.empty());
    const std::string token = address.substr(address.find("token=") + 6);
    for (int i = 0; i < 64; ++i) {
        auto [s, status] = openPage(port_, token);
        ASSERT_GE(s, 0);
        sockets_.push_back(s);
        ASSERT_EQ(status, "HTTP/1.1 101 Switching Protocols") << i;
    }
    // The 65th page's socket, and the page itself, are refused with a time to try again.
    auto [s, status] = openPage(port_, token);
    if (s >= 0) ::close(s);
    EXPECT_EQ(status, "HTTP/1.1 503 Service Unavailable");
    const std::string page = get(port_, address.substr(address.find('/', 7)));
    EXPECT_THAT(page, ::testing::StartsWith("HTTP/1.1 503"));
    EXPECT_THAT(page, ::testing::HasSubstr("Retry-After: 30\r\n"));
    EXPECT_THAT(page, ::testing::HasSubstr("Content-Type: text/html; charset=utf-8"));
    EXPECT_THAT(page, ::testing::HasSubstr("Sono aperte 64 pagine, quante il server ne serve insieme."));
    // A page goes: the next one is served once the server has seen it go.
    ::close(sockets_.back());
    sockets_.pop_back();
    std::string next;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         next != "HTTP/1.1 101 Switching Protocols" && std::chrono::steady_clock::now() < deadline;) {
        auto [again, line] = openPage(port_, token);
        if (again >= 0) sockets_.push_back(again);
        next = line;
    }
    EXPECT_EQ(next, "HTTP/1.1 101 Switching Protocols");
    // The network thread hands its trace line to the forms' thread, which
    // writes it when it comes to it: after the refusal went out, maybe.
    EXPECT_TRUE(test::eventually([&] {
        return server_->output().find("refused a page: 64 pages are open, as many as are served at once") !=
               std::string::npos;
    })) << server_->output();
    for (int fd : sockets_) ::close(fd);
    sockets_.clear();
    server_->signal(SIGTERM);
    EXPECT_EQ(server_->wait(30s), 0) << server_->output();
}

TEST_P(ServeLimits, AFloodOfRefusalsLeavesTheTraceItsLinesAMinuteEachCutAndValid) {
    namespace beast = boost::beast;
    namespace net = boost::asio;
    const auto began = std::chrono::steady_clock::now();
    const std::string address = start();
    ASSERT_FALSE(address.empty());
    const std::string token = address.substr(address.find("token=") + 6);
    // First, an origin whose bytes are not UTF-8 (with the token), and a method of 7,000 letters (without).
    EXPECT_THAT(sendRaw(port_, "GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://\xff\xfe\r\n"
                            "Connection: close\r\n\r\n"),
                ::testing::StartsWith("HTTP/1.1 403"));
    EXPECT_THAT(sendRaw(port_, std::string(7000, 'X') + " / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"),
                ::testing::StartsWith("HTTP/1.1 403"));
    // An origin of bytes each of which becomes a replacement character, past the line's bound once replaced.
    EXPECT_THAT(sendRaw(port_, "GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " +
                                   std::string(120, '\xff') + "\r\nConnection: close\r\n\r\n"),
                ::testing::StartsWith("HTTP/1.1 403"));
    // Then pages with the token: sub-items of 60,000 letters, messages that
    // are not JSON, binary messages, and pages gone without a closing handshake.
    net::io_context ioc;
    for (int page = 0; page < 5; ++page) {
        beast::websocket::stream<net::ip::tcp::socket> ws(ioc);
        ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port_});
        timeval t{30, 0};
        ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        ws.handshake("127.0.0.1:" + std::to_string(port_), "/ws?token=" + token);
        for (int i = 0; i < 20; ++i) {
            for (const std::string& m : {R"({"open":")" + std::string(60000, 'Z') + "\"}", std::string("not json")}) {
                ws.text(true);
                ws.write(net::buffer(m));
                beast::flat_buffer b;
                ws.read(b);
                EXPECT_THAT(beast::buffers_to_string(b.data()), ::testing::HasSubstr(R"("ok":false)"));
            }
            ws.binary(true);
            ws.write(net::buffer(std::string("\x01")));
            beast::flat_buffer b;
            ws.read(b);
        }
        beast::error_code ec;
        ws.next_layer().close(ec);
    }
    server_->signal(SIGTERM);
    ASSERT_EQ(server_->wait(30s), 0) << server_->output();

    // At most the limit in each minute the server ran, and the count of the rest.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - began);
    const int64_t windows = minutes.count() + 1;
    const std::vector<std::string> lines = traces("orvhost serve: %");
    EXPECT_LE(static_cast<int64_t>(lines.size()), 61 * windows);
    EXPECT_GE(lines.size(), 60u);
    EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex("orvhost serve: [0-9]+ more lines were not written to the trace "
                                                      "\\(at most 60 a minute\\)")));
    // The row as stored, its start included, keeps to the bound.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 300u) << line.substr(0, 200);
    EXPECT_THAT(lines[2], ::testing::EndsWith(" bytes)"));
    EXPECT_EQ(lines.front(),
              "orvhost serve: refused GET /: requests from another origin (http://\xEF\xBF\xBD\xEF\xBF\xBD) are not served");
    EXPECT_EQ(lines[1], "orvhost serve: refused " + std::string(100, 'X') + "… (7000 bytes) /: the session token is missing");
}

// While another connection holds the trace's table locked, refusals keep
// coming and a page's menu is answered at once: the trace's lines wait on
// their own thread, never on the forms'. Once the lock goes they are written.
TEST_P(ServeLimits, ALockedTraceStallsNoPage) {
    const std::string address = start();
    ASSERT_FALSE(address.empty());
    const std::string token = address.substr(address.find("token=") + 6);
    raw().begin();
    if (engine() == Engine::SQLite)
        raw().execute("UPDATE SY_TRACE SET des_trace = des_trace WHERE 1 = 0", {});  // the write lock
    else
        raw().execute("LOCK TABLE SY_TRACE IN EXCLUSIVE MODE", {});
    for (int i = 0; i < 20; ++i)
        EXPECT_THAT(get(port_, "/?token=wrong"), ::testing::StartsWith("HTTP/1.1 403")) << i;
    // The menu's guard of a minute is against a hang only: the lines' waits for the lock (5 s each
    // on SQLite, for good on PostgreSQL) would add up past it on the forms' thread.
    EXPECT_THAT(firstMenu(token), ::testing::StartsWith(R"({"menu":)"));
    raw().rollback();
    server_->signal(SIGTERM);
    ASSERT_EQ(server_->wait(60s), 0) << server_->output();
    EXPECT_THAT(traces("orvhost serve: %"), ::testing::Contains("orvhost serve: refused GET /: the session token is wrong"));
}

// A page whose reading paused (the forms wait in its first menu, held by a
// lock on the menu's table) that goes on sending and then closes is seen to
// go at once, its unread messages left in the socket; once the forms are free
// they do nothing more for it, and a fresh page is answered.
TEST_P(ServeLimits, APausedPageThatSendsOnAndClosesIsSeenToGoAtOnce) {
    if (engine() == Engine::SQLite)
        GTEST_SKIP() << "no lock holds a SQLite reader in WAL mode, so the forms cannot be held in a menu";
    namespace beast = boost::beast;
    namespace net = boost::asio;
    const std::string address = start();
    ASSERT_FALSE(address.empty());
    const std::string token = address.substr(address.find("token=") + 6);
    raw().begin();
    raw().execute("LOCK TABLE SY_SUBVOCE IN ACCESS EXCLUSIVE MODE", {});
    net::io_context ioc;
    {
        beast::websocket::stream<net::ip::tcp::socket> ws(ioc);
        ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port_});
        ws.handshake("127.0.0.1:" + std::to_string(port_), "/ws?token=" + token);
        // The first menu holds the forms; its reading pauses at the bound of
        // messages waiting for them, and what follows stays in the socket.
        for (int i = 0; i < 32; ++i) ws.write(net::buffer(std::string(R"({"menu":true})")));
        for (int i = 0; i < 64; ++i) ws.write(net::buffer(R"({"menu":")" + std::string(1024, 'x') + "\"}"));
        beast::error_code ec;
        ws.next_layer().close(ec);
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;  // a guard against a hang only
    while (server_->output().find("the connection of page 1 ended") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_THAT(server_->output(), ::testing::HasSubstr("orvhost serve: the connection of page 1 ended"));
    raw().rollback();
    EXPECT_THAT(firstMenu(token), ::testing::StartsWith(R"({"menu":)"));
    server_->signal(SIGTERM);
    EXPECT_EQ(server_->wait(30s), 0) << server_->output();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServeLimits, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
