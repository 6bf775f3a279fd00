/*
 * Checks how a filter on an in-memory recordset is read, applied, remembered and put back. Most
 * tests take the five sample rows, set a filter and compare the codes that walk() still finds, so
 * the parser is exercised through the recordset; the two CriteriaParser tests at the end call it
 * directly. Filters come in three forms: a criteria text, a numeric constant and an array of
 * bookmarks. Reading the filter back must give the very value that was set, because ScopedFilter
 * and the callers' own save and restore depend on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ado/filter_literal.h"
#include "platform/ado/filter_parser.h"
#include "platform/ado/scoped_filter.h"
#include "platform/com/safe_array.h"
#include "tests/platform/ado/ado_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::ado::test {
namespace {

// The literal test further down uses the same pair with a plain text in criteria, which it quotes
// itself before building the filter.
struct FilterCase {
    const char* criteria;
    const char* want;  // codes shown, in order
};

TEST(Filter, CriteriaSelectRows) {
    auto rs = sample();
    // One recordset serves the whole table, since each new filter replaces the last instead of
    // narrowing it. AND binds before OR: in num = 3 AND imp < 0 OR cod = 'B', row A has num 3 but
    // imp 10.5 and drops out, C passes with -2, and B comes in by its code. Results keep the order
    // of the rows, not of the clauses.
    for (const FilterCase& c : std::vector<FilterCase>{
             {"cod = 'A'", "A"},
             {"COD = 'a'", "A"},                                 // names and text without regard to case
             {"des = 'O''Brien'", "B"},                          // a doubled quote inside the text
             {"[des] = 'O''Brien'", "B"},
             {"num = 3", "A,C"},
             {"num <> 3", "B,E"},                                // Null matches no comparison
             {"num < 3", "B,E"},
             {"num <= 2", "B,E"},
             {"num > 1", "A,C,E"},
             {"num >= 3", "A,C"},
             {"imp = 10.5", "A,E"},
             {"imp < -1", "C"},
             {"imp = $7.00", "D"},
             {"imp > 1e1", "A,E"},
             {"des = Null", "C"},
             {"des <> NULL", "A,B,D,E"},
             {"des LIKE 'ross*'", "A,D"},
             {"des LIKE 'ROSS%'", "A,D"},
             {"des LIKE '*ian*'", "E"},
             {"des LIKE 'rossi'", "A"},
             {"dat = #12/31/3000#", "B,E"},                      // US form, as ADO reads #dates#
             {"dat = #31/12/3000#", "B,E"},                      // day first when it cannot be a month
             {"dat = #3000-12-31#", "B,E"},
             {"dat = '31/12/3000'", "B,E"},                      // a date between single quotes
             {"dat = '3000-12-31'", "B,E"},
             {"dat < #2024-01-01#", "C"},
             {"dat >= #1/31/2024 00:00:00#", "A,B,E"},
             {"cod = 'A' AND num = 3", "A"},
             {"cod = 'A'  AND  num = 1", ""},
             {"cod = 'A' OR cod = 'E'", "A,E"},
             {"num = 3 AND imp < 0 OR cod = 'B'", "B,C"},        // an OR of AND-groups
             {"cod = 'B' OR num = 3 AND imp > 0", "A,B"},
             {"(cod = 'A' OR cod = 'B') OR (num = 2)", "A,B,E"},
             {"(cod = 'A' AND num = 3) OR (cod = 'D' AND imp = 7)", "A,D"},
             {"((num = 3))", "A,C"},
             {"num = '3'", "A,C"},
             {"des = #'x'#", ""},
             {"", "A,B,C,D,E"},
         }) {
        rs->setFilter(Variant(c.criteria));
        EXPECT_EQ(walk(rs), c.want) << c.criteria;
        EXPECT_EQ(rs->Filter(), Variant(c.criteria));
    }
}

TEST(Filter, CriteriaForm4107WithTwoBlanksAroundAnd) {
    // Each of the other rows misses the criterion in one clause only: the second has num 6, the
    // third has the code without the quote. A count of 1 thus shows that the clauses are all
    // applied.
    auto rs = makeRecordset({
        {Variant("O'K"), Variant("1"), Variant(int32_t{5}), Variant(Null{}), Variant(Null{})},
        {Variant("O'K"), Variant("1"), Variant(int32_t{6}), Variant(Null{}), Variant(Null{})},
        {Variant("OK"), Variant("1"), Variant(int32_t{5}), Variant(Null{}), Variant(Null{})},
    });
    std::string code = "O'K";
    // Inside single quotes a quote has to be doubled, so O'K becomes O''K; left alone it would end
    // the text after the O.
    std::string quoted = vb::Replace(code, "'", "''");
    rs->setFilter(Variant("cod = '" + quoted + "'  AND  des = '1'  AND  num = 5"));
    EXPECT_EQ(rs->RecordCount(), 1);
    // Bookmarks number the rows from 1, and the row found is the first.
    EXPECT_EQ(rs->Bookmark(), Variant(int32_t{1}));
}

TEST(Filter, TextFieldAgainstANumberComparesTheNumbersText) {
    auto rs = makeRecordset({
        {Variant("A"), Variant("0"), Variant(int32_t{1}), Variant(Null{}), Variant(Null{})},
        {Variant("B"), Variant("1"), Variant(int32_t{1}), Variant(Null{}), Variant(Null{})},
    });
    // The field holds text, so 0 is turned into "0" and compared as such; row B with "1" stays
    // out.
    rs->setFilter(Variant("des = 0"));
    EXPECT_EQ(walk(rs), "A");
}

TEST(Filter, MalformedCriteriaRaise3001NamingTheText) {
    auto rs = sample();
    // A working filter is set first, so that the end of the test can show that the refused ones
    // did not replace it.
    rs->setFilter(Variant("cod = 'B'"));
    // Among these are forms that look reasonable: an OR in brackets cannot be joined to something
    // else by AND, since criteria are an OR of AND-groups. A LIKE pattern takes its wildcard at
    // the end or at both ends, so 'a*b' and '*ab' are refused while '*ian*' works above.
    for (const char* bad : {
             "cod", "cod =", "cod = 'A", "= 'A'", "cod == 'A'", "cod = A", "cod = 'A' AND", "cod = 'A' OR OR cod = 'B'",
             "(cod = 'A'", "cod = 'A')", "(cod = 'A' OR cod = 'B') AND num = 3", "num = 3 AND (cod = 'A' OR cod = 'B')",
             "des LIKE 'a*b'", "des LIKE '*ab'", "num LIKE 3", "num > Null", "num = 3x", "[des = 'x'", "num = #1/2/2024",
             "dat = 'not a date'", "num = 'abc'", "cod != 'A'", "AND = 'x'",
         }) {
        SCOPED_TRACE(bad);
        ::orv::test::expectError([&] { rs->setFilter(Variant(bad)); }, err::BadArgument, ::testing::HasSubstr(bad));
    }
    // A failed filter leaves the one that was set.
    EXPECT_EQ(rs->Filter(), Variant("cod = 'B'"));
    EXPECT_EQ(walk(rs), "B");
}

TEST(Filter, ConstantsAndBadValues) {
    auto rs = sample();
    // Rows read from a source are unmodified, so none is pending and the recordset shows nothing,
    // standing on Bof and Eof together.
    rs->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    // A whole number given as a double is accepted as the constant 3, whereas 1.5 below is refused
    // instead of being rounded.
    rs->setFilter(Variant(3.0));
    EXPECT_EQ(rs->RecordCount(), 5);
    for (const Variant& bad : {Variant(int32_t{4}), Variant(int32_t{-1}), Variant(1.5), Variant(Null{}), Variant(true)})
        EXPECT_EQ(errorOf([&] { rs->setFilter(bad); }), err::BadArgument) << bad.debugString();
}

TEST(Filter, ArrayOfBookmarks) {
    auto rs = sample();
    // The array picks rows 4 and 2, but they are shown as B,D: it selects rows and does not sort
    // them. A bookmark without a row, such as 9, is an error and not an empty result.
    rs->setFilter(Variant(SafeArray::of({Variant(int32_t{4}), Variant(2.0)})));
    EXPECT_EQ(walk(rs), "B,D");
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(errorOf([&] { rs->setFilter(Variant(SafeArray::of({Variant(int32_t{9})}))); }), err::BadArgument);
}

TEST(Filter, SettingAFilterMovesToItsFirstRow) {
    auto rs = sample();
    rs->MoveLast();
    rs->setFilter(Variant("num = 3"));
    EXPECT_EQ(text(rs->Fields("cod").Value()), "A");
    rs->MoveNext();
    // The move before went on to C. Clearing the filter does not stay there but goes to the first
    // row, A, so code that must keep its place has to remember a bookmark.
    rs->setFilter(ado::adFilterNone);
    EXPECT_EQ(text(rs->Fields("cod").Value()), "A");
}

TEST(Filter, ARememberedFilterIsRestored) {
    SafeArray marks = SafeArray::of({Variant(int32_t{5}), Variant(int32_t{1})});
    for (const Variant& kept : {Variant("num = 3"), Variant(int32_t{adFilterNone}), Variant(marks), Variant("")}) {
        auto rs = sample();
        rs->setFilter(kept);
        std::string before = walk(rs);
        Variant saved = rs->Filter();
        EXPECT_EQ(saved, kept);
        // Two other filters come in between, so the saved value must stand on its own and not
        // refer to whatever is set now.
        rs->setFilter(ado::adFilterPendingRecords);
        rs->setFilter(Variant("cod = 'C'"));
        rs->setFilter(saved);
        EXPECT_EQ(rs->Filter(), kept);
        EXPECT_EQ(walk(rs), before) << kept.debugString();
    }
}

// The scoped filter puts back exactly what was set (a criteria text, a
// constant, bookmarks) however the scope is left.
TEST(Filter, AScopedFilterPutsTheCallersFilterBackOnEveryWayOut) {
    SafeArray marks = SafeArray::of({Variant(int32_t{5}), Variant(int32_t{1})});
    for (const Variant& kept : {Variant("num = 3"), Variant(int32_t{adFilterNone}), Variant(marks)}) {
        auto rs = sample();
        rs->setFilter(kept);
        const std::string before = walk(rs);
        {
            // The scope remembers the filter when it is built and puts it back when it is
            // destroyed. Declare it before changing the filter, or the changed one is what gets
            // restored.
            ScopedFilter scoped(rs);
            rs->setFilter(adFilterPendingRecords);
        }
        EXPECT_EQ(rs->Filter(), kept);
        try {
            ScopedFilter scoped(rs);
            rs->setFilter(Variant("cod = 'C'"));
            // Unwinding destroys the scope before the handler runs, so the filter is already back
            // when the error has been caught.
            throw vbError(vberr::InvalidCall);
        } catch (const ComError&) {
        }
        EXPECT_EQ(rs->Filter(), kept);
        EXPECT_EQ(walk(rs), before) << kept.debugString();
        // Restored once on the normal path; later changes are the caller's own.
        ScopedFilter scoped(rs);
        rs->setFilter(Variant("cod = 'C'"));
        scoped.restore();
        rs->setFilter(Variant("cod = 'E'"));
        // The first restore uses up the remembered filter. This second one does nothing, so the
        // filter on E that the caller set in between stays.
        scoped.restore();
        EXPECT_EQ(walk(rs), "E");
    }
    // A recordset that took the kept one's place gets the filter; the first keeps its own.
    auto first = sample(), second = sample();
    first->setFilter(Variant("num = 3"));
    {
        ScopedFilter scoped(first);
        first->setFilter(Variant("cod = 'B'"));
        // The kept num = 3 goes to the second recordset, giving A,C. It is used up by that, so the
        // end of the scope leaves the first one on B.
        scoped.restoreOn(second);
    }
    EXPECT_EQ(walk(first), "B");
    EXPECT_EQ(walk(second), "A,C");
    // An empty reference is refused when the scope is built, not later when there is a filter to
    // put back.
    EXPECT_EQ(errorOf([] { ScopedFilter none{Ref<Recordset>{}}; }), vberr::ObjectVariableNotSet);
}

// A filter literal matches its text exactly: a quote inside it cannot end the
// literal and widen the criterion.
TEST(Filter, ALiteralMatchesItsTextAndNothingElse) {
    // The third text shows why quotes are doubled: pasted in as it is, it would read des = 'x' OR
    // cod <> 'x' and show all five rows. As a literal it is one text that no row holds. The empty
    // text finds nothing either, since the Null in C is not equal to it.
    for (const FilterCase& c : std::vector<FilterCase>{
             {"O'Brien", "B"},
             {"Rossi", "A"},
             {"x' OR cod <> 'x", ""},
             {"'", ""},
             {"", ""},
         }) {
        auto rs = sample();
        rs->setFilter(Variant("des = " + filterLiteral(c.criteria)));
        EXPECT_EQ(walk(rs), c.want) << c.criteria;
    }
    EXPECT_EQ(filterLiteral("O'Brien"), "'O''Brien'");
}

TEST(Filter, AddNewAndDeleteThroughAFilteredClone) {
    auto rs = sample();
    // The clone has its own filter and position but shares the rows, so the delete and the new row
    // made through it also appear in rs.
    auto c = rs->Clone();
    c->setFilter(Variant("num = 3"));
    c->Delete();  // A
    c->AddNew();  // shows in the clone although it does not match
    c->Fields("cod").setValue(Variant("N"));
    // Moving off the new row completes it, as ADO does with a pending AddNew. Its num was not set,
    // so it does not match num = 3 and shows in the clone only because it was added there.
    c->MoveFirst();
    EXPECT_EQ(walk(c), "C,N");
    EXPECT_EQ(walk(rs), "B,C,D,E,N");
}

TEST(CriteriaParser, GroupsAreAnOrOfAndGroups) {
    // Brackets only mark a group and leave no trace in the result: three groups joined by OR, with
    // two, two and one clauses. The quotes around 'x' are gone from the value, and a comparison
    // with Null gets a kind of its own.
    Criteria c = parseCriteria("a = 1 AND b = 'x' OR (c <> 2 AND d LIKE 'y*') OR e = Null");
    ASSERT_EQ(c.groups.size(), 3u);
    EXPECT_EQ(c.groups[0].size(), 2u);
    EXPECT_EQ(c.groups[1].size(), 2u);
    EXPECT_EQ(c.groups[1][1].op, CompareOp::Like);
    EXPECT_EQ(c.groups[2][0].kind, Clause::Kind::Null);
    EXPECT_EQ(c.groups[0][1].value, Variant("x"));
}

TEST(CriteriaParser, HashDates) {
    struct Case {
        const char* text;
        bool ok;
        int y, m, day;
    };
    // The month is read first, so 6/2/1973 is 2 June; 20/06/1973 is read day first because 20
    // cannot be a month. In 13/13/2024 neither order works. 30 February is refused and not carried
    // over into March.
    for (const Case& c : std::vector<Case>{
             {"06/20/1973", true, 1973, 6, 20},
             {"6/2/1973", true, 1973, 6, 2},
             {"20/06/1973", true, 1973, 6, 20},
             {"1973-06-20", true, 1973, 6, 20},
             {"1973-06-20 10:30", true, 1973, 6, 20},
             {"2024-02-30", false, 0, 0, 0},
             {"13/13/2024", false, 0, 0, 0},
             {"'1'", false, 0, 0, 0},
             {"", false, 0, 0, 0},
         }) {
        Date out;
        EXPECT_EQ(parseHashDate(c.text, out), c.ok) << c.text;
        if (c.ok) {
            // The whole part of the serial is the day, so dropping the fraction lets the case with
            // 10:30 be compared with a plain date.
            EXPECT_EQ(std::floor(out.serial), vb::DateSerial(c.y, c.m, c.day).serial) << c.text;
        }
    }
    Date t;
    ASSERT_TRUE(parseHashDate("1973-06-20 12:00:00", t));
    // The time is the fraction of a day, so noon gives 12 / 24 = 0.5.
    EXPECT_DOUBLE_EQ(t.serial - std::floor(t.serial), 0.5);
}

}  // namespace
}  // namespace orv::ado::test
