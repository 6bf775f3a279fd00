// orvhost serve under abuse, against its targets: for ten minutes (a few
// seconds in a smoke run; ORV_BENCH_SERVE_SECONDS sets another time) pages
// that each send 16 open/close pairs of the VAT codes' form and close within
// 0.1 s, requests with a wrong token, slow clients that send their request a
// byte at a time, and malformed requests, all at once, at the rates of the
// abuse the server once met (about 16,000 pages and 340,000 wrong-token
// requests in ten minutes), against one server on a company database of its
// own (SQLite; the display server's work is the same on either engine). Then
// the server's resident memory (VmRSS from /proc) and the time a fresh page's
// menu takes, from its connection to the answer, 503s waited out included.
// Targets: RSS below 100 MB, the menu within a second.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <utility>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/smoke.h"
#include "suite/db/engine.h"
#include "tests/support/loopback.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kRssTargetMb = 100, kAnswerTargetSeconds = 1;
// Per second, as in the abuse of ten minutes: 16,000 pages and 340,000 wrong-token requests.
constexpr double kPagesPerSecond = 16000.0 / 600, kRefusalsPerSecond = 340000.0 / 600;
constexpr int kSlowClients = 8;
constexpr const char* kForm = "CAGSIVA";

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int spawnHost(const fs::path& host, std::vector<std::string> words, const fs::path& out, pid_t* started = nullptr) {
    words.insert(words.begin(), host.string());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (out.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, host.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    if (started) {
        *started = pid;
        return 0;
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const fs::path& f) {
    std::ifstream in(f);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The resident memory of process `pid` (VmRSS, or VmHWM for its peak) in MB; -1 when gone.
double memoryMb(pid_t pid, const char* field = "VmRSS:") {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return -1;
}

// Connections with bounded reads and sends; a request's reply read until the server closes.
int connectTo(uint16_t port) { return orv::test::connectTo(port, true); }
std::string roundTrip(uint16_t port, const std::string& request) {
    return orv::test::sendRaw(port, request, 64, true);
}

struct Counts {
    std::atomic<long> pages{0}, pagesFull{0}, refusals{0}, slow{0}, malformed{0}, failures{0};
};

// Runs `step` `perSecond` times a second (as far as it keeps up) until `end`.
template <class Step>
void paced(double perSecond, Clock::time_point end, Step step) {
    const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
    for (auto next = Clock::now(); Clock::now() < end; next += gap) {
        step();
        if (const auto now = Clock::now(); next > now) std::this_thread::sleep_until(std::min(next, end));
        else if (now - next > 1s) next = now;  // behind: no burst to catch up
    }
}

// A page that sends 16 open/close pairs of the form and goes, without a closing handshake.
void churningPage(uint16_t port, const std::string& token, Counts& n) {
    net::io_context ioc;
    beast::websocket::stream<tcp::socket> ws(ioc);
    beast::error_code ec;
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return void(++n.failures);
    ws.handshake("127.0.0.1:" + std::to_string(port), "/ws?token=" + token, ec);
    if (ec) {
        ++(ec == beast::websocket::error::upgrade_declined ? n.pagesFull : n.failures);
        return;
    }
    for (int i = 0; i < 16 && !ec; ++i) {
        ws.write(net::buffer(std::string(R"({"open":")") + kForm + "\"}"), ec);
        if (!ec) ws.write(net::buffer(std::string(R"({"input":"close"})")), ec);
    }
    ws.next_layer().close(ec);
    ++n.pages;
}

// A client that sends its request a byte every 200 ms, until the server closes it.
void slowClient(uint16_t port, Clock::time_point end, Counts& n) {
    const std::string request = "GET /?token=slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(400, 'p');
    while (Clock::now() < end) {
        const int s = connectTo(port);
        if (s < 0) {
            std::this_thread::sleep_for(100ms);
            continue;
        }
        ++n.slow;
        for (size_t i = 0; i < request.size() && Clock::now() < end; ++i) {
            if (::send(s, &request[i], 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(200ms);
        }
        ::close(s);
    }
}

// Requests that cannot be read, or that no page may make.
void malformed(uint16_t port, const std::string& token, int i, Counts& n) {
    static const std::string kinds[] = {
        "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n",  // a TLS hello
        "GET / HTTP/9.9\r\n\r\n",
        "GET /?token=x HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n",
        std::string(7000, 'X') + " / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "POST /?token=x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999\r\n\r\nabc",
        "GET /ws?token=x HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n",
    };
    std::string request = kinds[static_cast<size_t>(i) % std::size(kinds)];
    if (i % 7 == 0)  // a right token with a wrong origin
        request = "GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n\r\n";
    roundTrip(port, request);
    ++n.malformed;
}

// The first answer to a page that opens the form ("" when none).
std::string openedForm(uint16_t port, const std::string& token) {
    net::io_context ioc;
    beast::websocket::stream<tcp::socket> ws(ioc);
    beast::error_code ec;
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port}, ec);
    timeval t{60, 0};
    if (!ec) ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    if (!ec) ws.handshake("127.0.0.1:" + std::to_string(port), "/ws?token=" + token, ec);
    if (!ec) ws.write(net::buffer(std::string(R"({"open":")") + kForm + "\"}"), ec);
    beast::flat_buffer b;
    if (!ec) ws.read(b, ec);
    ws.next_layer().close(ec);
    return beast::buffers_to_string(b.data());
}

// Seconds from a fresh page's connection to its menu's answer, 503s waited
// out included; -1 when none came within `limit`.
double freshMenu(uint16_t port, const std::string& token, std::chrono::seconds limit) {
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < limit) {
        net::io_context ioc;
        beast::websocket::stream<tcp::socket> ws(ioc);
        beast::error_code ec;
        ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port}, ec);
        const long left = std::max<long>(1, std::chrono::duration_cast<std::chrono::seconds>(limit - (Clock::now() - t0)).count());
        timeval t{left, 0};
        ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        if (!ec) ws.handshake("127.0.0.1:" + std::to_string(port), "/ws?token=" + token, ec);
        if (ec) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        ws.write(net::buffer(std::string(R"({"menu":true})")), ec);
        beast::flat_buffer b;
        if (!ec) ws.read(b, ec);
        const double s = since(t0);
        ws.next_layer().close(ec);
        if (beast::buffers_to_string(b.data()).rfind(R"({"menu":)", 0) == 0) return s;
    }
    return -1;
}

}  // namespace

