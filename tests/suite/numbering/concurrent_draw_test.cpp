// Two processes drawing numbers from one counter at the same time, on both
// engines: every number is handed out once, and together they are 1..2N.
// Each child draws its first half without a transaction, its second half each
// inside a transaction of its own (holding the counter until it commits).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "suite/numbering/progressive_number.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "tests/suite/numbering/numbering_fixture.h"
#include "tests/support/eventually.h"

namespace orv::test {
namespace {

constexpr int kDraws = 200;
constexpr const char* kCounter = "CONCORRENZA";

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
}

// The child's whole life: wait for the start, draw, write one number a line, exit.
[[noreturn]] void drawAndExit(int go, int out, const std::string& setting) {
    int rc = 0;
    std::string text;
    try {
        ::setenv("ORV_DATABASE", setting.c_str(), 1);
        char c;
        (void)!::read(go, &c, 1);  // returns when the parent closes its end
        auto numbers = CreateObjectAs<numbering::IclsBtCO_PROGNUM>("ORVBGProgr.clsBtCO_PROGNUM");
        auto service = CreateObjectAs<IclsDB>("ORVDB.clsDB");
        Variant tx(CreateObject("ORVTransazione.clsTransazione"));
        Variant errs;
        service->ApriCn(tx, "");
        for (int i = 0; i < kDraws; ++i) {
            bool own = i >= kDraws / 2;
            if (own) service->IniziaTransazione(tx);
            int32_t n = numbers->ProssimoNumero(kCounter, 0, tx, errs, Variant(int32_t{0}));
            if (own) service->TerminaTransazione(tx, true);
            text += std::to_string(n) + "\n";
        }
        if (errs.isArray()) {  // the service reported a failure in the list
            text += "error " + vb::CStr(errs.asArray().at(1, 0)) + "\n";
            rc = 2;
        }
    } catch (const std::exception& e) {
        text += std::string("error ") + e.what() + "\n";
        rc = 3;
    }
    writeAll(out, text);
    ::_exit(rc);
}

using ConcurrentDraws = Numbering;

TEST_P(ConcurrentDraws, TwoProcessesOnOneCounterNeverGetTheSameNumber) {
    std::string setting = this->setting();
    std::filesystem::path file;
    if (engine() == Engine::SQLite) {
        // The children use a file this process no longer holds open: an SQLite
        // connection must not be carried across fork.
        file = std::filesystem::temp_directory_path() / ("orv-draws-" + std::to_string(::getpid()) + ".db");
        setting = "sqlite:" + file.string();
        auto c = db::connect(setting, db::Open::Create);
        c->execute(schema::createStatement(schema::table("CO_PROGNUM"), schema::Engine::SQLite), {});
    }

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    std::vector<int> outputs;
    for (int k = 0; k < 2; ++k) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            ::close(out[0]);
            drawAndExit(go[0], out[1], setting);
        }
        ::close(out[1]);
        children.push_back(pid);
        outputs.push_back(out[0]);
    }
    ::close(go[0]);
    ::close(go[1]);  // both start now

    // The children's output fits in a pipe's buffer: wait for them (a hang is
    // ended by the guard), then read it.
    auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    std::vector<int> status(children.size(), -1);
    for (size_t i = 0; i < children.size(); ++i) {
        int st = 0;
        while (::waitpid(children[i], &st, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(children[i], SIGKILL);
                ::waitpid(children[i], &st, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        status[i] = st;
    }
    std::vector<std::string> texts;
    for (int fd : outputs) {
        texts.push_back(readAll(fd));
        ::close(fd);
    }

    std::multiset<int32_t> all;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        auto failure = texts[i].rfind("error");
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0)
            << (failure == std::string::npos ? std::string("killed or crashed") : texts[i].substr(failure));
        std::istringstream lines(texts[i]);
        std::string line;
        int count = 0;
        while (std::getline(lines, line))
            if (!line.starts_with("error")) {
                all.insert(std::stoi(line));
                ++count;
            }
        EXPECT_EQ(count, kDraws);
    }
    std::set<int32_t> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size()) << "a number was handed out twice";
    ASSERT_EQ(distinct.size(), static_cast<size_t>(2 * kDraws));
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 2 * kDraws);

    if (engine() == Engine::SQLite) {
        {
            auto c = db::connect(setting);
            auto rows = c->query("SELECT num_ultimo FROM CO_PROGNUM WHERE cod_prognum = ?",
                                 std::vector<Variant>{Variant(kCounter)});
            ASSERT_TRUE(rows->next());
            EXPECT_EQ(vb::CLng(rows->value(0)), 2 * kDraws);
        }
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
    } else {
        EXPECT_EQ(vb::CLng(lastNumber("CO_PROGNUM", kCounter)), 2 * kDraws);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentDraws, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
