// The counter services ORVBGProgr.clsBtCA_PROGNUM and clsBtCO_PROGNUM on both
// engines, created by ProgID: numbers rise from 1, come zero-padded as the
// subject codes need them, keep a number already given, follow the caller's
// transaction, and report failures in the caller's error list.
#include <gtest/gtest.h>

#include "platform/com/vb.h"
#include "suite/numbering/progressive_number.h"
#include "tests/suite/numbering/numbering_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

using numbering::IclsBtCA_PROGNUM;
using numbering::IclsBtCO_PROGNUM;

TEST_P(Numbering, SubjectCodesRiseFromOneZeroPaddedToTheSizeAsked) {
    struct Case {
        const char* counter;
        const char* value;
        Variant size;
        const char* expected;
    } cases[] = {
        {"CA_ANAGRAFICHE", "0", Variant(Null{}), "000001"},  // a missing counter starts at 1
        {"CA_ANAGRAFICHE", "0", Variant(Null{}), "000002"},
        {"CA_ANAGRAFICHE", "", Variant(Null{}), "000003"},   // an empty value asks for a number too
        {"CA_ANAGRAFICHE", "0000", Variant(int32_t{20}), "000004"},  // wider columns still get six characters
        {"CA_ANAGRAFICHE", "0", Variant(int32_t{4}), "0005"},
        {"CA_ANAGRAFICHEAB", "0", Variant(int32_t{20}), "000001"},  // each counter name counts alone
        {"CA_ANAGRAFICHE", "0", Variant(int16_t{1}), "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.counter) + " " + c.value + " " + c.expected);
        EXPECT_EQ(caNext(c.counter, c.value, c.size), c.expected);
    }
    EXPECT_EQ(errorCount(), 0);
    EXPECT_EQ(vb::CLng(lastNumber("CA_PROGNUM", "CA_ANAGRAFICHE")), 6);
    EXPECT_EQ(vb::CLng(lastNumber("CA_PROGNUM", "CA_ANAGRAFICHEAB")), 1);
}

TEST_P(Numbering, NumberBeyondTheWidthKeepsAllItsDigits) {
    raw().execute("INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES ('CA_ANAGRAFICHEABC', 'cod_anagra', 999)", {});
    // The subjects object reads 001000 as beyond the three digits its prefix leaves.
    EXPECT_EQ(caNext("CA_ANAGRAFICHEABC", "0", Variant(int32_t{20})), "001000");
    raw().execute("UPDATE CA_PROGNUM SET num_ultimo = 999999", {});
    EXPECT_EQ(caNext("CA_ANAGRAFICHEABC", "0"), "1000000");
    EXPECT_EQ(errorCount(), 0);
}

TEST_P(Numbering, CountersAreKeptPerField) {
    std::vector<Variant> a{Variant("CA_ANAGRAFICHE"), Variant("cod_altro"), Variant("0"), Variant::byRef(tx_),
                           Variant::byRef(errs_), Variant(Null{}), Variant(int32_t{0})};
    EXPECT_EQ(caNext("CA_ANAGRAFICHE", "0"), "000001");
    EXPECT_EQ(call(ca_, "ProssimoNumero", a).asString(), "000001");
    EXPECT_EQ(caNext("CA_ANAGRAFICHE", "0"), "000002");
}

TEST_P(Numbering, AGivenCodeComesBackAndAGivenNumberIsNeverDrawnAgain) {
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "AB0042"), "AB0042");  // a composed code: no number drawn
    EXPECT_TRUE(lastNumber("CA_PROGNUM", "CA_ANAGRAFICHEAB").isNull());
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "ABX12"), "ABX12");
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "123", Variant(int32_t{20})), "123");  // kept, and the counter moves up to it
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "0"), "000124");
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "0007", Variant(int32_t{20})), "0007");  // below the counter: it stays
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "0"), "000125");
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "12.5"), "12.5");  // not a whole number: a code as given
    // Without a size the value is a whole code, perhaps with a numeric prefix: the counter stays.
    EXPECT_EQ(caNext("CA_ANAGRAFICHE12", "120001"), "120001");
    EXPECT_TRUE(lastNumber("CA_PROGNUM", "CA_ANAGRAFICHE12").isNull());
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "000200"), "000200");
    EXPECT_EQ(caNext("CA_ANAGRAFICHEAB", "0"), "000126");

    EXPECT_EQ(coNext("CO_DICH_INT", 7), 7);
    EXPECT_EQ(coNext("CO_DICH_INT"), 8);
    EXPECT_EQ(coNext("CO_DICH_INT", 3), 3);
    EXPECT_EQ(coNext("CO_DICH_INT"), 9);
    EXPECT_EQ(errorCount(), 0);
}

