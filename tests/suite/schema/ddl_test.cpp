// The generated DDL and the upgrade plan on real SQLite and PostgreSQL
// databases, and the stored value forms read back through both engines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/com/com_error.h"
#include "suite/schema/stored_value.h"
#include "tests/suite/schema/engines.h"
#include "tests/support/expect_error.h"

namespace orv::schema {
namespace {

using test::Db;

// Runs upgrades and stored values against live databases, once for SQLite and once for PostgreSQL.
// For each Schema test SetUp calls open(), which hands over a new connection object, or null when
// ORV_TEST_PG_URI is unset or empty; the PostgreSQL runs are then skipped and the SQLite ones
// still count. Tests about older databases create their tables first and call upgrade()
// afterwards, then read the result back and often upgrade again to see that nothing is left to do.
// Amounts and dates pass through encode() on the way in and decode() on the way out. The two plain
// tests at the end need no database.
std::unique_ptr<Db> open(Engine e) {
    if (e == Engine::SQLite) return std::make_unique<test::SqliteDb>();
    const char* uri = std::getenv("ORV_TEST_PG_URI");
    if (!uri || !*uri) return nullptr;
    return std::make_unique<test::PgDb>(uri);
}

// GoogleTest builds a new fixture object for each test and engine, so db is not shared between
// tests. GetParam() tells which engine the current run uses.
class Schema : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        db = open(GetParam());
        // A skip raised in SetUp keeps the test body from running, which is why the bodies use db
        // without a null check.
        if (!db) GTEST_SKIP() << "ORV_TEST_PG_URI names no PostgreSQL server (scripts/test starts one)";
    }
    // Column names of a table in the database's order.
    std::vector<std::string> columnsInDb(const std::string& table) {
        // PostgreSQL folds unquoted names to lower case and lists them that way, so the table name
        // is folded before the search, and current_schema() keeps out tables of the same name in
        // other schemas. A table that does not exist gives an empty list on both engines.
        std::vector<test::Row> rows =
            GetParam() == Engine::SQLite
                ? db->run("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table})
                : db->run("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = ? ORDER BY ordinal_position",
                          {lowerCase(table)});
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(*r[0]);
        return out;
    }
    static std::string lowerCase(std::string s) {
        // The cast to unsigned char matters because tolower is undefined for negative values,
        // which a plain char can hold.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // The spelling the database reports: ExtensionId stays as it is on SQLite and becomes
    // extensionid on PostgreSQL.
    std::string spelled(const std::string& name) const {
        return GetParam() == Engine::SQLite ? name : lowerCase(name);
    }
    std::unique_ptr<Db> db;
};

TEST_P(Schema, FreshDatabaseGetsEveryTableAndASecondRunChangesNothing) {
    // upgrade() answers two counts, the schema statements it ran and the seed rows it wrote.
    auto [statements, seeded] = db->upgrade();
    size_t indexes = 0;  // a statement per table or view and per secondary index
    for (const auto& t : tables()) indexes += t.indexes.size();
    // Makes sure the index part of the sum is not zero, or the count below would say nothing about
    // indexes.
    EXPECT_GT(indexes, 0u);
    // PostgreSQL adds the references once every table exists; SQLite creates them with their tables.
    const size_t references = GetParam() == Engine::PostgreSQL ? schema::references().size() : 0;
    EXPECT_EQ(statements, tables().size() + indexes + references);
    long seeds = 0;  // every seed row of the catalogue is written once
    for (const auto& t : tables()) seeds += static_cast<long>(t.seeds.size());
    EXPECT_EQ(seeded, seeds);
    for (const auto& t : tables()) {
        SCOPED_TRACE(t.name);
        std::vector<std::string> want;
        for (const auto& c : t.columns) want.push_back(spelled(c.name));
        // Compares the order of the columns too, not just their names.
        EXPECT_EQ(columnsInDb(t.name), want);
    }
    EXPECT_EQ(*db->run("SELECT COUNT(*) FROM SY_CAMPICALCOLATI")[0][0], "1");
    auto msg = db->run("SELECT des_messaggio FROM SY_MESSAGGI WHERE num_messaggio = ?", {"-2147211924"});
    ASSERT_EQ(msg.size(), 1u);
    EXPECT_EQ(*msg[0][0], "Attenzione! Esiste un prospect collegato.");

    // The second run must find nothing to create and no seed to write; the row count below
    // confirms that the seed was not doubled.
    auto again = db->upgrade();
    EXPECT_EQ(again.first, 0u);
    EXPECT_EQ(again.second, 0);
    EXPECT_EQ(*db->run("SELECT COUNT(*) FROM SY_CAMPICALCOLATI")[0][0], "1");
}

TEST_P(Schema, UpgradeAddsMissingColumnsKeepsRowsAndRecreatesAChangedView) {
    // Stands for an older database: a table with 2 of its columns, holding a row, and a view with
    // a different definition.
    db->run("CREATE TABLE CO_VETTORI (ExtensionId VARCHAR(38), cod_vettore VARCHAR(20) NOT NULL, "
            "PRIMARY KEY (cod_vettore))");
    db->run("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", {"V1"});
    db->run("CREATE VIEW VW_PIACONT AS SELECT 1 AS cod_piacont");
    DbState before = db->state();
    // Works from the state alone and has no connection, so the plan can be examined here before
    // upgrade() changes the database.
    auto plan = upgradePlan(before, GetParam());
    size_t alters = 0;
    // Each comparison adds 0 or 1, which counts the plan's ALTER statements for this table.
    for (const auto& s : plan.schema) alters += s.sql.starts_with("ALTER TABLE CO_VETTORI ADD COLUMN ");
    // ExtensionId and cod_vettore are there already, so of the 27 columns 25 must be added, one
    // statement each.
    EXPECT_EQ(alters, table("CO_VETTORI").columns.size() - 2);

    db->upgrade();
    EXPECT_EQ(columnsInDb("CO_VETTORI").size(), table("CO_VETTORI").columns.size());
    auto row = db->run("SELECT cod_vettore, prg_net, ind_stato_onoff FROM CO_VETTORI");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(*row[0][0], "V1");
    EXPECT_EQ(*row[0][1], "0");  // the defaults fill the existing row
    EXPECT_EQ(*row[0][2], "1");
    db->run("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES (?, ?)", {"01", "Cassa"});
    // The old view had no des_piacont, so this query would fail had the view not been replaced.
    auto view = db->run("SELECT cod_piacont, des_piacont, des_piacont_var FROM VW_PIACONT");
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(*view[0][1], "Cassa");
    // An empty optional is how a Null comes back.
    EXPECT_FALSE(view[0][2]);
    // Shows that the new view is recognised as current; otherwise it would be recreated at each
    // upgrade.
    EXPECT_EQ(db->upgrade().first, 0u);
}

// The detail rows of a record are read by its key in their own order: an
// existing table without its index gets it, and the engine's plan then
// searches by it with no sort of its own.
TEST_P(Schema, AnExistingTableGetsItsMissingIndex) {
    // The table starts with its key alone, so the upgrade has to add the columns the index covers
    // before it can create the index.
    db->run("CREATE TABLE CO_CLIFOR_BANCHE (guid_banche VARCHAR(38) NOT NULL, PRIMARY KEY (guid_banche))");
    db->upgrade();
    EXPECT_TRUE(db->state().hasIndex("CO_CLIFOR_BANCHE_IX1"));
    EXPECT_EQ(db->upgrade().first, 0u);
    // EXPLAIN QUERY PLAN and the wording searched for below are SQLite's, so PostgreSQL stops
    // here.
    if (GetParam() != Engine::SQLite) return;
    struct Case {
        const char* index;
        const char* query;
    } cases[] = {
        {"CO_CLIFOR_BANCHE_IX1",
         "SELECT guid_banche FROM CO_CLIFOR_BANCHE WHERE ind_clifor = 'C' AND cod_clifor = '1' ORDER BY cod_tipo_pag"},
        {"CO_CLIFOR_SALDI_V_IX1",
         "SELECT val_saldo_progr FROM CO_CLIFOR_SALDI_V WHERE ind_clifor = 'C' AND cod_clifor = '1' "
         "ORDER BY num_esercizio DESC, cod_attivita_cont ASC"},
        {"CA_ANAGRAFICHE_STO_IX1",
         "SELECT des_ragsoc FROM CA_ANAGRAFICHE_STO WHERE cod_anagra = '1' ORDER BY dat_fine_validita DESC"},
    };
    for (const Case& c : cases) {
        std::string plan;
        // The last column of each plan row holds the readable description.
        for (const auto& r : db->run(std::string("EXPLAIN QUERY PLAN ") + c.query)) plan += *r.back() + "\n";
        // SQLite writes USING COVERING INDEX when the index alone can answer a query. Adding the
        // selected column to an index would therefore change the text and fail this check.
        EXPECT_NE(plan.find(std::string("USING INDEX ") + c.index), std::string::npos) << plan;
        // SQLite reports a separate sort as a temporary B-tree, so its absence means the index
        // already delivers the rows in the requested order.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

// A database made before the references gets them: the rows it holds stay as
// they are, even one that refers to nothing, and from then on a commit that
// leaves a reference pointing at nothing is refused, whatever the order of
// the writes inside it.
TEST_P(Schema, AnExistingDatabaseGetsItsReferencesCheckedFromThenOn) {
    // createStatement() writes no references, so these tables look like those of an older database
    // and accept the orphan row inserted next.
    for (const char* name : {"CA_ANAGRAFICHE", "CA_SEDI", "CO_SEDI_AGE"})
        db->run(createStatement(table(name), GetParam()));
    db->run("INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede) VALUES (?, ?, ?)", {"GONE", "D", "1"});
    db->upgrade();
    const DbState after = db->state();
    // Matched by table and parent, not by the name of the reference, which appears only in the
    // failure message.
    for (const auto& r : schema::references()) EXPECT_TRUE(after.hasReference(r.table, r.parent)) << r.name;
    EXPECT_EQ(db->upgrade().first, 0u);
    EXPECT_EQ(db->run("SELECT cod_anagra_sede FROM CA_SEDI").size(), 1u);

    const std::string site = "INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede) VALUES (?, ?, ?)";
    // Outside a transaction the statement commits by itself, so the missing parent is refused at
    // once.
    EXPECT_THROW(db->run(site, {"NONE", "D", "1"}), std::runtime_error);
    db->run("BEGIN");
    // The child goes in before its parent. This works because the check waits for COMMIT, by which
    // time S1 exists.
    db->run(site, {"S1", "D", "1"});
    db->run("INSERT INTO CA_ANAGRAFICHE (cod_anagra) VALUES (?)", {"S1"});
    db->run("COMMIT");
    db->run("BEGIN");
    db->run("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", {"S1"});
    // The DELETE itself passes; the refusal comes at COMMIT, when the CA_SEDI row of S1 would be
    // left without its parent.
    EXPECT_THROW(db->run("COMMIT"), std::runtime_error);
    // SQLite leaves the transaction open after a refused COMMIT, so it must be ended by hand.
    // PostgreSQL has already rolled back by then.
    if (GetParam() == Engine::SQLite) db->run("ROLLBACK");
    EXPECT_EQ(db->run("SELECT cod_anagra FROM CA_ANAGRAFICHE").size(), 1u);
}

// An empty reference text that an earlier version kept refers to nothing: the
// upgrade makes it Null, as the database service now writes it, and a second
// upgrade finds nothing more to mend.
TEST_P(Schema, AnEmptyReferenceKeptFromBeforeBecomesNull) {
    for (const char* name : {"CA_ANAGRAFICHE", "CO_VETTORI", "CO_VETTORI_MEZ"})
        db->run(createStatement(table(name), GetParam()));
    // Gives the second vehicle a real owner, so that its reference has to survive the upgrade
    // unchanged.
    db->run("INSERT INTO CA_ANAGRAFICHE (cod_anagra) VALUES (?)", {"S1"});
    const std::string vehicle = "INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr) VALUES (?, ?, ?)";
    db->run(vehicle, {"V1", "AA000AA", ""});
    db->run(vehicle, {"V1", "BB111BB", "S1"});
    long mended = 0;
    db->upgrade(&mended);
    // One of the two vehicles has an empty cod_propr, and the count covers that row alone.
    EXPECT_EQ(mended, 1);
    const auto owners = db->run("SELECT sig_targa, cod_propr FROM CO_VETTORI_MEZ ORDER BY sig_targa");
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_FALSE(owners[0][1].has_value());
    EXPECT_EQ(owners[1][1], "S1");
    // Reset so that the 1 from the first run cannot be taken for a result of the second.
    mended = 0;
    EXPECT_EQ(db->upgrade(&mended).first, 0u);
    EXPECT_EQ(mended, 0);
}

TEST_P(Schema, AMissingKeyColumnCannotBeAdded) {
    // The table exists without its key column. The refusal comes while the plan is made, before a
    // statement runs, and the error names the column.
    db->run("CREATE TABLE CO_VETTORI (ExtensionId VARCHAR(38))");
    ::orv::test::expectError([&] { upgradePlan(db->state(), GetParam()); }, 5, ::testing::HasSubstr("cod_vettore"));
}

TEST_P(Schema, StoredAmountsAndDatesReadBackAndCompareAlike) {
    db->upgrade();
    const Table& t = table("CO_VETTORI");
    const Column& amount = *t.column("val_campo_libero7");
    const Column& date = *t.column("dat_iscr_auto");
    struct Case {
        const char* code;
        const char* amount;   // as written
        const char* amountBack;
        const char* date;
        const char* dateBack;
    };
    // Amounts are rounded to 4 decimals, halves away from zero, so -0.00005 gives -0.0001 and
    // 10.00004 gives 10; trailing zeros are dropped. D is the largest amount that fits, 11 whole
    // digits and 4 decimals. Dates gain a missing time as midnight and missing seconds as 00,
    // while fractions of a second are cut, not rounded: 59.75 stays 59.
    const Case cases[] = {
        {"A", "0.1", "0.1", "2024-02-29", "2024-02-29 00:00:00"},
        {"B", "12.5000", "12.5", "2024-01-31 13:05", "2024-01-31 13:05:00"},
        {"C", "-0.00005", "-0.0001", "2023-12-31T23:59:59.75", "2023-12-31 23:59:59"},
        {"D", "99999999999.9999", "99999999999.9999", "1800-01-01 00:00:00", "1800-01-01 00:00:00"},
        {"E", "9", "9", "3000-12-31", "3000-12-31 00:00:00"},
        {"F", "10.00004", "10", "2024-03-01", "2024-03-01 00:00:00"},
    };
    for (const auto& c : cases)
        db->run("INSERT INTO CO_VETTORI (cod_vettore, val_campo_libero7, dat_iscr_auto) VALUES (?, ?, ?)",
                {c.code, encode(amount, c.amount), encode(date, c.date)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto r = db->run("SELECT val_campo_libero7, dat_iscr_auto FROM CO_VETTORI WHERE cod_vettore = ?", {c.code});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(decode(amount, *r[0][0]), c.amountBack);
        EXPECT_EQ(decode(date, *r[0][1]), c.dateBack);
    }
    // Amounts compare as numbers (9 < 10) and dates by time on both engines.
    auto big = db->run("SELECT cod_vettore FROM CO_VETTORI WHERE val_campo_libero7 > ? ORDER BY cod_vettore",
                       {encode(amount, "9.5")});
    // B is 12.5, D is 99999999999.9999 and F is 10. Compared as text, 12.5 and 10 would come
    // before 9.5 and be lost.
    ASSERT_EQ(big.size(), 3u);
    EXPECT_EQ(*big[0][0], "B");
    EXPECT_EQ(*big[1][0], "D");
    EXPECT_EQ(*big[2][0], "F");
    auto inRange = db->run(
        "SELECT cod_vettore FROM CO_VETTORI WHERE dat_iscr_auto >= ? AND dat_iscr_auto <= ? ORDER BY cod_vettore",
        {encode(date, "2024-01-01"), encode(date, "2024-02-29")});
    // Both ends count: A, at midnight on 29 February, equals the upper bound. A time later that
    // day would fall outside it.
    ASSERT_EQ(inRange.size(), 2u);
    EXPECT_EQ(*inRange[0][0], "A");
    EXPECT_EQ(*inRange[1][0], "B");
    // A date key matches whatever form the caller wrote it in.
    db->run("INSERT INTO CA_ANAGRAFICHE (cod_anagra) VALUES (?)", {"S1"});
    db->run("INSERT INTO CA_DELEG_INTRA (cod_anagra, data_invio) VALUES (?, ?)",
            {"S1", encode(*table("CA_DELEG_INTRA").column("data_invio"), "2024-05-02")});
    // Written as a plain date and searched for with a T and a time, the two encoded values must
    // still compare equal.
    EXPECT_EQ(db->run("SELECT cod_anagra FROM CA_DELEG_INTRA WHERE data_invio = ?",
                      {encode(*table("CA_DELEG_INTRA").column("data_invio"), "2024-05-02T00:00:00")})
                  .size(),
              1u);
}

TEST_P(Schema, TraceRowsAreNumberedByTheEngine) {
    db->upgrade();
    // prg_trace is left out of the INSERT so that the engine supplies it.
    for (auto text : {"FWK_STAMPE | BEGIN", "FWK_STAMPE | END"})
        db->run("INSERT INTO SY_TRACE (dat_trace, cod_utente, des_trace) VALUES (?, ?, ?)",
                {"2024-01-01 10:00:00", "admin", text});
    auto rows = db->run("SELECT prg_trace, des_trace FROM SY_TRACE ORDER BY prg_trace");
    ASSERT_EQ(rows.size(), 2u);
    // Asks for different numbers that rise in the order of writing, but not for a first value or
    // an unbroken run.
    EXPECT_NE(*rows[0][0], *rows[1][0]);
    EXPECT_EQ(*rows[1][1], "FWK_STAMPE | END");
}

// The function supplies the ending of each test name, so a failure shows its engine instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Engines, Schema, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL"; });

TEST(Ddl, PrimaryKeysOnlyAndEngineTypes) {
    for (const auto& t : tables())
        for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
            auto sql = createStatement(t, e);
            // Holds on both engines. The tests above that imitate a database without references
            // rely on it.
            EXPECT_EQ(sql.find("REFERENCES"), std::string::npos) << sql;
            EXPECT_EQ(sql.find("FOREIGN"), std::string::npos) << sql;
            // A view has neither a CREATE TABLE beginning nor a primary key.
            if (!t.view) {
                EXPECT_TRUE(sql.starts_with("CREATE TABLE IF NOT EXISTS " + t.name + " (")) << sql;
                EXPECT_NE(sql.find("PRIMARY KEY ("), std::string::npos) << sql;
            }
        }
    const Table& v = table("CO_VETTORI");
    EXPECT_EQ(sqlType(*v.column("val_campo_libero7"), Engine::PostgreSQL), "NUMERIC(15,4)");
    // Whole seconds, in step with encode(), which cuts fractions first. PostgreSQL left to itself
    // would round 23:59:59.75 up to the next midnight.
    EXPECT_EQ(sqlType(*v.column("dat_obsoleto"), Engine::PostgreSQL), "TIMESTAMP(0)");
    EXPECT_EQ(sqlType(*v.column("dat_obsoleto"), Engine::SQLite), "DATETIME");
    EXPECT_EQ(sqlType(*v.column("cod_vettore"), Engine::SQLite), "VARCHAR(20)");
    // BY DEFAULT still lets a statement supply its own number, which ALWAYS would refuse.
    EXPECT_NE(createStatement(table("SY_TRACE"), Engine::PostgreSQL).find("GENERATED BY DEFAULT AS IDENTITY"),
              std::string::npos);
}

TEST(StoredValue, BadValuesAreRefusedWithClearErrors) {
    const Table& v = table("CO_VETTORI");
    struct Case {
        const char* column;
        const char* value;
        int32_t number;
    };
    // The error number tells the kinds of failure apart: Overflow for a number too large for the
    // column, TypeMismatch for text that is no valid number or date, InvalidCall for text that is
    // too long. 2023 is no leap year, so its 29 February is refused, whereas that of 2024 is
    // stored in the test above.
    const Case cases[] = {
        {"val_campo_libero7", "100000000000", vberr::Overflow},  // 12 whole digits in NUMERIC(15,4)
        {"val_campo_libero7", "99999999999.99995", vberr::Overflow},  // rounds up past the limit
        {"val_campo_libero7", "12,5", vberr::TypeMismatch},
        {"val_campo_libero7", "", vberr::TypeMismatch},
        {"dat_obsoleto", "2023-02-29", vberr::TypeMismatch},
        {"dat_obsoleto", "31/12/2023", vberr::TypeMismatch},
        {"dat_obsoleto", "2023-12-31 24:00:00", vberr::TypeMismatch},
        {"cod_vettore", "ABCDEFGHIJKLMNOPQRSTU", vberr::InvalidCall},  // 21 characters, width 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.value);
        ::orv::test::expectError([&] { encode(*v.column(c.column), c.value); }, c.number, ::testing::HasSubstr(c.column));
    }
    // Width counts characters, not bytes.
    EXPECT_EQ(encode(*v.column("cod_vettore"), "èèèèèèèèèèèèèèèèèèèè"), "èèèèèèèèèèèèèèèèèèèè");
    // The blank in front is dropped before the number is stored.
    EXPECT_EQ(encode(*table("CO_SEDI_AGE").column("cdn_sede"), " 42"), "42");
    // One more than 2147483647, the largest signed 32-bit integer.
    EXPECT_THROW(encode(*table("CO_SEDI_AGE").column("cdn_sede"), "2147483648"), ComError);
    // SQLite can show a floating-point value with an exponent, so decode() has to turn it into
    // plain digits: 1.5 times 1000 is 1500.
    EXPECT_EQ(decode(*v.column("val_campo_libero7"), "1.5e+3"), "1500");
}

}  // namespace
}  // namespace orv::schema
