// ORVBGProgr.clsCrProgrDicInt on both engines: one yearly counter per kind of
// party and year, a number already given kept (and never drawn again), bad
// keys reported in the caller's error list.
#include <gtest/gtest.h>

#include "platform/com/vb.h"
#include "suite/numbering/declaration_number.h"
#include "tests/suite/numbering/numbering_fixture.h"

namespace orv::test {
namespace {

using DeclarationNumbers = Numbering;

TEST_P(DeclarationNumbers, EachKindAndYearCountsAlone) {
    struct Case {
        const char* kind;
        Variant year;
        int32_t current;
        int32_t expected;
    } cases[] = {
        {"C", Variant(int32_t{2024}), 0, 1},
        {"C", Variant(int32_t{2024}), 0, 2},
        {"F", Variant(int32_t{2024}), 0, 1},
        {"C", Variant(int16_t{2025}), 0, 1},
        {"C", Variant("2024"), 0, 3},         // the year as text is the same year
        {"F", Variant(int32_t{2024}), 7, 7},  // a number already given is kept
        {"F", Variant(int32_t{2024}), 0, 8},  // and the counter has moved past it
        {"C", Variant(int32_t{2025}), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + vb::CStr(c.year) + " -> " + std::to_string(c.expected));
        EXPECT_EQ(dicNext(Variant(c.kind), c.year, c.current), c.expected);
    }
    EXPECT_EQ(errorCount(), 0);
    EXPECT_EQ(vb::CLng(lastNumber("CO_PROGNUM", "CO_DICH_INT|C|2024")), 3);
    EXPECT_EQ(vb::CLng(lastNumber("CO_PROGNUM", "CO_DICH_INT|F|2024")), 8);
    // The row numbers of the declarations table are another counter.
    EXPECT_EQ(coNext("CO_DICH_INT"), 1);
}

TEST_P(DeclarationNumbers, TypedCallInsideATransactionThatRollsBack) {
    auto typed = CreateObjectAs<numbering::IclsCrProgrDicInt>("ORVBGProgr.clsCrProgrDicInt");
    SafeArray key(0, 1);
    key.at(0) = Variant("C");
    key.at(1) = Variant(int32_t{2024});
    Variant k(key);
    dbCall("ApriCn", {Variant("")});
    dbCall("IniziaTransazione");
    EXPECT_EQ(typed->NumeroDichiarazione(k, 0, tx_, errs_, Variant(int32_t{0})), 1);
    dbCall("TerminaTransazione", {Variant(false)});
    EXPECT_EQ(typed->NumeroDichiarazione(k, 0, tx_, errs_, Variant(int32_t{0})), 1);
    EXPECT_EQ(errorCount(), 0);
}

TEST_P(DeclarationNumbers, BadKeysAreReportedAndTheNumberGivenComesBack) {
    struct Case {
        const char* what;
        Variant kind, year;
        int32_t current;
        int32_t number;
    } cases[] = {
        {"no kind", Variant(Null{}), Variant(int32_t{2024}), 0, 5},
        {"blank kind", Variant("  "), Variant(int32_t{2024}), 4, 5},
        {"no year", Variant("C"), Variant(Null{}), 0, 5},
        {"year 0", Variant("C"), Variant(int32_t{0}), 0, 5},
        {"year not a number", Variant("C"), Variant("anno"), 3, 5},
        {"negative current number", Variant("C"), Variant(int32_t{2024}), -1, 5},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dicNext(c.kind, c.year, c.current), c.current);
        ASSERT_EQ(errorCount(), ++expected);
        EXPECT_EQ(errorAttribute(expected - 1, kNumber).asLong(), c.number);
        EXPECT_EQ(errorAttribute(expected - 1, kSource).asString(), "ORVBGProgr.clsCrProgrDicInt.NumeroDichiarazione");
    }
    std::vector<Variant> a{Variant("C"), Variant(int32_t{0}), Variant::byRef(tx_), Variant::byRef(errs_)};
    EXPECT_EQ(call(dic_, "NumeroDichiarazione", a).asLong(), 0);  // a key that is not an array
    EXPECT_EQ(errorAttribute(errorCount() - 1, kNumber).asLong(), 13);
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CO_PROGNUM")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DeclarationNumbers, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