TEST_P(Numbering, RowNumbersRiseFromOneThroughBothInterfaces) {
    EXPECT_EQ(coNext("CO_DICH_INT"), 1);
    EXPECT_EQ(coNext("CO_DICH_INT"), 2);
    EXPECT_EQ(coNext("ALTRO"), 1);

    auto typed = CreateObjectAs<IclsBtCO_PROGNUM>("ORVBGProgr.clsBtCO_PROGNUM");
    EXPECT_EQ(typed->ProssimoNumero("CO_DICH_INT", 0, tx_, errs_, Variant(int32_t{0})), 3);
    auto typedCa = CreateObjectAs<IclsBtCA_PROGNUM>("ORVBGProgr.clsBtCA_PROGNUM");
    EXPECT_EQ(typedCa->ProssimoNumero("CA_ANAGRAFICHE", "cod_anagra", "0", tx_, errs_, Variant(int32_t{6}), Variant()),
              "000001");
    EXPECT_EQ(errorCount(), 0);
    EXPECT_EQ(vb::CLng(lastNumber("CO_PROGNUM", "CO_DICH_INT")), 3);
}

TEST_P(Numbering, TheAnswerAlsoReachesAnEighthArgument) {
    Variant answer;
    std::vector<Variant> a{Variant("CA_ANAGRAFICHE"), Variant("cod_anagra"), Variant(int32_t{0}),
                           Variant::byRef(tx_),       Variant::byRef(errs_), Variant(Null{}),
                           Variant(int32_t{0}),       Variant::byRef(answer)};
    EXPECT_EQ(call(ca_, "ProssimoNumero", a).asString(), "000001");  // the value passed as a number, as VB converts it
    EXPECT_EQ(answer.asString(), "000001");
}

TEST_P(Numbering, DrawsFollowTheCallersTransaction) {
    dbCall("ApriCn", {Variant("")});
    dbCall("IniziaTransazione");
    EXPECT_EQ(coNext("CO_DICH_INT"), 1);
    EXPECT_EQ(caNext("CA_ANAGRAFICHE", "0"), "000001");
    dbCall("TerminaTransazione", {Variant(false)});  // rolled back: the numbers are given back
    EXPECT_TRUE(lastNumber("CO_PROGNUM", "CO_DICH_INT").isNull());

    dbCall("IniziaTransazione");
    EXPECT_EQ(coNext("CO_DICH_INT"), 1);
    EXPECT_EQ(caNext("CA_ANAGRAFICHE", "0"), "000001");
    dbCall("TerminaTransazione", {Variant(true)});
    EXPECT_EQ(coNext("CO_DICH_INT"), 2);  // outside a transaction: committed at once
    Variant mode(int32_t{1});
    dbCall("ChiudiCn", {Variant::byRef(mode)});
    EXPECT_EQ(vb::CLng(lastNumber("CO_PROGNUM", "CO_DICH_INT")), 2);
    EXPECT_EQ(vb::CLng(lastNumber("CA_PROGNUM", "CA_ANAGRAFICHE")), 1);
    EXPECT_EQ(errorCount(), 0);
}

TEST_P(Numbering, FailuresAreAppendedToTheCallersListAndNothingIsDrawn) {
    SafeArray earlier({{0, 6}, {0, 1}});  // the caller's list already holds an entry
    earlier.at(kNumber, 0) = Variant(int32_t{1});
    earlier.at(kText, 0) = Variant("già presente");
    errs_ = Variant(std::move(earlier));
    struct Case {
        const char* what;
        std::function<Variant()> act;
        Variant answer;
        int32_t number;
    };
    Variant nothing = Variant::nothing();
    std::vector<Case> cases = {
        {"an empty counter name", [&] { return Variant(caNext("", "0")); }, Variant("0"), 5},
        {"a negative row number", [&] { return Variant(coNext("CO_DICH_INT", -4)); }, Variant(int32_t{-4}), 5},
        {"a size of 0", [&] { return Variant(caNext("CA_ANAGRAFICHE", "0", Variant(int32_t{0}))); }, Variant("0"), 5},
        {"a counter name longer than its column",  // refused by the engine (its number varies with the engine)
         [&] { return Variant(coNext(std::string(41, 'X'))); }, Variant(int32_t{0}), 0},
        {"no transaction object",
         [&] {
             std::swap(tx_, nothing);
             int32_t n = coNext("CO_DICH_INT");
             std::swap(tx_, nothing);
             return Variant(n);
         },
         Variant(int32_t{0}), 91},
    };
    int32_t expected = 1;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.act().identical(c.answer));
        ASSERT_EQ(errorCount(), ++expected);
        if (c.number) EXPECT_EQ(errorAttribute(expected - 1, kNumber).asLong(), c.number);
        else EXPECT_NE(errorAttribute(expected - 1, kNumber).asLong(), 0);
        EXPECT_FALSE(errorAttribute(expected - 1, kText).asString().empty());
        std::string source = errorAttribute(expected - 1, kSource).asString();
        EXPECT_TRUE(source.starts_with("ORVBGProgr.clsBt") && source.ends_with(".ProssimoNumero")) << source;
    }
    EXPECT_EQ(errorAttribute(0, kText).asString(), "già presente");
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CO_PROGNUM")) + vb::CLng(scalar("SELECT COUNT(*) FROM CA_PROGNUM")), 0);

    Variant notAList("testo");  // a list argument that is not a list cannot take the entry
    std::vector<Variant> a{Variant(""), Variant(int32_t{0}), Variant::byRef(tx_), Variant::byRef(notAList)};
    EXPECT_EQ(errorOf([&] { call(co_, "ProssimoNumero", a); }), 13);
}

INSTANTIATE_TEST_SUITE_P(Engines, Numbering, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
