// The dialect rewriter: each rule on the texts it must change and on the
// texts it must leave alone (literals, quoted names, comments, look-alikes).
#include <gtest/gtest.h>

#include "suite/db/sql_rewriter.h"
#include "suite/db/value_codec.h"

namespace orv::db {
namespace {

// Each row is run through rewriteSql with its engine and bound values, and the text that comes
// back must equal the expected text character for character, spacing included. The values matter
// only for PostgreSQL markers in a select list, where the kind of each value picks the cast; with
// no value bound, such a marker is still numbered and is cast as text.
struct Case {
    const char* what;
    Engine engine;
    std::vector<Variant> params;
    const char* in;
    const char* out;
};

TEST(SqlRewriter, RulesChangeOnlyWhatTheyName) {
    // Numbering follows marker order across the whole statement, while casting depends on where
    // the marker stands. In the row with six values, the first five markers become casts of $1 to
    // $5 and the one after WHERE is a bare $6. In the row with a subquery, the marker in the inner
    // WHERE stays a bare $1 and the next one, back in the outer select list, is cast as $2.
    const Case cases[] = {
        {"isnull call", Engine::SQLite, {}, "SELECT ISNULL(a, b) FROM t", "SELECT COALESCE(a, b) FROM t"},
        {"isnull any case, space before paren", Engine::PostgreSQL, {}, "select isnull (a,0) from t",
         "select COALESCE (a,0) from t"},
        {"postfix isnull untouched", Engine::SQLite, {}, "SELECT a FROM t WHERE a ISNULL",
         "SELECT a FROM t WHERE a ISNULL"},
        {"isnull in a literal untouched", Engine::SQLite, {}, "SELECT 'ISNULL(a,b)' FROM t",
         "SELECT 'ISNULL(a,b)' FROM t"},
        {"isnull as a quoted name untouched", Engine::PostgreSQL, {}, "SELECT \"ISNULL\"(a) FROM t",
         "SELECT \"ISNULL\"(a) FROM t"},
        {"isnull in a comment untouched", Engine::SQLite, {}, "SELECT a -- ISNULL(a,b)\nFROM t",
         "SELECT a -- ISNULL(a,b)\nFROM t"},
        {"markers stay on SQLite", Engine::SQLite, {}, "SELECT a FROM t WHERE b = ? AND c = ?",
         "SELECT a FROM t WHERE b = ? AND c = ?"},
        {"markers numbered on PostgreSQL", Engine::PostgreSQL, {}, "UPDATE t SET a = ? WHERE b = ? AND c = '?'",
         "UPDATE t SET a = $1 WHERE b = $2 AND c = '?'"},
        {"a doubled quote keeps the literal going", Engine::PostgreSQL, {}, "SELECT a FROM t WHERE b = 'it''s ?' AND c = ?",
         "SELECT a FROM t WHERE b = 'it''s ?' AND c = $1"},
        {"select-list markers cast by value kind", Engine::PostgreSQL,
         {Variant("x"), Variant(int32_t{1}), Variant(Currency{5}), Variant(Date{1.0}), Variant(2.5), Variant("k")},
         "SELECT ?, ?, ?, ?, ? FROM t WHERE k = ?",
         "SELECT CAST($1 AS text), CAST($2 AS integer), CAST($3 AS numeric), CAST($4 AS timestamp), "
         "CAST($5 AS double precision) FROM t WHERE k = $6"},
        {"a marker inside a function of the select list is cast", Engine::PostgreSQL, {Variant("x")},
         "SELECT COALESCE(a, ?) FROM t", "SELECT COALESCE(a, CAST($1 AS text)) FROM t"},
        {"a subquery's where clause is not a select list", Engine::PostgreSQL, {Variant(int32_t{1}), Variant("y")},
         "SELECT (SELECT MAX(b) FROM u WHERE u.k = ?) AS m, ? FROM t",
         "SELECT (SELECT MAX(b) FROM u WHERE u.k = $1) AS m, CAST($2 AS text) FROM t"},
        {"a marker without a value is cast as text", Engine::PostgreSQL, {}, "SELECT ? FROM t",
         "SELECT CAST($1 AS text) FROM t"},
        {"no casts on SQLite", Engine::SQLite, {Variant(int32_t{1})}, "SELECT ? FROM t", "SELECT ? FROM t"},
        {"insert values are not a select list", Engine::PostgreSQL, {Variant("a")}, "INSERT INTO t (a) VALUES (?)",
         "INSERT INTO t (a) VALUES ($1)"},
        {"a number against a marker stays apart", Engine::PostgreSQL, {}, "UPDATE t SET a = ?1, b = x? WHERE c = ?",
         "UPDATE t SET a = $1 1, b = x $2 WHERE c = $3"},
        {"a row lock goes on SQLite", Engine::SQLite, {}, "SELECT k FROM t WHERE k = ? FOR UPDATE",
         "SELECT k FROM t WHERE k = ? "},
        {"a row lock stays on PostgreSQL", Engine::PostgreSQL, {}, "SELECT k FROM t WHERE k = ? for update",
         "SELECT k FROM t WHERE k = $1 for update"},
        {"a lock word in a literal or a name stays", Engine::SQLite, {}, "SELECT 'FOR UPDATE' FROM \"UPDATE\"",
         "SELECT 'FOR UPDATE' FROM \"UPDATE\""},
        {"unterminated literal passes through", Engine::PostgreSQL, {}, "SELECT 'abc ? FROM t",
         "SELECT 'abc ? FROM t"},
    };
    for (const auto& c : cases) {
        // Exact comparison pins the spacing too: ?1 must become $1 1, because $11 would name
        // parameter eleven, and dropping FOR UPDATE leaves the blank that stood before it.
        auto r = rewriteSql(c.in, c.engine, c.params);
        EXPECT_EQ(r.sql, c.out) << c.what;
    }
}

TEST(SqlRewriter, CountsMarkersOutsideLiteralsAndComments) {
    // The markers in the block comment, the literal and the line comment do not count, which
    // leaves two. SQLite keeps its markers as written, yet they are still counted.
    EXPECT_EQ(rewriteSql("SELECT ? FROM t /* ? */ WHERE a = '?' AND b = ? -- ?", Engine::SQLite).markers, 2);
    // Brackets and backticks quote names whichever engine is asked for, so only the last marker
    // counts.
    EXPECT_EQ(rewriteSql("SELECT [a?] FROM t WHERE `b?` = ?", Engine::PostgreSQL).markers, 1);
}

TEST(SqlRewriter, TokensJoinBackToTheInput) {
    // Unclosed quotes and comments, and the empty text, must also come back whole: a tokenizer
    // that dropped or normalized a character would alter statements it should leave alone.
    for (const char* s : {"SELECT 'a''b' AS \"x\"\"y\", [z] FROM t -- c\n/* d */ WHERE e = ?", "'", "\"", "/*", "--",
                          "a.b.c 1.5e3 <> >= ?", ""}) {
        std::string joined;
        for (const auto& t : tokenize(s)) joined += t.text;
        EXPECT_EQ(joined, s);
    }
}

TEST(SqlRewriter, SpelledNamesGiveTheCallersSpelling) {
    // The search is case-sensitive, so a name folded to lower case would fail here. A quoted name
    // is expected without its quotes, and a literal gives no name.
    auto names = spelledNames("SELECT v.ExtensionId, x AS ind_CVS, 'NotAName' FROM \"Quoted\"");
    EXPECT_NE(std::find(names.begin(), names.end(), "ExtensionId"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ind_CVS"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Quoted"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "NotAName"), names.end());
}

TEST(ValueCodec, DatesHaveOneCanonicalText) {
    struct D {
        double serial;
        const char* text;
    };
    // A serial counts days from 1899-12-30, and its fraction is a time of day that runs forward
    // even when the serial is negative: -1.25 is one day back, to the 29th, then a quarter day on,
    // 06:00. The last two rows are the ends of the range, years 100 and 9999.
    for (auto d : {D{0.0, "1899-12-30 00:00:00"}, D{45351.5, "2024-02-29 12:00:00"}, D{-1.25, "1899-12-29 06:00:00"},
                   D{2.0 / 86400.0, "1899-12-30 00:00:02"}, D{-657434.0, "0100-01-01 00:00:00"},
                   D{2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"}}) {
        EXPECT_EQ(dateText(Date{d.serial}), d.text);
        auto back = parseDate(d.text);
        // The assertion stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(back) << d.text;
        // The tolerance is in days, so 1e-9 is under a tenth of a millisecond.
        EXPECT_NEAR(back->serial, d.serial, 1e-9) << d.text;
    }
    // A missing time reads as midnight; the next line shows that a T separator and absent seconds
    // are accepted too.
    EXPECT_EQ(dateText(*parseDate("2024-02-29")), "2024-02-29 00:00:00");
    EXPECT_EQ(dateText(*parseDate("2024-02-29T08:30")), "2024-02-29 08:30:00");
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-01-01 25:00:00", "24-01-01", "2024-01-01x", ""})
        EXPECT_FALSE(parseDate(bad)) << bad;
}

TEST(ValueCodec, DecimalsReadBackAtTheColumnsScale) {
    // The result is the value times ten to the scale, rounded to a whole number: 12.345 at scale 2
    // is 1234.5 and gives 1235.
    EXPECT_EQ(parseScaled("12.345", 2), 1235);
    EXPECT_EQ(parseScaled("-12.344", 2), -1234);
    EXPECT_EQ(parseScaled("12", 4), 120000);
    // The exponent is applied before the scale: 150 at one decimal is 1500.
    EXPECT_EQ(parseScaled("1.5e2", 1), 1500);
    EXPECT_FALSE(parseScaled("abc", 2));
    // Twenty digits do not fit in 64 bits, so the result is empty, not a wrapped number.
    EXPECT_FALSE(parseScaled("99999999999999999999", 0));
    EXPECT_EQ(decimalValue("12.3400", 4).asCurrency().scaled, 123400);
    // Currency counts ten-thousandths. The binary sum is slightly above 0.3; rounding to two
    // decimals first gives 0.30, hence exactly 3000.
    EXPECT_EQ(decimalValue(0.1 + 0.2, 2).asCurrency().scaled, 3000);
    // Six decimals are more than the four Currency holds, so the value comes back as a double,
    // rounded to the column's scale.
    EXPECT_DOUBLE_EQ(decimalValue("1.1234567", 6).asDouble(), 1.123457);
    // Trailing zeros are dropped: -125000 ten-thousandths is -12.5, not -12.5000.
    EXPECT_EQ(currencyText(Currency{-125000}), "-12.5");
    EXPECT_EQ(currencyText(Currency{1}), "0.0001");
}

TEST(ValueCodec, DeclaredTypesGiveKindsAndSizes) {
    auto t = typeFromDeclaration("VARCHAR(20)");
    EXPECT_EQ(t.kind, ValueKind::Text);
    EXPECT_EQ(t.width, 20);
    t = typeFromDeclaration("numeric(15,4)");
    EXPECT_EQ(t.kind, ValueKind::Decimal);
    EXPECT_EQ(t.scale, 4);
    // Without a declared scale the result is -1, which keeps it apart from a declared scale of
    // zero.
    EXPECT_EQ(typeFromDeclaration("NUMERIC").scale, -1);
    EXPECT_EQ(typeFromDeclaration("DATETIME").kind, ValueKind::Date);
    EXPECT_EQ(typeFromDeclaration("INTEGER").kind, ValueKind::Integer);
    // A column with no declared type gets the Native kind instead of an error.
    EXPECT_EQ(typeFromDeclaration("").kind, ValueKind::Native);
}

}  // namespace
}  // namespace orv::db
