// The message texts the catalogue seeds into SY_MESSAGGI, on both engines: a
// database brought up to the catalogue holds every seed row, and the message
// service reads the texts back exactly, typed and late-bound by ProgID, ahead
// of any default the caller passes. A number shown with the caller's own text
// has no row, so that text stands; every other number the forms and the jobs
// raise has one.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "suite/messages/message_service.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "tests/support/db_fixture.h"
#include "tests/support/paths.h"

namespace orv::test {
namespace {

// The seed row's value of `column` ("" when the row lacks it).
std::string valueOf(const schema::SeedRow& row, std::string_view column) {
    for (const auto& [col, value] : row.values)
        if (col == column) return value;
    return {};
}

class MessageSeed : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        // The catalogue's upgrade plan on the empty database, as the company database is made.
        auto e = engine() == Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;
        auto plan = schema::upgradePlan(schema::DbState{}, e);
        auto values = [](const schema::Statement& s) {
            std::vector<Variant> v;
            for (const auto& p : s.params) v.push_back(p ? Variant(*p) : Variant(Null{}));
            return v;
        };
        for (const auto& s : plan.schema) raw().execute(s.sql, values(s));
        for (const auto& s : plan.seeds) raw().execute(s.sql, values(s));
        msg_ = Variant(CreateObject("ORVMsgAppMTS.clsMsgAppMTS"));
    }
    // Late-bound, as the table objects call it: number by reference, four texts.
    std::string text(int32_t number, const char* first) {
        Variant n(number);
        std::vector<Variant> args{Variant::byRef(n), Variant(first), Variant(""), Variant(""), Variant("")};
        return call(msg_, "TestoMessaggio", args).asString();
    }
    Variant msg_;
};

TEST_P(MessageSeed, SeededTextsComeBackExactlyAheadOfTheCallersDefault) {
    struct Case {
        uint32_t number;       // as the components write it
        const char* fallback;  // the caller's first default text
        const char* expected;
    } cases[] = {
        {0x8004140D, "", "Codice subvoce inesistente!"},  // menu launcher
        {0x80041DB4, "", "Utente non abilitato alla lettura"},  // rights
        {0x800420CD, "altro", "Nessun dato da elaborare"},  // batch job
        {0x8004256C, "Attenzione! Esiste un prospect collegato.", "Attenzione! Esiste un prospect collegato."},
        // A form's field check shows this number with its own text: no row, the text stands.
        {0x80042296, "Anno inferiore al 2003: valore non ammesso", "Anno inferiore al 2003: valore non ammesso"},
    };
    auto typed = CreateObjectAs<IclsMsgAppMTS>("ORVMsgAppMTS.clsMsgAppMTS");
    for (const Case& c : cases) {
        const auto number = static_cast<int32_t>(c.number);
        SCOPED_TRACE(number);
        EXPECT_EQ(text(number, c.fallback), c.expected);
        int32_t n = number;
        EXPECT_EQ(typed->TestoMessaggio(n, "", "", c.fallback, "").asString(), c.expected);
    }
}

TEST_P(MessageSeed, EverySeedRowIsASigned32BitNumberWithItsTextInTheDatabase) {
    const auto& seeds = schema::table("SY_MESSAGGI").seeds;
    ASSERT_FALSE(seeds.empty());
    for (const auto& row : seeds) {
        const std::string num = valueOf(row, "num_messaggio"), des = valueOf(row, "des_messaggio");
        SCOPED_TRACE(num);
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(num.c_str(), &end, 10);
        ASSERT_TRUE(!num.empty() && *end == '\0' && errno == 0 && parsed >= INT32_MIN && parsed <= INT32_MAX);
        EXPECT_FALSE(des.empty());
        const auto number = static_cast<int32_t>(parsed);
        EXPECT_EQ(scalar("SELECT des_messaggio FROM SY_MESSAGGI WHERE num_messaggio = ?", {Variant(number)}).asString(),
                  des);
        EXPECT_EQ(text(number, "non usato"), des);
    }
}

// Every message number the components can raise or show (each 0x8004....
// literal of the product's sources) reads back an Italian text of its own,
// so that no window says "Messaggio 800424F0". Left out: the database's and
// the platform's numbers, which carry the engine's own description,
// 0x80042296, which every caller words itself (the case above), and
// 0x80042319, which the deferred-VAT links carry as a text beside their own.
TEST_P(MessageSeed, EveryNumberTheComponentsRaiseHasItsText) {
    namespace fs = std::filesystem;
    const fs::path root = test::sourceDir();
    const std::regex literal("0x8004[0-9A-Fa-f]{4}");
    std::set<uint32_t> numbers;
    for (const char* dir : {"platform", "suite", "framework", "masterdata", "batch", "forms", "registration", "host"})
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) continue;
            std::ifstream in(entry.path());
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (auto m = std::sregex_iterator(source.begin(), source.end(), literal); m != std::sregex_iterator(); ++m)
                numbers.insert(static_cast<uint32_t>(std::stoul(m->str(), nullptr, 16)));
        }
    ASSERT_GT(numbers.size(), 30u);
    for (const uint32_t n : numbers) {
        if (n < 0x80040200 || (n >= 0x80040E00 && n <= 0x80040EFF) || n == 0x80042296 || n == 0x80042319) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", n);
        SCOPED_TRACE(hex);
        const std::string t = text(static_cast<int32_t>(n), "");
        EXPECT_FALSE(t.empty()) << "no text in the message catalogue";
        EXPECT_EQ(t.find("Messaggio"), std::string::npos) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, MessageSeed, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
