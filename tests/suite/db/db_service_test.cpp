// The database service on both engines, called late-bound by ProgID as the
// components call it: connection nesting, transactions, reads with field
// metadata, statements, batch writes and their refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "tests/support/db_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Fixture for the tests that run on both engines. db_ is the service under test and tx_ the
// transaction object that holds its connection, so state such as an open connection or transaction
// carries over from one run() to the next within a test. raw() and scalar(), from the base, go
// round tx_: tests use them to prepare rows, to play another user and to check what was stored.
class DbService : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base only leaves the base's own SetUp. Without this check the
        // lines below would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        // Only the tables that most tests share are made here. A test that needs another one
        // creates it itself, as the CO_CLIFOR test does.
        createTables({"CO_VETTORI", "CO_VETTORI_MEZ", "SY_TRACE"});
        db_ = newService();
        tx_ = newTransaction();
    }

    // Puts tx_ by reference in front of the arguments, so callers write the list from the member's
    // second parameter on: run("ApriCn", {Variant("")}) calls ApriCn(tx_, ""). A by-reference
    // Variant inside args still points at the caller's variable, which is how modes and clones
    // come back.
    Variant run(std::string_view member, std::vector<Variant> args) {
        std::vector<Variant> all{Variant::byRef(tx_)};
        for (auto& a : args) all.push_back(std::move(a));
        return call(db_, member, all);
    }
    // Gives the mode that the matching close() must hand back: 1 when this call opened the
    // connection, 0 when it was open already.
    Variant open() { return run("ApriCn", {Variant("")}); }
    // The mode is taken by value, so the by-reference argument points at this local copy and the
    // caller's variable keeps its number whatever the call does to it.
    void close(Variant mode) { run("ChiudiCn", {Variant::byRef(mode)}); }
    // Values go in as one array Variant, one element for each marker. The default is a missing
    // argument, which binds nothing and differs from an empty or Null value.
    Ref<ado::Recordset> read(const std::string& sql, Variant values = Variant::missing()) {
        return run("ApriRecordset", {Variant(sql), values}).asObject<ado::Recordset>();
    }
    // Returns the number the service reports for the statement, which is 1 for a one-row insert.
    int32_t exec(const std::string& sql, Variant values = Variant::missing()) {
        return run("EseguiSQL", {Variant(sql), values}).asLong();
    }
    // A carrier through the service, on the transaction object's connection.
    void insertThroughService(const std::string& code) {
        exec("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant(code)})));
    }
    // Inserts through raw(), so the row belongs to no transaction of tx_ and a rollback there
    // leaves it in place. cod_vettore is the key: a second carrier with the same code is refused.
    // prg_net starts at 1, the value from which the batch tests count.
    void insertCarrier(const std::string& code, const std::string& plate = "AB123CD") {
        raw().execute("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, prg_net) VALUES (?, ?, 1)",
                      std::vector<Variant>{Variant(code), Variant(plate)});
    }
    bool connectionOpen() { return getProperty(tx_, "ConnessioneAperta").asBool(); }

    Variant db_, tx_;
};

// The mode decides what a close does. The outer open returns 1 and the inner one 0, so closing
// with 0 leaves the connection alone and only closing with 1 ends it. Swapping the two modes would
// cut the connection under the outer caller.
TEST_P(DbService, NestedOpenAndCloseLeaveTheOuterConnectionOpen) {
    Variant outer = open();
    EXPECT_EQ(outer.asLong(), 1);
    Variant inner = run("ApriConnessione", {Variant("")});  // the other name of the same operation
    EXPECT_EQ(inner.asLong(), 0);
    close(inner);
    EXPECT_TRUE(connectionOpen());
    insertCarrier("V1");
    EXPECT_EQ(read("SELECT cod_vettore FROM CO_VETTORI")->RecordCount(), 1);
    close(outer);
    EXPECT_FALSE(connectionOpen());
}

TEST_P(DbService, OpenModeComesBackThroughTheByReferenceFormToo) {
    Variant mode;
    // Here the mode is a third, by-reference argument. The variable starts Empty and the call must
    // fill it, since the return value is not looked at.
    run("ApriConnessione", {Variant(""), Variant::byRef(mode)});
    EXPECT_EQ(mode.asLong(), 1);
    run("ChiudiConnessione", {Variant::byRef(mode)});
    EXPECT_FALSE(connectionOpen());
}

// The cases share tx_ and depend on their order. The second opens a connection and raises before
// any close, and the third begins a transaction whose repeat raises. That first begin is what the
// lines after the loop find still open and then end.
TEST_P(DbService, MisusedOpenCloseBeginAndEndRaiseClearErrors) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* text;
    };
    Variant one(int32_t{1});
    std::vector<Case> cases = {
        {"close without open", [&] { close(one); }, "not open"},
        {"end without begin", [&] { open(); run("TerminaTransazione", {Variant(true)}); }, "no transaction"},
        {"second begin", [&] { run("IniziaTransazione", {}); run("IniziaTransazione", {}); }, "already open"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the text is compared, as the error number is not part of what this test fixes.
        expectError(c.act, anyNumber, HasSubstr(c.text));
    }
    // The first begin still holds and ends normally.
    EXPECT_TRUE(getProperty(tx_, "TransazioneAperta").asBool());
    run("TerminaTransazione", {Variant(false)});
    EXPECT_FALSE(getProperty(tx_, "TransazioneAperta").asBool());
}

TEST_P(DbService, ParametersBindInOrderAndExtraValuesAreIgnored) {
    insertCarrier("V1", "P1");
    insertCarrier("V2", "P2");
    // One marker and three values: "V2" takes the marker, while the text and the number after it
    // have no marker and are dropped without an error. The reverse, two markers and one value,
    // raises.
    auto rs = read("SELECT cod_vettore, sig_targa FROM CO_VETTORI WHERE cod_vettore = ?",
                   Variant(SafeArray::of({Variant("V2"), Variant("unused"), Variant(int32_t{7})})));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("sig_targa").Value().asString(), "P2");
    // Missing means no values at all.
    EXPECT_EQ(read("SELECT cod_vettore FROM CO_VETTORI")->RecordCount(), 2);
    // Fewer values than markers is refused.
    EXPECT_THROW(read("SELECT cod_vettore FROM CO_VETTORI WHERE cod_vettore = ? AND sig_targa = ?",
                      Variant(SafeArray::of({Variant("V1")}))),
                 ComError);
}

