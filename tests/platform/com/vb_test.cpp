// VB run-time semantics: conversions, OLE dates, comparison, strings, Format.
#include "platform/com/vb.h"

#include "platform/com/dispatch.h"

#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <cmath>
#include <functional>
#include <optional>

namespace orv {
namespace {

using namespace orv::vb;

using test::errorOf;

// Adds the time as a fraction of a day, so 29/02/2024 at noon is 45351 + 0.5. This holds for days
// from serial 0 onwards; before that the time counts away from zero, and 29/12/1899 06:00 is
// -1.25, not -1 + 0.25.
Date at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return Date{DateSerial(y, m, d).serial + TimeSerial(h, n, s).serial};
}

// An object whose default member (DISPID 0) is a value, as a recordset field's.
class Holder : public DispatchObject<Holder, IDispatch> {
public:
    explicit Holder(Variant v) : value_(std::move(v)) {}
    // The description is built on the first call and shared by all holders. Registering Value
    // under kDispIdValue is what makes it the default member, which the conversions then read.
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<Holder>("Holder", "Test.Holder", guid("{1D2C3B4A-5F6E-4A8B-9C0D-E1F2A3B4C5D6}"),
                            guid("{2D2C3B4A-5F6E-4A8B-9C0D-E1F2A3B4C5D6}"))
                .get("Value", {}, orv::VarType::Variant, [](Holder& h, CallArgs&) { return h.value_; }, kDispIdValue)
                .build();
        return info;
    }

private:
    Variant value_;
};

// Wraps a value in an object, so that a test can hand a conversion the object and expect the
// answer for the value.
Variant holding(Variant v) { return Variant(Ref<IDispatch>(make<Holder>(std::move(v)))); }

