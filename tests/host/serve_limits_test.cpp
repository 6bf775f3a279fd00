// orvhost serve in a child process whose file limit is lowered, once it
// listens, to a few files above those it holds: a burst of connections that
// send nothing uses up its files, so accepting fails for want of one; the
// server makes room by closing the connection that waited longest and goes on
// accepting, so a good request is answered, and SIGTERM still ends it cleanly.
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

#include "tests/host/host_run.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A client socket connected to 127.0.0.1:`port` (its reads bounded), or -1.
int connectTo(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    timeval t{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The reply to one GET of `target`, as far as it came before the server closed or went quiet.
std::string get(uint16_t port, const std::string& target) {
    const int s = connectTo(port);
    if (s < 0) return {};
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::string reply;
    if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(s);
    return reply;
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
    server_->signal(SIGTERM);
    EXPECT_EQ(server_->wait(10s), 0) << server_->output();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServeLimits, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