TEST_P(DbService, AQuoteInABoundValueReachesTheTableUnchanged) {
    // The text holds what would break a statement if it were pasted in: both kinds of quote, a
    // comment start, a semicolon and a question mark that could pass for another marker.
    const std::string tricky = "O'Brien \"x\" -- ?; DROP";
    exec("INSERT INTO CO_VETTORI (cod_vettore, des_campo_libero1) VALUES (?, ?)",
         Variant(SafeArray::of({Variant("Q1"), Variant(tricky)})));
    EXPECT_EQ(scalar("SELECT des_campo_libero1 FROM CO_VETTORI WHERE cod_vettore = 'Q1'").asString(), tricky);
    // Binding the same text in a condition shows that it also compares equal to what was stored,
    // not only that it was stored.
    auto rs = read("SELECT cod_vettore FROM CO_VETTORI WHERE des_campo_libero1 = ?", Variant(SafeArray::of({Variant(tricky)})));
    EXPECT_EQ(rs->RecordCount(), 1);
}

// Texts come back byte for byte: empty, held in a cell, long, and with letters
// of more than one byte.
const std::vector<std::string> kTexts{"", "ab", "citt\xc3\xa0 e perch\xc3\xa9",
                                      std::string(120, 'x') + "\xc3\xa8\xe2\x82\xac" + std::string(60, 'y')};

TEST_P(DbService, TextsReadBackExactly) {
    // The keys T0 to T3 sort in the order of kTexts, so the read below can walk both side by side.
    // That holds for up to ten texts, because "T10" would sort before "T2". The long text has 182
    // characters in 185 bytes, so a length counted in characters would cut it.
    for (size_t i = 0; i < kTexts.size(); ++i)
        raw().execute("INSERT INTO CO_VETTORI (cod_vettore, des_campo_libero1) VALUES (?, ?)",
                      std::vector<Variant>{Variant("T" + std::to_string(i)), Variant(kTexts[i])});
    Variant mode = open();
    auto rs = read("SELECT cod_vettore, des_campo_libero1 FROM CO_VETTORI ORDER BY cod_vettore");
    for (const std::string& expected : kTexts) {
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Fields("des_campo_libero1").Value().asString(), expected);
        rs->MoveNext();
    }
    close(mode);
}

// A connection for work never creates a SQLite database nor takes an empty
// file for one: each is a Connection error that names the file, and nothing
// is written. Only a connection that creates (orvhost init) makes the file.
// A connection knows when its file was moved away or replaced under it.
TEST(SqliteFiles, WorkNeverCreatesADatabaseAndAConnectionKnowsItsFileWasReplaced) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("orv-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Removes the directory on any way out of the test, a failed assertion included. It is
    // declared before the connections, so they are destroyed, and their files closed, before the
    // directory goes.
    struct Remove {
        fs::path d;
        ~Remove() { fs::remove_all(d); }
    } remove{dir};
    const fs::path file = dir / "company.db", moved = dir / "moved.db";
    const std::string setting = "sqlite:" + file.string();
    // Passes only if connecting raises a Connection error whose text holds both the full path and
    // the given reason. An open that succeeds is recorded as a failure and the test goes on.
    auto refused = [&](const char* says) {
        try {
            db::connect(setting);
            ADD_FAILURE() << "opened";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), db::dberr::Connection);
            EXPECT_THAT(e.description(), AllOf(HasSubstr(file.string()), HasSubstr(says)));
        }
    };
    refused("it does not exist (orvhost init creates it)");
    // The refused attempt must not leave a file behind, otherwise the next attempt would fail for
    // being empty instead of missing.
    EXPECT_FALSE(fs::exists(file));
    { std::ofstream empty(file); }
    refused("is empty (orvhost init creates it)");
    EXPECT_EQ(fs::file_size(file), 0u);
    fs::remove(file);

    auto made = db::connect(setting, db::Open::Create);
    // SQLite can leave a new file at zero bytes until something is written to it, and an empty
    // file is refused, as shown above. Creating a table gives the second connection a real
    // database to open.
    made->execute("CREATE TABLE t (k INTEGER)", {});
    auto work = db::connect(setting);
    EXPECT_FALSE(work->fileReplaced());
    // From here on the open connection stays the same while the name changes under it. Moved away
    // counts as replaced; moved back it is the same file again and no longer counts.
    fs::rename(file, moved);
    EXPECT_TRUE(work->fileReplaced());
    refused("it does not exist");
    fs::rename(moved, file);
    EXPECT_FALSE(work->fileReplaced());
    // The copy has the same content under the same name and still counts as replaced. What matters
    // is which file it is, not what it holds: the connection goes on with the old file while new
    // ones would open the copy.
    fs::copy_file(file, moved);
    fs::rename(moved, file);
    EXPECT_TRUE(work->fileReplaced());
}

// A SQLite file that keeps its texts in UTF-16 reads the same texts, on the
// connection that made it so and on a later one.
TEST(SqliteTexts, AUtf16FileReadsTheSameTexts) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("orv-utf16-" + std::to_string(::getpid()) + ".db");
    struct Remove {
        fs::path f;
        // A SQLite database in write-ahead mode keeps two side files next to the main one.
        // Removing a name that does not exist is no error, so all three are tried.
        ~Remove() {
            for (const char* end : {"", "-wal", "-shm"}) fs::remove(f.string() + end);
        }
    } remove{file};
    auto made = db::connect("sqlite:" + file.string(), db::Open::Create);
    made->execute("PRAGMA encoding = 'UTF-16le'", {});
    made->execute("CREATE TABLE t (k INTEGER, x TEXT)", {});
    for (size_t i = 0; i < kTexts.size(); ++i)
        made->execute("INSERT INTO t (k, x) VALUES (?, ?)",
                      std::vector<Variant>{Variant(static_cast<int32_t>(i)), Variant(kTexts[i])});
    auto later = db::connect("sqlite:" + file.string());
    auto encoding = later->query("PRAGMA encoding", {});
    ASSERT_TRUE(encoding->next());
    ASSERT_EQ(encoding->value(0).asString(), "UTF-16le");
    encoding.reset();
    // Both connections read the same rows: the one that set the encoding itself and the one that
    // only found it in the file.
    for (db::Connection* c : {made.get(), later.get()}) {
        auto rows = c->query("SELECT x FROM t ORDER BY k", {});
        for (const std::string& expected : kTexts) {
            ASSERT_TRUE(rows->next());
            EXPECT_EQ(rows->value(0).asString(), expected);
        }
        EXPECT_FALSE(rows->next());
    }
}