// The functions split into two groups: IsNull, IsEmpty, VarType, the conversions and the
// comparisons look at the value inside, while IsObject and TypeName still see the object.
TEST(VbConversion, ObjectsGiveTheirDefaultValue) {
    Variant nullField = holding(Null{}), textField = holding("12");
    EXPECT_TRUE(IsNull(nullField));
    EXPECT_TRUE(IsObject(nullField));
    EXPECT_EQ(TypeName(nullField), "Holder");
    EXPECT_EQ(vb::VarType(textField), 8);
    EXPECT_TRUE(IsEmpty(holding(Variant())));
    EXPECT_EQ(CLng(textField), 12);
    EXPECT_EQ(CStr(textField), "12");
    // A Null inside the object behaves like a bare Null: a comparison answers Null, Concat treats
    // it as an empty text, and CStr raises.
    EXPECT_TRUE(Eq(nullField, int32_t{1}).isNull());
    EXPECT_EQ(Eq(textField, int32_t{12}), Variant(true));
    EXPECT_EQ(Concat(nullField, "x"), Variant("x"));
    EXPECT_EQ(errorOf([&] { CStr(nullField); }), InvalidUseOfNull);
    EXPECT_EQ(Format(textField, "000"), "012");
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency counts ten-thousandths,
// so 25000 is 2.5 and also gives 2. Rounding comes before the range check: -2147483648.5 rounds to
// the smallest Long and is accepted.
TEST(VbConversion, CLngRoundsHalfToEven) {
    struct Case {
        Variant in;
        int32_t out;
    } cases[] = {
        {0.5, 0},          {1.5, 2},        {2.5, 2},         {-2.5, -2},       {-0.5, 0},
        {3.5, 4},          {2.4999, 2},     {"12,5", 12},     {"  7 ", 7},      {"1e3", 1000},
        {Variant(), 0},    {true, -1},      {false, 0},       {Currency{25000}, 2}, {Currency{35000}, 4},
        {Date{1.5}, 2},    {-2147483648.5, INT32_MIN},        {2147483646.5, 2147483646},
        {"&HFF", 255},
    };
    for (const auto& c : cases) EXPECT_EQ(CLng(c.in), c.out) << c.in.debugString();
}

// The upper end is not symmetric with the lower one: 2147483647.5 lies between an odd and an even
// number, rounds up to 2147483648 and overflows. An empty text is a type mismatch, although an
// Empty Variant converts to 0.
TEST(VbConversion, IntegerConversionErrors) {
    struct Case {
        Variant in;
        int error;
    } cases[] = {
        {2147483647.5, vberr::Overflow}, {2147483648.0, vberr::Overflow}, {-2147483649.0, vberr::Overflow},
        {Null{}, InvalidUseOfNull},      {"abc", vberr::TypeMismatch},    {"", vberr::TypeMismatch},
        {"1,5,5", vberr::TypeMismatch},    {Variant::nothing(), vberr::ObjectVariableNotSet},
        {SafeArray(0, 1), vberr::TypeMismatch},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { CLng(c.in); }), c.error) << c.in.debugString();
    // The same tie rule at the edges of Integer: 32766.5 goes down to 32766 and fits, while
    // 32767.5 goes up to 32768 and does not.
    EXPECT_EQ(CInt(Variant(32766.5)), 32766);
    EXPECT_EQ(CInt(Variant(-32768.5)), -32768);
    EXPECT_EQ(errorOf([] { CInt(Variant(32767.5)); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { CInt(Variant(int32_t{40000})); }), vberr::Overflow);
}

// Each case reads in the session's locale (Italian: "," decimal, "." thousands)
// and in the fixed form of SQL texts, XML and stored values ("." decimal).
TEST(VbConversion, IsNumericReadsTheLocale) {
    // In the Italian form dots between digits are skipped without checking groups of three, so
    // "1.2.3" is a number, but a dot may not begin or end one. "1e999" has the right form yet
    // exceeds the range of a Double. Empty counts as numeric; Null, dates and a missing argument
    // do not.
    struct Case {
        Variant in;
        bool italian, fixed;
    } cases[] = {
        {"12", true, true},        {" 12 ", true, true},      {"22,5", true, false},    {"1.5", true, true},
        {"1.234,56", true, false}, {"-1.234.567", true, false}, {",5", true, false},   {".5", false, true},
        {"5,", true, false},       {"5.", false, true},       {"1..2", false, false},   {"1.,2", false, false},
        {"1,2,3", false, false},   {"1.2.3", true, false},    {"-3", true, true},       {"+3", true, true},
        {"1e5", true, true},       {"1,5E-3", true, false},   {"&H1F", true, true},     {"", false, false},
        {" ", false, false},       {"abc", false, false},     {",", false, false},      {".", false, false},
        {"1e", false, false},      {"12abc", false, false},   {"- 3", false, false},    {"1e999", false, false},
        {Variant(), true, true},   {Null{}, false, false},    {true, true, true},       {int32_t{5}, true, true},
        {Currency{1}, true, true}, {Date{1}, false, false},   {Variant::missing(), false, false},
        {SafeArray(0, 0), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(c.in), c.italian) << c.in.debugString();
        // Switches reading to the fixed form until the end of this pass of the loop, so the
        // Italian check has to come before it.
        const FixedForm fixed;
        EXPECT_EQ(IsNumeric(c.in), c.fixed) << "fixed form: " << c.in.debugString();
    }
}

// The same text can give two different numbers. "1.234" is 1234 in Italian, where the dot is a
// thousands separator, and 1.234 in the fixed form; "0.5" loses its dot in Italian and reads as 5.
TEST(VbConversion, NumbersReadAsAnItalianTypesThem) {
    struct Case {
        const char* in;
        double italian;
        std::optional<double> fixed;  // nullopt: 13 in the fixed form
    } cases[] = {
        {"0,5", 0.5, std::nullopt},         {"22,5", 22.5, std::nullopt},     {"1.234,56", 1234.56, std::nullopt},
        {"1.234", 1234, 1.234},             {"-1.234.567,8", -1234567.8, std::nullopt},
        {"  2,75 ", 2.75, std::nullopt},    {"1,5E3", 1500, std::nullopt},    {"0.5", 5, 0.5},
        {"12", 12, 12},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CDbl(Variant(c.in)), c.italian) << c.in;
        const FixedForm fixed;
        if (c.fixed) EXPECT_DOUBLE_EQ(CDbl(Variant(c.in)), *c.fixed) << "fixed form: " << c.in;
        else EXPECT_EQ(errorOf([&] { CDbl(Variant(c.in)); }), vberr::TypeMismatch) << "fixed form: " << c.in;
    }
    // Read in the session's locale. ".5" and "5." are refused here even though the fixed form
    // accepts them as numbers.
    for (const char* bad : {"1,2,3", "1..2", ".5", "5.", "1.,5", "abc"})
        EXPECT_EQ(errorOf([&] { CDbl(Variant(bad)); }), vberr::TypeMismatch) << bad;
    EXPECT_EQ(CLng(Variant("1.234")), 1234);
    // The value is 1234.5678, kept as a whole number of ten-thousandths, so no digit is lost.
    EXPECT_EQ(CCur(Variant("1.234,5678")).scaled, 12345678);
    EXPECT_EQ(compare(Variant("1.234,5"), Variant(1234.5)), 0);  // a numeric text against a number
    {
        // Guards may be nested. The end of the inner one must restore the state it found and not
        // simply switch back to the locale, or "2.5" would read as 25 while the outer guard still
        // stands.
        const FixedForm outer;
        { const FixedForm inner; }
        EXPECT_DOUBLE_EQ(CDbl(Variant("2.5")), 2.5) << "an inner scope leaves the outer one fixed";
    }
    EXPECT_DOUBLE_EQ(CDbl(Variant("2.5")), 25) << "the scope ends with its guard";
}