int main() {
    const bool smoke = orv::bench::smokeRun();
    int seconds = smoke ? 3 : 600;
    if (const char* s = std::getenv("ORV_BENCH_SERVE_SECONDS"); s && *s) seconds = std::atoi(s);
    const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "orvhost";
    const fs::path dir = fs::temp_directory_path() / ("orv-bench-serve-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    ::setenv("ORV_REGISTRY", (dir / "registry").c_str(), 1);
    ::setenv("ORV_DATABASE", ("sqlite:" + (dir / "company.db").string()).c_str(), 1);
    ::setenv("ORV_UTENTE", "bench", 1);
    ::setenv("ORV_EXPORT_DIR", (dir / "export").c_str(), 1);
    ::setenv("ORV_REPORT_DIR", (dir / "reports").c_str(), 1);
    ::setenv("ORV_SERVE_PORT", "0", 1);
    for (const char* step : {"register", "init"})
        if (spawnHost(host, {step}, dir / step) != 0) {
            std::cerr << "serve: orvhost " << step << " failed:\n" << fileText(dir / (std::string(step) + ".err"));
            return 1;
        }
    {
        // The VAT codes' sub-item, with the bench user's rights on it.
        auto c = orv::db::connect(std::getenv("ORV_DATABASE"));
        using orv::Variant;
        if (!c->query("SELECT 1 FROM SY_SUBVOCE WHERE cod_subvoce = ?", std::vector<Variant>{Variant(kForm)})->next())
            c->execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) "
                       "VALUES (?, ?, 'Codici IVA', 'ORVURIva.clsUrIva', 'B')",
                       std::vector<Variant>{Variant(kForm), Variant(kForm)});
        c->execute("DELETE FROM SY_ABILITAZIONI WHERE cod_utente = 'bench' AND cod_funzione = ?", std::vector<Variant>{Variant(kForm)});
        c->execute("INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, "
                   "flg_inserimento, flg_cancellazione) VALUES ('bench', ?, '1', '1', '1', '1')",
                   std::vector<Variant>{Variant(kForm)});
    }

    pid_t pid = 0;
    if (spawnHost(host, {"serve"}, dir / "serve", &pid) != 0) {
        std::cerr << "serve: orvhost serve did not start\n";
        return 1;
    }
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stop{pid};
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))");
    std::smatch m;
    std::string printed;
    for (auto deadline = Clock::now() + 60s; !std::regex_search(printed, m, address) && Clock::now() < deadline;) {
        std::this_thread::sleep_for(50ms);
        printed = fileText(dir / "serve");
    }
    if (m.empty()) {
        std::cerr << "serve: orvhost serve printed no address:\n" << fileText(dir / "serve.err");
        return 1;
    }
    const uint16_t port = static_cast<uint16_t>(std::stoi(m[1]));
    const std::string token = m[2];
    const double first = freshMenu(port, token, 60s);
    // The pages of the abuse open a form that is there.
    if (const std::string opened = openedForm(port, token); opened.rfind(std::string(R"({"open":")") + kForm, 0) != 0) {
        std::cerr << "serve: the form " << kForm << " does not open: " << opened.substr(0, 300) << "\n";
        return 1;
    }
    const double startMb = memoryMb(pid);

    Counts n;
    const auto began = Clock::now(), end = began + std::chrono::seconds(seconds);
    std::vector<std::thread> abuse;
    for (int i = 0; i < 2; ++i)
        abuse.emplace_back([&] { paced(kPagesPerSecond / 2, end, [&] { churningPage(port, token, n); }); });
    for (int i = 0; i < 4; ++i)
        abuse.emplace_back([&] {
            paced(kRefusalsPerSecond / 4, end, [&] {
                const std::string r = roundTrip(port, "GET /?token=wrong HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                ++(r.rfind("HTTP/1.1 403", 0) == 0 ? n.refusals : n.failures);
            });
        });
    for (int i = 0; i < kSlowClients; ++i) abuse.emplace_back([&] { slowClient(port, end, n); });
    abuse.emplace_back([&] {
        int i = 0;
        paced(20, end, [&] { malformed(port, token, i++, n); });
    });
    for (auto& t : abuse) t.join();
    const double abused = since(began);
    const double afterMb = memoryMb(pid), peakMb = memoryMb(pid, "VmHWM:");
    const double answer = freshMenu(port, token, 300s);
    const double answeredMb = memoryMb(pid);

    std::cout << std::fixed << std::setprecision(1) << "orvhost serve under " << abused << " s of abuse"
              << (smoke ? " (smoke run: the figures mean nothing)" : "") << ":\n"
              << "  " << n.pages << " pages of 16 open/close pairs (" << n.pagesFull << " more told the desk was full), "
              << n.refusals << " wrong-token requests, " << n.slow << " slow clients, " << n.malformed
              << " malformed requests; " << n.failures << " connections that failed otherwise\n"
              << "  a fresh page's menu before the abuse: " << std::setprecision(3) << first << " s\n"
              << std::setprecision(1) << "  RSS at start " << startMb << " MB, after the abuse " << afterMb
              << " MB (peak " << peakMb << " MB), after the fresh page " << answeredMb << " MB\n"
              << std::setprecision(2) << "  RSS after the abuse / target (" << kRssTargetMb << " MB): "
              << afterMb / kRssTargetMb << "x (target: below 1)\n";
    if (answer < 0) {
        std::cout << "  a fresh page's menu: no answer within 300 s (target: within " << kAnswerTargetSeconds << " s)\n";
        std::cerr << "serve: the fresh page was not answered\n" << fileText(dir / "serve.err").substr(0, 4000);
        return 1;
    }
    std::cout << std::setprecision(3) << "  a fresh page's menu after the abuse: " << answer << " s / target ("
              << kAnswerTargetSeconds << " s): " << answer / kAnswerTargetSeconds << "x (target: below 1)\n";
    if (::waitpid(pid, nullptr, WNOHANG) != 0) {
        std::cerr << "serve: orvhost serve ended during the abuse\n";
        return 1;
    }
    return 0;
}