// The same statement run again: a value bound the first time must not stay
// behind where the next run gives Null, nor a text outlive the value it came from.
TEST_P(DbService, AStatementRunAgainBindsOnlyItsNewValues) {
    // One text for the three runs, so that a prepared statement can be used again with other
    // values. The second and third rows are picked to show leftovers of the first.
    const std::string sql = "INSERT INTO CO_VETTORI (cod_vettore, sig_targa, des_campo_libero1) VALUES (?, ?, ?)";
    {
        // The inner block ends the life of this text before the statement runs again. A binding
        // that kept only a pointer to it would then refer to freed memory.
        std::string longText(200, 'x');
        exec(sql, Variant(SafeArray::of({Variant("R1"), Variant("AB123CD"), Variant(longText)})));
    }
    // Null where the first run gave texts: a parameter skipped for being Null would keep "AB123CD"
    // and the 200 letters from R1.
    exec(sql, Variant(SafeArray::of({Variant("R2"), Variant(Null{}), Variant(Null{})})));
    exec(sql, Variant(SafeArray::of({Variant("R3"), Variant(int32_t{12}), Variant("short")})));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE cod_vettore = 'R2' AND sig_targa IS NULL "
                     "AND des_campo_libero1 IS NULL").asLong(), 1);
    EXPECT_EQ(scalar("SELECT des_campo_libero1 FROM CO_VETTORI WHERE cod_vettore = 'R1'").asString(),
              std::string(200, 'x'));
    // The plate of R3 was given as the number 12, in a place where the first run bound a text. The
    // text column gives it back as "12".
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'R3'").asString(), "12");
    EXPECT_EQ(scalar("SELECT des_campo_libero1 FROM CO_VETTORI WHERE cod_vettore = 'R3'").asString(), "short");
}

TEST_P(DbService, AValueOfAKindNoEngineBindsRaises13) {
    // The value is an object, the service itself, which has no form a column could hold. It must
    // raise a type mismatch instead of being turned into some text.
    expectError([&] { read("SELECT cod_vettore FROM CO_VETTORI WHERE cod_vettore = ?", Variant(SafeArray::of({Variant(db_)}))); },
                vberr::TypeMismatch);
}

TEST_P(DbService, IsNullCallRunsOnBothEngines) {
    insertCarrier("V1");
    // The two-argument ISNULL is SQL Server's form, which neither engine has built in, so the
    // statement runs only if the call is adapted on the way. insertCarrier leaves
    // des_campo_libero1 Null, which gives 'none'; the marker inside the second call must still get
    // its value, so 'given' wins over 'x'.
    auto rs = read("SELECT ISNULL(des_campo_libero1, 'none') AS descr, ISNULL(?, 'x') AS p FROM CO_VETTORI",
                   Variant(SafeArray::of({Variant("given")})));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("descr").Value().asString(), "none");
    EXPECT_EQ(rs->Fields("p").Value().asString(), "given");
}

TEST_P(DbService, ATransactionWhoseFirstStatementFailsOrThatRunsNothingEndsCleanly) {
    // T1 is stored outside the transaction, so it makes the first insert fail as a duplicate and
    // is still there after the rollback.
    insertCarrier("T1");
    Variant mode = open();
    run("IniziaTransazione", {});
    EXPECT_THROW(exec("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant("T1")}))),
                 ComError);  // the first statement of the transaction: a duplicate key
    // PostgreSQL refuses whatever follows an error in a transaction until it is rolled back,
    // wholly or to a savepoint. T2 going in shows that the failure before it was confined to its
    // own statement.
    insertThroughService("T2");
    run("TerminaTransazione", {Variant(false)});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 1);  // T2 went with the rollback

    for (bool commit : {true, false}) {  // nothing ran in it
        run("IniziaTransazione", {});
        run("TerminaTransazione", {Variant(commit)});
    }
    // A normal transaction after the empty ones: T3 joins T1, giving two rows, so neither the
    // commit nor the rollback of nothing left a state behind that stops the next begin.
    run("IniziaTransazione", {});
    insertThroughService("T3");
    run("TerminaTransazione", {Variant(true)});
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 2);
}

TEST_P(DbService, OneTextReadWithValuesOfChangingKindsReturnsEachKind) {
    insertCarrier("V1");
    Variant mode = open();  // one connection, so the text is reused
    // The marker stands alone in the select list, so nothing but the value tells its type. A type
    // settled by the first value, 42, must not be applied to "testo" or to the date when the same
    // text comes again.
    const std::string sql = "SELECT ? AS v FROM CO_VETTORI";
    // The whole number comes back in fourth place, after a text and a date, so returning to a kind
    // already seen is covered as well.
    const Variant values[] = {Variant(int32_t{42}), Variant("testo"), Variant(vb::DateSerial(2024, 2, 29)),
                              Variant(int32_t{7}), Variant(2.5)};
    for (const Variant& v : values) {
        auto rs = read(sql, Variant(SafeArray::of({v})));
        ASSERT_EQ(rs->RecordCount(), 1) << v.debugString();
        const Variant got = rs->Fields("v").Value();
        if (v.type() == VarType::Date)  // a computed column: SQLite gives the stored text of the date
            EXPECT_EQ(vb::CDate(got).serial, vb::CDate(v).serial);
        else
            EXPECT_EQ(vb::CStr(got), vb::CStr(v)) << v.debugString();
    }
    close(mode);
}

TEST_P(DbService, RefusedSqlRaisesTheEngineMessageWithTheStatement) {
    // Two parts are asked for: the engine's own message, known by the table name, and the full
    // statement in brackets after it.
    expectError([&] { exec("UPDATE NO_SUCH_TABLE SET x = 1"); }, anyNumber,
                AllOf(HasSubstr("NO_SUCH_TABLE"), HasSubstr("[SQL: UPDATE NO_SUCH_TABLE SET x = 1]")));
}