// A Double prints with at most 15 significant digits, so 1/3 stops after fifteen 3s, and 1e15,
// which needs 16 digits, turns to exponent form. Small numbers turn between 0.0001 and 0.00001. A
// date at midnight prints no time, and a serial with day 0 prints the time alone.
TEST(VbConversion, CStrPrintsAsVb) {
    struct Case {
        Variant in;
        std::string italian, fixed;
    } cases[] = {
        {Variant(), "", ""},
        {true, "True", "True"},
        {false, "False", "False"},
        {1.5, "1,5", "1.5"},
        {0.1, "0,1", "0.1"},
        {-2.5, "-2,5", "-2.5"},
        {1.0 / 3, "0,333333333333333", "0.333333333333333"},
        {1e15, "1E+15", "1E+15"},
        {1.5e20, "1,5E+20", "1.5E+20"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234.5, "1234,5", "1234.5"},  // no thousands separator
        {0.00001, "1E-05", "1E-05"},
        {0.0001, "0,0001", "0.0001"},
        {-0.0, "0", "0"},
        {int32_t{-7}, "-7", "-7"},
        {int16_t{300}, "300", "300"},
        {Currency{15000}, "1,5", "1.5"},
        {Currency{-20000}, "-2", "-2"},
        {DateSerial(2024, 2, 29), "29/02/2024", "29/02/2024"},
        {at(2024, 2, 29, 13, 5, 9), "29/02/2024 13:05:09", "29/02/2024 13:05:09"},
        {Date{0.5}, "12:00:00", "12:00:00"},
        {Date{0}, "00:00:00", "00:00:00"},
        {Date{-1.25}, "29/12/1899 06:00:00", "29/12/1899 06:00:00"},
        {"text", "text", "text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CStr(c.in), c.italian) << c.in.debugString();
        // Gives the fixed form without a FixedForm guard in force, so it does not depend on how
        // the caller's scope reads numbers.
        EXPECT_EQ(fixedText(c.in), c.fixed) << c.in.debugString();
        // What CStr prints, CDbl reads back as the same number in either form.
        if (c.in.type() == orv::VarType::Double) {
            // Read before the guard is set, so in the Italian form. The two readings are compared
            // with each other and not with the input, because 1/3 cut to 15 digits does not read
            // back as exactly 1/3.
            const double italian = CDbl(Variant(c.italian));
            const FixedForm fixed;
            EXPECT_EQ(CDbl(Variant(c.fixed)), italian) << c.italian << " / " << c.fixed;
        }
    }
    EXPECT_EQ(errorOf([] { CStr(Variant(Null{})); }), InvalidUseOfNull);
    // Null becomes an empty text here, whereas CStr on the line above raises.
    EXPECT_EQ(fixedTextOf(Variant(Null{})), "");
}

TEST(VbConversion, OtherConversions) {
    EXPECT_DOUBLE_EQ(CDbl(Variant("  2,75 ")), 2.75);
    // 1.23456 is 12345.6 ten-thousandths, which rounds to 12346.
    EXPECT_EQ(CCur(Variant(1.23456)).scaled, 12346);
    EXPECT_EQ(CCur(Variant(0.00005)).scaled, 0);  // half to even at the fourth place
    EXPECT_EQ(CCur(Variant("2,5")).scaled, 25000);

    // A text may spell True or False in any case and with spaces around it, or be a number, where
    // zero is False. Other text, such as "yes", is a type mismatch.
    struct BoolCase {
        Variant in;
        bool out;
    } bools[] = {{int32_t{0}, false}, {int32_t{2}, true}, {-0.5, true}, {"True", true}, {"fALSE", false},
                 {" true ", true},    {"0", false},       {"-1", true},  {Variant(), false}};
    for (const auto& c : bools) EXPECT_EQ(CBool(c.in), c.out) << c.in.debugString();
    EXPECT_EQ(errorOf([] { CBool(Variant("yes")); }), vberr::TypeMismatch);
    EXPECT_EQ(errorOf([] { CBool(Variant(Null{})); }), InvalidUseOfNull);

    // Val reads "." as the decimal point whatever the locale, as VB's does.
    struct ValCase {
        const char* in;
        double out;
    } vals[] = {{"  12abc", 12},  {"1 2 3", 123}, {"3.5e2x", 350}, {"abc", 0},   {"-4.5", -4.5},
                {"&H10", 16},     {".5", 0.5},    {"", 0},         {"1.2.3", 1.2}, {"2e", 2}, {"2,5", 2}};
    // Val does not raise on bad text: it skips spaces, even between digits, and stops at the first
    // character that cannot continue the number. So "1 2 3" is 123, "2e" is 2, "2,5" ends at the
    // comma with 2, and "abc" is 0.
    for (const auto& c : vals) EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
}

// Serials count days from 30/12/1899, which is 0, so 01/01/1900 is 2 and earlier days are
// negative. The table includes both ends of the range, the years 100 and 9999.
TEST(VbDates, OleSerials) {
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1800, 1, 1, -36522}, {1899, 12, 30, 0}, {3000, 12, 31, 402133}, {1899, 12, 31, 1},
        {1900, 1, 1, 2},      {2024, 2, 29, 45351}, {100, 1, 1, -657434}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        Date d = DateSerial(c.y, c.m, c.d);
        EXPECT_EQ(d.serial, c.serial) << c.y << "-" << c.m << "-" << c.d;
        // Takes the serial apart again, which must return the same day for negative serials too.
        EXPECT_EQ(Year(d), c.y);
        EXPECT_EQ(Month(d), c.m);
        EXPECT_EQ(Day(d), c.d);
    }
}

