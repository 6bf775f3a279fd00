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
#include "tests/support/race.h"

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

    const std::vector<RaceChild> children = race(2, [&](int go, int out) { drawAndExit(go, out, setting); });

    std::multiset<int32_t> all;
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        const std::string& text = children[i].output;
        auto failure = text.rfind("error");
        EXPECT_TRUE(children[i].exitedOk())
            << (failure == std::string::npos ? std::string("killed or crashed") : text.substr(failure));
        std::istringstream lines(text);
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