TEST_P(DbService, AFailedStatementInsideATransactionLeavesItUsable) {
    Variant mode = open();
    run("IniziaTransazione", {});
    exec("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant("T1")})));
    EXPECT_THROW(exec("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant("T1")}))),
                 ComError);  // duplicate key
    // A second kind of failure: this text cannot be parsed at all, while the duplicate before it
    // was a valid statement refused by the data. Neither may cost the transaction T1 or stop T2,
    // hence two rows after the commit.
    EXPECT_THROW(exec("SELECT nonsense FROM"), ComError);
    exec("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant("T2")})));
    run("TerminaTransazione", {Variant(true)});
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 2);
}

TEST_P(DbService, AReadAfterItsTableChangedShowsTheNewColumns) {
    // The connection stays open, so the second and third reads reuse the
    // statement of the first, which another connection's change has outdated.
    Variant mode = open();
    insertCarrier("V1");
    const std::string sql = "SELECT * FROM CO_VETTORI";
    // The number of columns is taken from the first read and not written as a constant, so the
    // test holds whatever the table's definition is.
    const size_t before = read(sql)->fieldInfos().size();
    raw().execute("ALTER TABLE CO_VETTORI ADD COLUMN des_aggiunta VARCHAR(10)", {});
    // Filling the new column lets the read be checked by its value too, not only by the longer
    // list of fields.
    raw().execute("UPDATE CO_VETTORI SET des_aggiunta = 'nuova'", {});
    auto outside = read(sql);
    ASSERT_EQ(outside->fieldInfos().size(), before + 1);
    EXPECT_EQ(outside->Fields("des_aggiunta").Value().asString(), "nuova");

    raw().execute("ALTER TABLE CO_VETTORI ADD COLUMN des_seconda VARCHAR(10)", {});
    run("IniziaTransazione", {});
    // The insert gives the transaction something to lose before the outdated statement is met. If
    // the retry started the transaction afresh, V2 would be missing from the two rows read below
    // and from the count after the commit.
    insertThroughService("V2");
    auto inside = read(sql);
    EXPECT_EQ(inside->fieldInfos().size(), before + 2);
    EXPECT_EQ(inside->RecordCount(), 2);
    run("TerminaTransazione", {Variant(true)});  // the transaction survived the retry
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 2);
}

TEST_P(DbService, ARefusedSingleRowBatchInsideATransactionLeavesItUsable) {
    Variant mode = open();
    run("IniziaTransazione", {});
    insertThroughService("T1");
    // The condition is never true, so the read returns no rows but does bring the fields, which is
    // what AddNew needs to build a row.
    auto rs = read("SELECT * FROM CO_VETTORI WHERE 1 = 0");
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant("T1"));  // the key is taken
    rs->Update();
    Variant rsv(rs);
    EXPECT_THROW(run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})}), ComError);
    // The refused row stays pending, so the caller can still correct it or write it again. The
    // count of two at the end is T1 and T2, from before and after the refusal.
    EXPECT_EQ(rs->pendingRows().size(), 1u);
    insertThroughService("T2");
    run("TerminaTransazione", {Variant(true)});
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 2);
}

TEST_P(DbService, AStatementInUseKeepsItsRowsWhileItsTextAndManyOthersRunAgain) {
    insertCarrier("V1");
    insertCarrier("V2");
    const std::string sql = "SELECT cod_vettore FROM CO_VETTORI ORDER BY cod_vettore";
    // Read straight on the connection, row by row, because this concerns a result that is still
    // being read. A recordset from the service has its rows already and would not show it.
    auto first = raw().query(sql, {});
    ASSERT_TRUE(first->next());
    EXPECT_EQ(first->value(0).asString(), "V1");
    auto second = raw().query(sql, {});  // the same text while the first is being read
    ASSERT_TRUE(second->next());
    EXPECT_EQ(second->value(0).asString(), "V1");
    // Each number makes a different text, which pushes older statements out of those kept. The two
    // that are still being read must survive that.
    for (int n = 0; n < 100; ++n) {  // more texts than the connection keeps prepared
        auto rows = raw().query("SELECT " + std::to_string(n) + " AS n FROM CO_VETTORI WHERE cod_vettore = ?",
                                std::vector<Variant>{Variant("V1")});
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(vb::CLng(rows->value(0)), n);
    }
    // Both readers stood on V1 before the hundred other statements. Each must now go on to its own
    // V2, so neither was reset, closed or moved by the other.
    ASSERT_TRUE(first->next());
    EXPECT_EQ(first->value(0).asString(), "V2");
    EXPECT_FALSE(first->next());
    ASSERT_TRUE(second->next());
    EXPECT_EQ(second->value(0).asString(), "V2");
    first.reset();
    second.reset();
    // With both readers released the text may run on a statement used before. It has to start
    // again at V1, not where the earlier reader stopped.
    auto again = raw().query(sql, {});
    ASSERT_TRUE(again->next());
    EXPECT_EQ(again->value(0).asString(), "V1");
}

TEST_P(DbService, RollbackUndoesAndCommitKeeps) {
    Variant mode = open();
    // The rollback goes first, so the commit also shows that a new transaction can begin after
    // one. The row R is undone and C is the only one left.
    for (bool commit : {false, true}) {
        run("IniziaTransazione", {});
        exec("INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant(commit ? "C" : "R")})));
        run("TerminaTransazione", {Variant(commit)});
    }
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 1);
    EXPECT_EQ(scalar("SELECT cod_vettore FROM CO_VETTORI").asString(), "C");
}

TEST_P(DbService, FieldsCarryCatalogueSpellingBaseTablesAndSizes) {
    // No vehicle is inserted, so the outer join leaves TargaMezzo Null. Its base table and column
    // must come from the statement's description and cannot be worked out from the row's values.
    insertCarrier("V1");
    auto rs = read("SELECT v.ExtensionId, v.cod_vettore, m.sig_targa AS TargaMezzo, 1 + 1 AS Due "
                   "FROM CO_VETTORI v LEFT JOIN CO_VETTORI_MEZ m ON m.cod_vettore = v.cod_vettore");
    const auto& f = rs->fieldInfos();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].name, "ExtensionId");
    EXPECT_EQ(f[0].baseTable, "CO_VETTORI");
    EXPECT_EQ(f[0].baseColumn, "ExtensionId");
    EXPECT_EQ(f[0].definedSize, 38);
    EXPECT_EQ(f[1].name, "cod_vettore");
    EXPECT_EQ(f[1].definedSize, 20);
    EXPECT_TRUE(f[1].isKey());
    // An alias changes the name only; base table and base column still point at the real column,
    // which a later write needs. The computed Due has no base table, so there is nowhere to write
    // it.
    EXPECT_EQ(f[2].name, "TargaMezzo");
    EXPECT_EQ(f[2].baseTable, "CO_VETTORI_MEZ");
    EXPECT_EQ(f[2].baseColumn, "sig_targa");
    EXPECT_EQ(f[3].name, "Due");
    EXPECT_EQ(f[3].baseTable, "");
    EXPECT_EQ(vb::CStr(rs->Properties("Unique Table")), "");  // two base tables
    // With a single base table the property is filled in by the read. With two it stays empty, and
    // a caller who wants to write must set it, as the batch test on a joined recordset does.
    auto single = read("SELECT cod_vettore, val_campo_libero7 FROM CO_VETTORI");
    EXPECT_EQ(vb::CStr(single->Properties("Unique Table")), "CO_VETTORI");
}