// Parts out of range carry over. Day 0 is the last day of the month before and day -1 the one
// before that, so 2024, 1, -1 is 30/12/2023; month 13 is January of the next year and month 0
// December of the last. Of the short years, 29 means 2029 and 30 means 1930.
TEST(VbDates, DateSerialRollsOver) {
    struct Case {
        int y, m, d;
        std::string out;
    } cases[] = {
        {2024, 3, 0, "29/02/2024"},  {2023, 3, 0, "28/02/2023"},  {2000, 3, 0, "29/02/2000"},
        {1900, 3, 0, "28/02/1900"},  {2023, 13, 1, "01/01/2024"}, {2024, 0, 1, "01/12/2023"},
        {2024, 1, 32, "01/02/2024"}, {2024, -1, 1, "01/11/2023"}, {2024, 1, -1, "30/12/2023"},
        {99, 1, 1, "01/01/1999"},    {29, 1, 1, "01/01/2029"},    {30, 6, 15, "15/06/1930"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(DateSerial(c.y, c.m, c.d)), c.out) << c.y << "," << c.m << "," << c.d;
    // A four-digit year is the limit: the year 10000 is refused and not carried over.
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), vberr::InvalidCall);
}

TEST(VbDates, DayBeforeFirstOfMarch) {
    // One year for each branch of the leap rule: 2024 divides by 4, 2023 does not, 2000 divides by
    // 400, and 1900 divides by 100 but not by 400.
    for (int y : {2024, 2023, 2000, 1900}) {
        Date viaSerial = DateSerial(y, 3, 0);
        Date viaAdd = DateAdd("d", -1, DateSerial(y, 3, 1));
        EXPECT_EQ(viaSerial, viaAdd) << y;
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        EXPECT_EQ(Day(viaAdd), leap ? 29 : 28) << y;
        EXPECT_EQ(Month(viaAdd), 2);
    }
}

// For a negative serial the whole part is the day and the fraction, without its sign, is the time
// after midnight. A later time on the same day is therefore a smaller number.
TEST(VbDates, NegativeSerialsCountTimeAwayFromZero) {
    Variant d = Date{-1.25};  // 29/12/1899 06:00
    EXPECT_EQ(Day(d), 29);
    EXPECT_EQ(Hour(d), 6);
    // Dropping the fraction goes towards zero, giving -1. Rounding down would give -2, the day
    // before.
    EXPECT_EQ(DateValue(d).serial, -1);
    EXPECT_DOUBLE_EQ(TimeValue(d).serial, 0.25);
    // 06:00 plus one hour is 07:00 on day -1, so the serial moves from -1.25 down to about -1.29.
    // Adding 1/24 to the serial would go the wrong way.
    EXPECT_NEAR(DateAdd("h", 1, d).serial, -1 - 7.0 / 24, 1e-9);
    EXPECT_NEAR(DateAdd("h", -7, d).serial, -2 - 23.0 / 24, 1e-9);  // 28/12/1899 23:00
    // From 29/12/1899 06:00 to midnight is 18 hours. Subtracting the raw serials would give 1.25
    // days, or 30 hours.
    EXPECT_EQ(DateDiff("h", d, Date{0}), 18);
    EXPECT_EQ(DateValue(Variant(Date{45351.75})).serial, 45351);
}