TEST_P(DbService, NamesComeBackInCatalogueSpellingFromAStarAndFromAliases) {
    createTables({"CO_CLIFOR"});
    // The mixed case of ind_CVS is the point: PostgreSQL folds unquoted names to lower case, so
    // without the catalogue's spelling the field would come back as ind_cvs.
    raw().execute("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, ind_CVS) VALUES ('C', 'X1', 'S')", {});
    auto star = read("SELECT * FROM CO_CLIFOR");
    EXPECT_GE(star->fieldIndex("ind_CVS"), 0);
    const auto& f = star->fieldInfos();
    // Compares the names exactly, so a field spelled ind_cvs is not accepted here.
    auto it = std::find_if(f.begin(), f.end(), [](const ado::FieldInfo& x) { return x.name == "ind_CVS"; });
    ASSERT_NE(it, f.end()) << "no field spelled ind_CVS";
    EXPECT_EQ(it->baseColumn, "ind_CVS");
    EXPECT_EQ(it->baseTable, "CO_CLIFOR");
    EXPECT_EQ(f.front().name, "ExtensionId");
    // Neither column is a plain table column, and NumeroRighe is found only in the alias, so the
    // spelling of a base column cannot supply these names.
    auto alias = read("SELECT MAX(ind_CVS) AS ind_CVS, COUNT(*) AS NumeroRighe FROM CO_CLIFOR");
    EXPECT_EQ(alias->fieldInfos()[0].name, "ind_CVS");
    EXPECT_EQ(alias->fieldInfos()[1].name, "NumeroRighe");
    EXPECT_EQ(alias->Fields("ind_CVS").Value().asString(), "S");
}

TEST_P(DbService, AmountsAndDatesReadBackExactly) {
    Date when = vb::DateSerial(2024, 2, 29);
    exec("INSERT INTO CO_VETTORI (cod_vettore, val_campo_libero7, val_campo_libero8, dat_obsoleto) VALUES (?, ?, ?, ?)",
         Variant(SafeArray::of({Variant("A1"), Variant(Currency{123456789}), Variant(0.1 + 0.2), Variant(when)})));
    // The date is bound again in the condition, so a row is found only if the stored form and the
    // bound form of 29 February 2024 agree.
    auto rs = read("SELECT val_campo_libero7, val_campo_libero8, dat_obsoleto FROM CO_VETTORI WHERE dat_obsoleto = ?",
                   Variant(SafeArray::of({Variant(when)})));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("val_campo_libero7").Value().asCurrency().scaled, 123456789);  // 12345.6789
    EXPECT_EQ(rs->Fields("val_campo_libero8").Value().asCurrency().scaled, 3000);      // 0.3 at scale 4
    EXPECT_EQ(rs->Fields("dat_obsoleto").Value().asDate(), when);
}

TEST_P(DbService, ABatchWritesNewChangedAndDeletedRowsInOnePass) {
    insertCarrier("U1", "OLD");
    insertCarrier("D1");
    auto rs = read("SELECT * FROM CO_VETTORI WHERE cod_vettore IN ('U1', 'D1') ORDER BY cod_vettore");
    ASSERT_EQ(rs->RecordCount(), 2);
    // Sorted by code, the rows are D1 then U1. In ADO a deleted row stays current until the
    // position moves, so the MoveNext after the delete is what brings U1 under the next edit.
    rs->MoveFirst();  // D1
    rs->Delete();
    rs->MoveNext();   // U1
    rs->Fields("sig_targa").setValue(Variant("NEW"));
    rs->Update();
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant("N1"));
    rs->Fields("val_campo_libero7").setValue(Variant(Currency{15000}));
    rs->Update();
    Variant rsv(rs);
    // One call writes three kinds of change: D1 goes, U1 changes and N1 is added, so two rows less
    // one plus one is two. The service also sets prg_net: U1 goes from 1 to 2 and the new row,
    // which gave none, starts at 1.
    run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    EXPECT_EQ(rs->pendingRows().size(), 0u);  // accepted
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 2);
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'U1'").asString(), "NEW");
    EXPECT_EQ(scalar("SELECT prg_net FROM CO_VETTORI WHERE cod_vettore = 'U1'").asLong(), 2);  // kept by the service
    EXPECT_EQ(scalar("SELECT prg_net FROM CO_VETTORI WHERE cod_vettore = 'N1'").asLong(), 1);
}

// An empty text in a column of a reference (a vehicle's owner) refers to
// nothing: it is written as Null, and the recordset that still holds it finds
// its row again. An empty text elsewhere stays as it is.
TEST_P(DbService, AnEmptyReferenceTextIsWrittenAsNull) {
    auto rs = read("SELECT * FROM CO_VETTORI_MEZ WHERE 1 = 2");
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant("V1"));
    rs->Fields("sig_targa").setValue(Variant("AA000AA"));
    rs->Fields("cod_propr").setValue(Variant(""));
    rs->Update();
    Variant rsv(rs);
    // Used three times on one recordset, so each write must leave it fit for the next.
    auto write = [&] { run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})}); };
    const std::string owner = "SELECT cod_propr FROM CO_VETTORI_MEZ WHERE sig_targa = 'AA000AA'";
    write();
    EXPECT_TRUE(scalar(owner).isNull());
    // Before "S1" is written the recordset still holds an empty text while the table holds Null. A
    // search for the row by the text '' would match nothing and look like a change by another
    // user. The second turn goes from "S1" back to an empty text, which must become Null again.
    for (const char* v : {"S1", ""}) {
        rs->Fields("cod_propr").setValue(Variant(v));
        rs->Update();
        write();
        EXPECT_EQ(vb::textOf(scalar(owner)), v);
    }
    EXPECT_TRUE(scalar(owner).isNull());

    // The counterpart: sig_targa in this table is not a reference, so the empty text must be
    // stored as a text. The check for a string comes first because a Null could otherwise be taken
    // for an empty one.
    auto carriers = read("SELECT * FROM CO_VETTORI WHERE 1 = 2");
    carriers->AddNew();
    carriers->Fields("cod_vettore").setValue(Variant("V1"));
    carriers->Fields("sig_targa").setValue(Variant(""));
    carriers->Update();
    Variant cv(carriers);
    run("AggiornaBatch", {Variant::byRef(cv), Variant(""), Variant(int16_t{0})});
    const Variant plate = scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'V1'");
    ASSERT_TRUE(plate.isString());
    EXPECT_EQ(plate.asString(), "");
}

TEST_P(DbService, AnEmptyReadTakesANewRowAndAWriteInALaterCall) {
    // No connection is opened around the test, so the read and the write are separate calls. The
    // recordset itself must carry the table name and field descriptions the write relies on, even
    // though it has no rows.
    auto rs = read("SELECT * FROM CO_VETTORI WHERE 1 = 2");
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    EXPECT_EQ(vb::CStr(rs->Properties("Unique Table")), "CO_VETTORI");
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant("E1"));
    rs->Update();
    Variant rsv(rs);
    run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE cod_vettore = 'E1'").asLong(), 1);
}

TEST_P(DbService, NewRowsOfOneReadGivingDifferentColumnsEachWriteTheirOwn) {
    // The same statement's recordsets, in one batch and in later ones: a new
    // row holding Empty in a field (as a copy of a recordset may) leaves its
    // column out, the other rows give theirs.
    raw().execute("DELETE FROM CO_VETTORI", {});
    // Builds the rows with appendRow and the new status, as this lets a field hold Empty. Fields
    // start as Null; only the code and the plate are set, and a plate of Variant() is the Empty
    // one.
    auto batch = [&](std::vector<std::pair<const char*, Variant>> rows) {
        auto rs = read("SELECT * FROM CO_VETTORI WHERE 1 = 2");
        for (auto& [code, plate] : rows) {
            std::vector<Variant> values(rs->fieldInfos().size(), Variant(Null{}));
            values[static_cast<size_t>(rs->fieldIndex("cod_vettore"))] = Variant(code);
            values[static_cast<size_t>(rs->fieldIndex("sig_targa"))] = plate;
            rs->appendRow(values, {}, ado::adRecNew);
        }
        Variant rsv(rs);
        run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    };
    // The first batch mixes rows with and without the plate column, and the next two change from
    // without to with. An insert prepared for one set of columns and used for the other would
    // shift or lose values. P2, P3 and P4 end as Null, which makes three.
    batch({{"P1", Variant("T1")}, {"P2", Variant()}, {"P3", Variant(Null{})}});
    batch({{"P4", Variant()}});
    batch({{"P5", Variant("T5")}});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 5);
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'P1'").asString(), "T1");
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'P5'").asString(), "T5");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE sig_targa IS NULL").asLong(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE prg_net = 1").asLong(), 5);
}

TEST_P(DbService, ABatchOnAJoinedRecordsetWritesOnlyBaseTableColumns) {
    insertCarrier("J1", "T1");
    raw().execute("INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr) VALUES ('J1', 'M1', 'P')", {});
    auto rs = read("SELECT m.cod_vettore, m.sig_targa, m.cod_propr, v.sig_targa AS targa_vettore, 'x' AS calcolato "
                   "FROM CO_VETTORI_MEZ m JOIN CO_VETTORI v ON v.cod_vettore = m.cod_vettore");
    // Two tables are joined, so the target of the write has to be named. Of the three changed
    // fields only cod_propr belongs to it: the carrier's plate and the computed text are passed
    // over without an error, and the carrier keeps T1.
    rs->setProperty("Unique Table", Variant("CO_VETTORI_MEZ"));
    rs->Fields("cod_propr").setValue(Variant("Q"));
    rs->Fields("targa_vettore").setValue(Variant("CHANGED"));
    rs->Fields("calcolato").setValue(Variant("y"));
    rs->Update();
    Variant rsv(rs);
    run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    EXPECT_EQ(scalar("SELECT cod_propr FROM CO_VETTORI_MEZ WHERE cod_vettore = 'J1'").asString(), "Q");
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'J1'").asString(), "T1");
}

TEST_P(DbService, ARowChangedByAnotherUserRefusesTheWholeBatch) {
    insertCarrier("C1", "A");
    insertCarrier("C2", "B");
    auto rs = read("SELECT * FROM CO_VETTORI ORDER BY cod_vettore");
    // The new row is added first, so the batch holds a good row besides the one in conflict. That
    // makes it possible to see that the good row is held back too.
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant("C3"));
    rs->Update();
    rs->MoveFirst();  // C1: changed here and, meanwhile, by someone else
    rs->Fields("sig_targa").setValue(Variant("MINE"));
    rs->Update();
    // This update leaves prg_net as it was, so comparing the row version alone would not notice
    // it. The plate read earlier, "A", no longer matches "THEIRS", and that has to be found.
    raw().execute("UPDATE CO_VETTORI SET sig_targa = 'THEIRS' WHERE cod_vettore = 'C1'", {});
    Variant rsv(rs);
    expectError([&] { run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})}); }, anyNumber,
                AllOf(HasSubstr("riga modificata da un altro utente"), HasSubstr("CO_VETTORI (cod_vettore=C1)")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 2);  // C3 not written either
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'C1'").asString(), "THEIRS");
    EXPECT_EQ(rs->pendingRows().size(), 2u);  // still pending
}