// Months, quarters and years keep the day unless the target month is shorter, and then take its
// last day: 31/01/2024 plus one month is 29/02/2024. "m" is months and "n" minutes; "d", "w" and
// "y" all add days, and "ww" adds weeks. The interval may be in upper or lower case.
TEST(VbDates, DateAdd) {
    struct Case {
        const char* interval;
        double n;
        Date from;
        std::string out;
    } cases[] = {
        {"d", -1, at(2024, 3, 1, 10, 0, 0), "29/02/2024 10:00:00"},
        {"m", 1, at(2024, 1, 31), "29/02/2024"},
        {"m", -13, at(2024, 3, 31), "28/02/2023"},
        {"yyyy", 1, at(2024, 2, 29), "28/02/2025"},
        {"q", 1, at(2023, 11, 30), "29/02/2024"},
        {"ww", 2, at(2024, 1, 1), "15/01/2024"},
        {"w", 3, at(2024, 1, 1), "04/01/2024"},
        {"y", 366, at(2024, 1, 1), "01/01/2025"},
        {"h", 25, at(2024, 12, 31, 0, 0, 0), "01/01/2025 01:00:00"},
        {"n", -1, at(2024, 1, 1), "31/12/2023 23:59:00"},
        {"s", 61, at(2024, 1, 1, 23, 59, 59), "02/01/2024 00:01:00"},
        {"D", 1.9, at(2024, 1, 1), "02/01/2024"},  // fraction dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr(DateAdd(c.interval, c.n, c.from)), c.out) << c.interval << " " << c.n;
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, Date{0}); }), vberr::InvalidCall);
    // Serial 0 lies in 1899, so 9000 years later is 10899, beyond the last year a date can hold.
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 9000, Date{0}); }), vberr::InvalidCall);
    EXPECT_EQ(errorOf([] { DateAdd("d", 1, Variant(Null{})); }), InvalidUseOfNull);
}