// A write with the read that follows it, in the caller's transaction (on
// PostgreSQL both go in one round trip): the read returns what the database
// holds, joined columns and the row version the write set included; a read
// that fails leaves the write and the transaction whole and is reported by
// the caller's own read; a write that fails raises and reads nothing.
TEST_P(DbService, AWriteWithTheReadThatFollowsItReadsWhatTheDatabaseHolds) {
    insertCarrier("W1", "T1");
    const std::string joined =
        "SELECT m.cod_vettore, m.sig_targa, m.cod_propr, m.prg_net, v.sig_targa AS targa_vettore "
        "FROM CO_VETTORI_MEZ m LEFT OUTER JOIN CO_VETTORI v ON v.cod_vettore = m.cod_vettore "
        "WHERE m.cod_vettore = ? ORDER BY m.sig_targa";
    auto service = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    // Each call gives a fresh recordset with one pending row, so a refused row from one write
    // cannot be carried into the next. Only the plate varies: with the carrier always W1, it is
    // what tells the rows apart.
    auto newRow = [&](const char* plate) {
        auto rs = read("SELECT * FROM CO_VETTORI_MEZ WHERE 1 = 2");
        rs->setProperty("Unique Table", Variant("CO_VETTORI_MEZ"));
        rs->AddNew();
        rs->Fields("cod_vettore").setValue(Variant("W1"));
        rs->Fields("sig_targa").setValue(Variant(plate));
        rs->Fields("cod_propr").setValue(Variant("P"));
        rs->Update();
        return rs;
    };
    const Variant code(SafeArray::of({Variant("W1")}));
    int32_t mode = service->ApriCn(tx_, "");
    service->IniziaTransazione(tx_);

    auto back = service->WriteThenRead(tx_, newRow("M1"), "", 0, joined, code);
    if (engine() == Engine::PostgreSQL) {
        ASSERT_TRUE(back);  // SQLite reads by itself
    }
    // An empty result means that the write was done and the read was not, so the caller reads for
    // itself. The checks below then hold for both ways.
    if (!back) back = service->ApriRecordset(tx_, joined, code);
    ASSERT_EQ(back->RecordCount(), 1);
    EXPECT_EQ(vb::CStr(back->Fields("sig_targa").Value()), "M1");
    EXPECT_EQ(vb::CStr(back->Fields("targa_vettore").Value()), "T1");
    EXPECT_EQ(vb::CLng(back->Fields("prg_net").Value()), 1);  // set by the write, not given by the row
    EXPECT_EQ(vb::CStr(back->Properties("Unique Table")), "");  // two tables joined

    // A read the database refuses, when prepared or only when it runs, on a
    // row (a cast PostgreSQL checks per row; on SQLite, which casts any text,
    // a text read as JSON): the write stands, the transaction goes on.
    struct Wrong {
        const char* plate;
        std::string sql;
    } wrongs[] = {
        {"M2", "SELECT no_such_column FROM CO_VETTORI_MEZ WHERE cod_vettore = ?"},
        {"M3", engine() == Engine::PostgreSQL
                   ? "SELECT CAST(m.cod_vettore AS INTEGER) AS n FROM CO_VETTORI_MEZ m WHERE m.cod_vettore = ?"
                   : "SELECT json(m.cod_vettore) AS n FROM CO_VETTORI_MEZ m WHERE m.cod_vettore = ?"},
    };
    // Counts the rows that must be in the table at the end: M1 is already written, and M2 and M3
    // are added though their reads fail. The repeated M1 adds nothing, so three are expected.
    int64_t written = 1;
    for (const Wrong& w : wrongs) {
        SCOPED_TRACE(w.sql);
        // The failed read shows only as an empty result and does not raise. The caller learns of
        // the error from its own read, two lines on, which also must not harm the transaction.
        EXPECT_FALSE(service->WriteThenRead(tx_, newRow(w.plate), "", 0, w.sql, code));
        ++written;
        EXPECT_THROW(service->ApriRecordset(tx_, w.sql, code), ComError);
    }

    // A write the database refuses (the key is there): it raises as AggiornaBatch does.
    EXPECT_THROW(service->WriteThenRead(tx_, newRow("M1"), "", 0, joined, code), ComError);

    // The commit comes after two failed reads and a refused write. The final count shows that none
    // of them took the good rows along.
    service->TerminaTransazione(tx_, true);
    service->ChiudiCn(tx_, mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI_MEZ WHERE cod_vettore = 'W1'").asLong(), written);
}

TEST_P(DbService, AnOverlongValueIsRefusedAndNothingIsWritten) {
    auto rs = read("SELECT * FROM CO_VETTORI WHERE 1 = 2");
    rs->AddNew();
    // A valid row goes in front of the overlong one, so a count of zero shows that the batch is
    // refused whole and not from the bad row on.
    rs->Fields("cod_vettore").setValue(Variant("OK1"));
    rs->Update();
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant(std::string(21, 'x')));  // the column holds 20
    rs->Update();
    Variant rsv(rs);
    expectError([&] { run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})}); }, anyNumber,
                AllOf(HasSubstr("CO_VETTORI.cod_vettore"), HasSubstr("20 caratteri")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 0);
}

TEST_P(DbService, AnOverlongValueIsRefusedByAPlainStatementToo) {
    // SQLite does not enforce a declared VARCHAR length by itself, so the refusal cannot be left
    // to the column type there. The last insert tests the limit from the other side: 20 characters
    // fit and 21 do not.
    std::vector<Variant> values{Variant(std::string(21, 'x'))};  // cod_vettore holds 20
    EXPECT_THROW(exec("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES (?, 1)", Variant(SafeArray::of({values[0]}))),
                 ComError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 0);
    EXPECT_EQ(exec("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES (?, 1)",
                   Variant(SafeArray::of({Variant(std::string(20, 'y'))}))),
              1);
}

TEST_P(DbService, ABatchThatFailsAtAnyStatementWritesNothing) {
    // Shared by the three steps below, which hold it by reference: prepare puts a new recordset in
    // it, write sends that one and check looks at what is still pending.
    Ref<ado::Recordset> rs;
    FaultedWrite batch;
    batch.cleanRuns = 1;  // nothing absorbs a failure here: the first clean run is past the last statement
    // Brings table and recordset back to the same start for each attempt: F1 with plate "A"
    // stored, its change to "B" and the new F2 and F3 pending. Without the delete, rows of an
    // earlier attempt would upset the counts.
    batch.prepare = [&] {
        raw().execute("DELETE FROM CO_VETTORI", {});
        insertCarrier("F1", "A");
        rs = read("SELECT * FROM CO_VETTORI");
        rs->Fields("sig_targa").setValue(Variant("B"));
        rs->Update();
        for (const char* code : {"F2", "F3"}) {
            rs->AddNew();
            rs->Fields("cod_vettore").setValue(Variant(code));
            rs->Update();
        }
    };
    // Tells whether the write failed by returning true, so the error stays in here and check can
    // be told which outcome to expect.
    batch.write = [&] {
        Variant rsv(rs);
        try {
            run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
        } catch (const ComError&) {
            return true;
        }
        return false;
    };
    // There are two permitted outcomes and nothing between them. After a failure one row with "A"
    // is stored and all three changes are still pending; after a success there are three rows,
    // "B", and nothing pending.
    batch.check = [&](bool failed) {
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), failed ? 1 : 3);
        EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'F1'").asString(), failed ? "A" : "B");
        EXPECT_EQ(rs->pendingRows().size(), failed ? 3u : 0u);
    };
    // The batch's three rows: the update and the two inserts each fail it whole.
    EXPECT_GE(failEachStatement(tx_, batch).failed, 3);
}

TEST_P(DbService, TheTypedInterfaceReachesTheSameOperations) {
    // Asks the late-bound object itself for its typed interface, so both ways of calling reach one
    // service and share tx_. The extra value in the insert is ignored here as well.
    auto typed = require<IclsDB>(db_.asUnknown());
    int32_t mode = typed->ApriCn(tx_, "");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(typed->EseguiSQL(tx_, "INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)",
                               Variant(SafeArray::of({Variant("I1"), Variant("extra")}))),
              1);
    EXPECT_EQ(typed->ApriRecordsetLettura(tx_, "SELECT cod_vettore FROM CO_VETTORI", Variant::missing())->RecordCount(), 1);
    typed->ChiudiCn(tx_, mode);
    EXPECT_FALSE(connectionOpen());
}

TEST_P(DbService, StoredProceduresAndTraceLinesWriteSyTrace) {
    Variant mode = open();
    run("IniziaTransazione", {});
    // The values and their kinds go in as two arrays of four, matched by position. The trace line
    // shows how they were taken: the text in quotes, each Null as a bare word.
    run("EseguiStoredProcedure", {Variant("P_CG_RICOSTRUISCI"),
                                  Variant(SafeArray::of({Variant("1"), Variant(Null{}), Variant(Null{}), Variant(Null{})})),
                                  Variant(SafeArray::of({Variant(int32_t{1}), Variant(int32_t{1}), Variant(int32_t{1}),
                                                         Variant(int32_t{1})})),
                                  Variant(int32_t{0})});
    run("ScriviTrace", {Variant("FWK_STAMPE | BEGIN | FineElabora"), Variant("")});
    // An array from 0 to -1 has no elements. The unknown procedure raises inside the transaction,
    // and the two trace lines written before it must still be there after the commit.
    EXPECT_THROW(run("EseguiStoredProcedure", {Variant("P_NO_SUCH"), Variant(SafeArray(0, -1)), Variant(SafeArray(0, -1)),
                                               Variant(int32_t{0})}),
                 ComError);
    run("TerminaTransazione", {Variant(true)});
    close(mode);
    EXPECT_EQ(scalar("SELECT des_trace FROM SY_TRACE WHERE des_trace LIKE 'P_CG%'").asString(),
              "P_CG_RICOSTRUISCI(\"1\", Null, Null, Null)");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace = 'FWK_STAMPE | BEGIN | FineElabora'").asLong(), 1);
}

TEST_P(DbService, ATokenJoinsAnotherTransactionObjectToTheOpenTransaction) {
    Variant mode = open();
    run("IniziaTransazione", {});
    // The token is read after the transaction has begun and names it for the other object, which
    // never opens a connection of its own here.
    std::string token = getProperty(tx_, "Token").asString();
    ASSERT_FALSE(token.empty());
    Variant other = newTransaction();
    std::vector<Variant> bind{Variant::byRef(other), Variant(token)};
    call(db_, "TransazioneDaToken", bind);
    std::vector<Variant> ins{Variant::byRef(other), Variant("INSERT INTO CO_VETTORI (cod_vettore) VALUES ('K1')")};
    call(db_, "EseguiSQL", ins);
    // An empty token takes the other object out again, before the owner ends the transaction it
    // had joined.
    std::vector<Variant> unbind{Variant::byRef(other), Variant("")};
    call(db_, "TransazioneDaToken", unbind);
    run("TerminaTransazione", {Variant(false)});  // the owner rolls back: the joined write goes too
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 0);
}

TEST_P(DbService, AClonedTransactionHasTheSettingsAndAConnectionOfItsOwn) {
    // Both settings are given values of the test's own before cloning, so finding them on the
    // clone shows that they were copied.
    std::vector<Variant> let{Variant(int32_t{2})};
    callByName(tx_, "TipoUpdateBatch", InvokeKind::PropertyLet, let);
    std::vector<Variant> mirror{Variant("MIRROR01")};
    callByName(tx_, "NomeServerConnessioneMirror", InvokeKind::PropertyLet, mirror);
    Variant mode = open();
    Variant clone;
    run("ClonaTransazione", {Variant::byRef(clone)});
    EXPECT_EQ(getProperty(clone, "TipoUpdateBatch").asLong(), 2);
    EXPECT_EQ(getProperty(clone, "NomeServerConnessioneMirror").asString(), "MIRROR01");
    // tx_ is open at this moment, yet the clone is not: the settings pass over but the connection
    // does not, so the clone has to open its own.
    EXPECT_FALSE(getProperty(clone, "ConnessioneAperta").asBool());
    close(mode);
}

TEST_P(DbService, ASavepointUndoesOnlyWhatRanAfterItAndNeedsAnOpenTransaction) {
    Variant mode = open();
    EXPECT_FALSE(run("Savepoint", {Variant("orv_test")}).asBool());  // no transaction: nothing set
    run("IniziaTransazione", {});
    insertThroughService("A");
    ASSERT_TRUE(run("Savepoint", {Variant("orv_test")}).asBool());
    insertThroughService("B");
    // False undoes what ran since the savepoint, here B, and keeps A; the transaction goes on and
    // takes C. True, further down, keeps D. The same name can be set again once the first use has
    // ended.
    run("EndSavepoint", {Variant("orv_test"), Variant(false)});
    insertThroughService("C");
    ASSERT_TRUE(run("Savepoint", {Variant("orv_test")}).asBool());
    insertThroughService("D");
    run("EndSavepoint", {Variant("orv_test"), Variant(true)});
    // The name becomes part of a statement and cannot be bound as a value, so one that is more
    // than a plain name must raise. The transaction must still commit afterwards.
    EXPECT_THROW(run("Savepoint", {Variant("x; DROP TABLE CO_VETTORI")}), ComError);
    run("TerminaTransazione", {Variant(true)});
    close(mode);
    // A, C and D remain, so the count is 3, the lowest code A and the highest D, joined as "3:AD".
    // B is left out by the condition and checked separately below.
    EXPECT_EQ(vb::CStr(scalar("SELECT COUNT(*) || ':' || MIN(cod_vettore) || MAX(cod_vettore) FROM CO_VETTORI "
                              "WHERE cod_vettore <> 'B'")),
              "3:AD");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE cod_vettore = 'B'").asLong(), 0);
}

TEST_P(DbService, AReadOnlyConnectionReadsAndRefusesAWriteSayingSo) {
    // The row is stored before the variable is set, while writing is still allowed.
    insertCarrier("V1");
    ::setenv("ORV_READ_ONLY", "1", 1);
    // Clears the variable on any way out, so a failure here does not make the connections of later
    // tests read-only.
    struct Unset {
        ~Unset() { ::unsetenv("ORV_READ_ONLY"); }
    } unset;
    Variant mode = open();
    EXPECT_EQ(read("SELECT cod_vettore FROM CO_VETTORI")->RecordCount(), 1);
    run("IniziaTransazione", {});
    EXPECT_EQ(read("SELECT cod_vettore FROM CO_VETTORI")->RecordCount(), 1);
    // The two engines refuse in different words, so each is asked for its own. Reading must work
    // both before and inside the transaction, and only the insert may raise.
    const char* said = engine() == Engine::SQLite ? "is open read-only" : "read-only transaction";
    expectError([&] { insertThroughService("V2"); }, anyNumber, HasSubstr(said));
    run("TerminaTransazione", {Variant(false)});
    close(mode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(), 1);
}

// Runs each DbService test once for each engine. The two SQLite tests above are plain tests with
// connections of their own, so they run once and need no PostgreSQL server.
INSTANTIATE_TEST_SUITE_P(Engines, DbService, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