// Counts how many boundaries lie between the two dates, not how much time has passed: 23:59 to
// 00:01 is two minutes but one day. "w" and "ww" differ: "w" counts full spans of seven days from
// the first date, while "ww" counts the starts of calendar weeks, on Sunday unless told otherwise.
TEST(VbDates, DateDiffCountsCalendarBoundaries) {
    struct Case {
        const char* interval;
        Date a, b;
        int32_t out;
    } cases[] = {
        {"d", at(2023, 12, 31, 23, 59), at(2024, 1, 1, 0, 1), 1},
        {"d", at(2024, 1, 2), at(2024, 1, 1, 23), -1},
        {"yyyy", at(2023, 12, 31), at(2024, 1, 1), 1},
        {"q", at(2024, 3, 31), at(2024, 4, 1), 1},
        {"m", at(2024, 1, 31), at(2024, 2, 1), 1},
        {"m", at(2024, 3, 1), at(2023, 1, 31), -14},
        {"h", at(2024, 1, 1, 10, 59, 59), at(2024, 1, 1, 11, 0, 0), 1},
        {"n", at(2024, 1, 1, 10, 0, 59), at(2024, 1, 1, 10, 1, 0), 1},
        {"s", at(2024, 1, 1), at(2024, 1, 2), 86400},
        {"w", at(2024, 1, 1), at(2024, 1, 7), 0},
        {"w", at(2024, 1, 1), at(2024, 1, 8), 1},
        {"ww", at(2024, 1, 6), at(2024, 1, 7), 1},  // Saturday to Sunday crosses a week
        {"ww", at(2024, 1, 7), at(2024, 1, 13), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.out) << c.interval << " " << CStr(c.a) << " " << CStr(c.b);
    // 7 January 2024 is a Sunday, so with weeks starting on Monday the next day begins a new one.
    // The same first day of the week moves Monday from number 2 to number 1 in the lines below.
    EXPECT_EQ(DateDiff("ww", at(2024, 1, 7), at(2024, 1, 8), vbMonday), 1);
    EXPECT_EQ(Weekday(at(2024, 1, 1)), 2);  // a Monday
    EXPECT_EQ(Weekday(at(2024, 1, 1), vbMonday), 1);
    EXPECT_EQ(Weekday(Date{0}), vbSaturday);
}

// With slashes the day comes first, so "1/2/2024" is 1 February; with hyphens the year comes
// first. A time on its own gives a serial below 1, with no day.
TEST(VbDates, CDateAndIsDateReadText) {
    struct Case {
        const char* text;
        Date out;
    } cases[] = {
        {"29/02/2024", at(2024, 2, 29)},
        {"1/2/2024", at(2024, 2, 1)},
        {"29/02/24", at(2024, 2, 29)},
        {"2024-02-29", at(2024, 2, 29)},
        {"29/02/2024 13:05", at(2024, 2, 29, 13, 5)},
        {" 2024-02-29 13:05:09 ", at(2024, 2, 29, 13, 5, 9)},
        {"13:05:09", Date{TimeSerial(13, 5, 9)}},
    };
    for (const auto& c : cases) {
        // Times are fractions of a day and may differ in the last bits; 1e-9 of a day is under a
        // tenth of a millisecond, far less than the one second the texts can express.
        EXPECT_NEAR(CDate(Variant(c.text)).serial, c.out.serial, 1e-9) << c.text;
        EXPECT_TRUE(IsDate(Variant(c.text))) << c.text;
    }
    // A day that does not exist is refused here, whereas DateSerial would carry 30/02/2024 over
    // into March. A plain number in a text, such as "12", is no date either.
    for (const char* bad : {"30/02/2024", "2023-02-29", "abc", "", "12", "29/02/2024 25:00", "1/2/3/4"}) {
        EXPECT_EQ(errorOf([&] { CDate(Variant(bad)); }), vberr::TypeMismatch) << bad;
        EXPECT_FALSE(IsDate(Variant(bad))) << bad;
    }
    EXPECT_EQ(CDate(Variant(45351.5)).serial, 45351.5);
    // A number is taken as a serial, so one beyond the calendar is an overflow and not a type
    // mismatch.
    EXPECT_EQ(errorOf([] { CDate(Variant(1e10)); }), vberr::Overflow);
    // IsDate answers for the kind of value and not for what CDate could convert: a number is no
    // date, although CDate takes one as a serial.
    EXPECT_FALSE(IsDate(Variant(int32_t{5})));
    // Today is the day of Now, asked on either side of it (the day may turn in between).
    const double before = std::trunc(Now().serial), today = Today().serial, after = std::trunc(Now().serial);
    EXPECT_TRUE(today == before || today == after) << today;
}

// The kinds of both sides decide how they are compared, which is why "10" is above 9 as a number
// but below "9" as a text. Dates compare by serial, so 02/01/2024, which is 45293, is above the
// Long 45292.
TEST(VbCompare, VariantRules) {
    struct Case {
        Variant a, b;
        // True compares without regard to case, accented letters included.
        bool text;
        int out;
    } cases[] = {
        {int32_t{10}, "9", false, 1},       // numeric text against a number: numbers
        {"10", "9", false, -1},             // two texts: text order
        {Variant(), int32_t{0}, false, 0},  // Empty is 0
        {Variant(), "", false, 0},          // or ""
        {Variant(), Variant(), false, 0},
        {"abc", int32_t{5}, false, 1},      // a number is below any other text
        {int32_t{5}, "abc", false, -1},
        {"a", "B", false, 1},               // binary
        {"a", "B", true, -1},               // text
        {"Città", "CITTÀ", true, 0},
        {true, int32_t{-1}, false, 0},
        {1.5, Currency{15000}, false, 0},
        {DateSerial(2024, 1, 1), "01/01/2024", false, 0},
        {DateSerial(2024, 1, 2), int32_t{45292}, false, 1},
        {int16_t{2}, 2.0, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(c.a, c.b, c.text), c.out) << c.a.debugString() << " vs " << c.b.debugString();
        // The relations must agree with the sign that compare gives. Reading them with asBool
        // works because no row holds a Null, which would make the answer Null.
        EXPECT_EQ(Eq(c.a, c.b, c.text).asBool(), c.out == 0);
        EXPECT_EQ(Lt(c.a, c.b, c.text).asBool(), c.out < 0);
        EXPECT_EQ(Ge(c.a, c.b, c.text).asBool(), c.out >= 0);
    }
    EXPECT_EQ(errorOf([] { compare(Variant::nothing(), int32_t{1}); }), vberr::ObjectVariableNotSet);
    EXPECT_EQ(errorOf([] { compare(SafeArray(0, 0), int32_t{1}); }), vberr::TypeMismatch);
}

TEST(VbCompare, NullPropagates) {
    using Rel = Variant (*)(const Variant&, const Variant&, bool);
    // Default arguments are not part of a function pointer's type, so the calls below have to pass
    // the text flag themselves.
    for (Rel rel : {&Eq, &Ne, &Lt, &Le, &Gt, &Ge}) {
        EXPECT_TRUE(rel(Null{}, int32_t{1}, false).isNull());
        EXPECT_TRUE(rel("a", Null{}, false).isNull());
        EXPECT_TRUE(rel(Null{}, Null{}, false).isNull());
    }
    // The relations can answer Null, but compare answers a number, so it has to raise.
    EXPECT_EQ(errorOf([] { compare(Null{}, int32_t{1}); }), InvalidUseOfNull);

    // One Null counts as an empty text, but two give Null. In the last row "1,5" is followed
    // directly by "01/01/2024", which reads as "1,501/01/2024".
    struct Case {
        Variant a, b, out;
    } cases[] = {
        {Null{}, "a", "a"}, {"a", Null{}, "a"}, {Null{}, Null{}, Null{}},
        {int32_t{1}, "x", "1x"}, {true, Variant(), "True"}, {1.5, DateSerial(2024, 1, 1), "1,501/01/2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(Concat(c.a, c.b), c.out) << c.a.debugString() << " & " << c.b.debugString();
}

// A Null on the other side does not hide the error value: both sides are checked, in either order.
TEST(VbCompare, ConcatOfAnErrorValueIsATypeMismatch) {
    // The low 16 bits hold 5, the number CStr prints at the end. The cast is needed because the
    // constant is too large for a signed 32-bit literal.
    const Variant error(ErrorValue{int32_t(0x800A0005)});
    struct Case {
        Variant a, b;
    } cases[] = {
        {Variant::missing(), "a"}, {"a", Variant::missing()}, {Null{}, Variant::missing()},
        {Variant::missing(), Null{}}, {error, Variant()}, {int32_t{1}, error},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { Concat(c.a, c.b); }), vberr::TypeMismatch) << c.a.debugString() << " & " << c.b.debugString();
    // CStr still names the error, as VB prints it.
    EXPECT_EQ(CStr(error), "Error 5");
}

// An accented letter takes two bytes in UTF-8, so "città" has six bytes but five characters.
// Lengths and positions count characters, and a cut must not fall inside a letter.
TEST(VbStrings, CountCharactersNotBytes) {
    EXPECT_EQ(Len("città"), 5);
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Mid("città", 4), "tà");
    EXPECT_EQ(Mid("città", 2, 2), "it");
    // A start past the end gives an empty text and a length past the end takes what is there;
    // neither raises.
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Mid("abc", 2, 10), "bc");
    EXPECT_EQ(Left("città", 5), "città");
    EXPECT_EQ(Left("città", 10), "città");
    EXPECT_EQ(Right("città", 2), "tà");
    EXPECT_EQ(Right("abc", 0), "");
    EXPECT_EQ(InStr("àbc", "c"), 3);
    EXPECT_EQ(InStrRev("càcà", "à"), 4);
    EXPECT_EQ(UCase("città è"), "CITTÀ È");
    // The multiplication sign sits among the accented capitals in Unicode, 32 below the division
    // sign, just as each capital is 32 below its small letter. Lowering that range blindly would
    // change it.
    EXPECT_EQ(LCase("ÀÈÌÒÙ ×"), "àèìòù ×");
    EXPECT_EQ(Asc("A"), 65);
    EXPECT_EQ(Chr(65), "A");
    // Codes from 128 up follow the Windows-1252 code page, where 224 is "à" and 128 the euro sign,
    // which Unicode places elsewhere. Asc must take the same way back.
    EXPECT_EQ(Chr(224), "à");
    EXPECT_EQ(Chr(128), "€");
    EXPECT_EQ(Asc("€"), 128);
    EXPECT_EQ(Asc("à"), 224);
    // Repeats the first character and ignores the rest; a number in its place is taken as a
    // character code.
    EXPECT_EQ(String(3, "àb"), "ààà");
    EXPECT_EQ(String(2, 65), "AA");
    EXPECT_EQ(Space(3), "   ");
}

// Positions count from 1 at the beginning of the text, whatever the start, and 0 means not found.
// For InStrRev the whole match must end at or before the start: from 5, the "abc" at 4 to 6 does
// not qualify and the one at 1 does. An empty search text is found at the start position.
TEST(VbStrings, SearchAndReplace) {
    struct Case {
        int32_t got, expected;
    } cases[] = {
        {InStr("abcabc", "c"), 3},
        {InStr(4, "abcabc", "c"), 6},
        {InStr(7, "abcabc", "c"), 0},
        {InStr("abc", ""), 1},
        {InStr(3, "abc", ""), 3},
        {InStr("", "a"), 0},
        {InStr("abc", "d"), 0},
        {InStr("ABC", "b", Compare::Text), 2},
        {InStr("ABC", "b"), 0},
        {InStrRev("abcabc", "c"), 6},
        {InStrRev("abcabc", "c", 5), 3},
        {InStrRev("abcabc", "abc", 5), 1},
        {InStrRev("abc", "x"), 0},
        {InStrRev("abc", "c", 9), 0},
        {StrComp("a", "B"), 1},
        {StrComp("a", "B", Compare::Text), -1},
        {StrComp("x", "x"), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

    EXPECT_EQ(Replace("a.b.c", ".", "-"), "a-b-c");
    EXPECT_EQ(Replace("abcabc", "a", "x", 3), "cxbc");  // the result starts at `start`
    EXPECT_EQ(Replace("aaa", "a", "b", 1, 2), "bba");
    // A count of -1 replaces all matches.
    EXPECT_EQ(Replace("aAa", "a", "", 1, -1, Compare::Text), "");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Trim("  a b  "), "a b");
    // Trim removes spaces and leaves other blanks, such as tabs, alone.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");

    // Arguments outside the domain of a function: positions below 1, negative lengths, a code
    // above 255, no character where one is needed, and a Split limit below -1, the value that
    // stands for no limit.
    struct Bad {
        std::function<void()> f;
    } bad[] = {{[] { Mid("abc", 0); }},        {[] { Mid("abc", 1, -1); }},   {[] { Left("abc", -1); }},
               {[] { Right("abc", -1); }},     {[] { InStr(0, "abc", "a"); }}, {[] { InStrRev("abc", "a", 0); }},
               {[] { Replace("a", "a", "b", 0); }}, {[] { Space(-1); }},       {[] { Asc(""); }},
               {[] { Chr(256); }},             {[] { String(2, ""); }},       {[] { Split("a", ",", -2); }}};
    for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(errorOf(bad[i].f), vberr::InvalidCall) << "case " << i;
}

TEST(VbStrings, SplitAndJoin) {
    // An empty text gives an allocated array with no elements, not one holding an empty text. A
    // text that is just the delimiter gives two empty parts.
    SafeArray empty = Split("", ",");
    EXPECT_EQ(empty.lbound(), 0);
    EXPECT_EQ(empty.ubound(), -1);
    EXPECT_EQ(empty.elementType(), orv::VarType::String);
    EXPECT_EQ(Join(empty, ","), "");

    struct Case {
        const char* text;
        const char* delim;
        // The largest number of parts, with -1 for no limit. The last part keeps the rest unsplit,
        // so "a,b,c" with 2 ends in "b,c", and 0 gives no parts at all.
        int32_t limit;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,b,,c", ",", -1, {"a", "b", "", "c"}},
        {"a,b,c", ",", 2, {"a", "b,c"}},
        {"a,b,c", ",", 1, {"a,b,c"}},
        {"a,b,c", ",", 0, {}},
        {"abc", "", -1, {"abc"}},
        {"a b", " ", -1, {"a", "b"}},
        {",", ",", -1, {"", ""}},
        {"aXbxc", "x", -1, {"aXb", "c"}},
        {"città||è", "||", -1, {"città", "è"}},
    };
    for (const auto& c : cases) {
        SafeArray a = Split(c.text, c.delim, c.limit);
        EXPECT_EQ(a, SafeArray::ofStrings(c.parts)) << c.text;
        // Joining must restore the text when there was no limit. With limit 0 the parts are gone,
        // so the check would fail there.
        if (c.limit == -1) {
            EXPECT_EQ(Join(a, c.delim), c.text);
        }
    }
    EXPECT_EQ(Split("aXbxc", "x", -1, Compare::Text).ubound(), 2);
    // Elements that are not texts are converted as CStr does, so True prints as a word.
    EXPECT_EQ(Join(SafeArray::of({int32_t{1}, true, "x"}), "-"), "1-True-x");
}

// In a format "." and "," mark the decimal point and the thousands whatever the locale, and the
// output uses the locale's own signs. "mm" is the month, but minutes after "hh", so the same date
// gives "02" and "13:05". A text that does not fit the format comes back unchanged.
TEST(VbFormat, SuiteForms) {
    Date d = at(2024, 2, 9, 13, 5, 9);
    // Ties round away from zero here, unlike in CLng: 2.5 gives 3 and -2.5 gives -3. Rounding
    // works on the decimal digits, since the Double for 1.005 lies slightly below it and would
    // otherwise give 1,00. A carry may add a group, as 999.995 does, and a negative number that
    // rounds to zero loses its sign.
    struct Case {
        Variant value;
        const char* format;
        std::string out;
    } cases[] = {
        {d, "dd/mm/yyyy", "09/02/2024"},
        {d, "yyyymmdd", "20240209"},
        {d, "yyyy-mm-dd", "2024-02-09"},
        {d, "hh:nn:ss", "13:05:09"},
        {d, "hh:mm", "13:05"},
        {d, "yyyy", "2024"},
        {d, "mm", "02"},
        {d, "dd", "09"},
        {d, "d/m/yy", "9/2/24"},
        {"29/02/2024", "yyyymmdd", "20240229"},
        {"not a date", "yyyymmdd", "not a date"},
        {int32_t{45}, "000000", "000045"},
        {"45", "000000", "000045"},
        {"000045", "000000", "000045"},
        {12.6, "000000", "000013"},
        {"AB45", "000000", "AB45"},
        {int32_t{1234567}, "000000", "1234567"},
        {int32_t{0}, "00", "00"},
        {int32_t{7}, "0", "7"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {0.0, "#,##0.00", "0,00"},
        {-0.001, "0.00", "0,00"},
        {0.125, "0.00", "0,13"},
        {1.005, "0.00", "1,01"},
        {999.995, "#,##0.00", "1.000,00"},
        {0.5, "#.##", ",5"},
        {Currency{123456}, "0.00", "12,35"},
        {"x", "@", "x"},
        {1.5, "", "1,5"},
        {Null{}, "0", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.format), c.out) << c.value.debugString() << " / " << c.format;
    // From here to the end of the test both directions use the fixed form: "1.5" is read as one
    // and a half, where the Italian form would read 15, and the results are written with a decimal
    // point.
    const FixedForm fixed;
    EXPECT_EQ(Format(1234567.891, "#,##0.00"), "1,234,567.89");
    EXPECT_EQ(Format(Currency{123456}, "0.00"), "12.35");
    EXPECT_EQ(Format("1.5", "0.00"), "1.50");
}

}  // namespace
}  // namespace orv
