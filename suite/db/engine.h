// The engine layer under the database service: one Connection per open
// transaction object, over SQLite (sqlite3) or PostgreSQL (libpq). Statements
// take positional "?" markers bound from Variants (values beyond the last
// marker are ignored); SQL is rewritten to the engine's dialect first. Every
// failure raises ComError with the engine's message and the statement text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/safe_array.h"
#include "suite/db/catalogue.h"
#include "suite/db/value_codec.h"

namespace orv::ado {
class RowWriter;
}

namespace orv::db {

enum class Engine : uint8_t { SQLite, PostgreSQL };

// Error numbers the service raises (the OLE DB numbers the callers know).
namespace dberr {
inline constexpr int32_t Command = static_cast<int32_t>(0x80040E14);     // the engine refused the statement
inline constexpr int32_t Integrity = static_cast<int32_t>(0x80040E2F);   // a key or constraint refused the row
inline constexpr int32_t RowChanged = static_cast<int32_t>(0x80040E38);  // a row changed by another user
inline constexpr int32_t TooLong = static_cast<int32_t>(0x80040E57);     // a value longer than its column
inline constexpr int32_t Connection = static_cast<int32_t>(0x80004005);  // cannot open or use the connection
inline constexpr int32_t State = static_cast<int32_t>(0x80040E0D);       // begin/end/close out of order
}  // namespace dberr

// One result column as the engine reports it; base names are empty for computed columns.
struct ResultColumn {
    std::string name;
    std::string baseTable;   // as the engine spells it (lower case on PostgreSQL)
    std::string baseColumn;
    ColumnType type;         // from the declared type; the service may refine it
};

// The columns of a prepared statement's results, described once and shared by
// all its results while the statement stays the same. `derived` is what the
// database service built from them, kept here so it lives and dies with them.
struct ColumnSet {
    std::vector<ResultColumn> columns;
    std::shared_ptr<const void> derived;
};

// Rows of one query, read forward. value(i) decodes with columns()[i].type;
// readRow writes every value of the row to a recordset, decoded the same way,
// without a Variant where the engine's value is text or a number.
class Rows {
public:
    virtual ~Rows() = default;
    virtual ColumnSet& columnSet() = 0;
    std::vector<ResultColumn>& columns() { return columnSet().columns; }
    virtual bool next() = 0;
    virtual Variant value(size_t i) = 0;
    virtual void readRow(ado::RowWriter& out) = 0;
};

// The receiver of one decoded value that value(i) uses: the calls of a
// RowWriter, so that one decoding routine per engine serves both.
struct VariantOut {
    Variant v;
    void null() { v = Variant(Null{}); }
    void text(std::string_view s) { v = Variant(s); }
    void number(int32_t n) { v = Variant(n); }
    void real(double d) { v = Variant(d); }
    void date(Date d) { v = Variant(d); }
    void boolean(bool b) { v = Variant(b); }
    void currency(Currency c) { v = Variant(c); }
    void value(Variant x) { v = std::move(x); }
};

// How a connection opens a SQLite file. A connection for work never creates
// a database: a file that is missing or empty is the Connection error that
// says so (transient trouble for a server, which waits for the file to come
// back). Only `orvhost init` and the set-up of a test create one.
enum class Open { Existing, Create };

class Connection {
public:
    virtual ~Connection() = default;
    virtual Engine engine() const noexcept = 0;
    // SQLite: whether the file at the connection's path is no longer the one
    // it opened (moved away, removed or replaced); the connection would go on
    // working on a file nobody else sees. False on PostgreSQL.
    virtual bool fileReplaced() const noexcept { return false; }

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const noexcept = 0;

    // A named savepoint (nested units of work inside a transaction, or a
    // transaction of their own when none is open on SQLite).
    virtual void savepoint(const std::string& name) = 0;
    virtual void release(const std::string& name) = 0;
    virtual void rollbackTo(const std::string& name) = 0;
    // Checks now the references that the deferred foreign keys check at
    // commit, as a unit of work inside the transaction ends: raises the
    // refusal of the first one that rows of the transaction leave pointing at
    // nothing (ComError Integrity naming the two tables).
    virtual void checkReferences() {}

    // Runs one statement; the count of rows changed.
    virtual int64_t execute(std::string_view sql, std::span<const Variant> params) = 0;
    // Runs one query; rows stay readable until the Rows object goes.
    virtual std::unique_ptr<Rows> query(std::string_view sql, std::span<const Variant> params) = 0;
    // One statement of a run that executeAll sends; `oneRow`: it must change
    // exactly one row, or the run stops after it.
    struct Statement {
        std::string_view sql;
        std::span<const Variant> params;
        bool oneRow = false;
    };
    // Runs `statements` in order, as execute runs each, and stops after the
    // first that fails or, asked to change one row, changes another number:
    // `at` is then its index (else the count of statements). A failing one
    // raises as execute does (its error, what refusedDuplicate and refusedBusy
    // say), with `at` set. Where the engine gains by it (PostgreSQL inside a
    // transaction, with statement savepoints off: the caller's savepoint or
    // transaction covers the run) they go to the server together, a few
    // exchanges for any number, with the same outcome; a run that stopped
    // early is the caller's to undo, as statements after the one it stopped
    // at may have run too.
    virtual void executeAll(std::span<const Statement> statements, size_t& at) {
        for (at = 0; at < statements.size(); ++at) {
            const Statement& s = statements[at];
            if (execute(s.sql, s.params) != 1 && s.oneRow) return;
        }
    }

    // Runs the statement `sql`, then the query `next` in the same exchange
    // where the engine can (PostgreSQL inside a transaction: one round trip
    // for both); the count of rows the statement changed. `rows` gets the
    // query's rows, or stays empty when the query did not run with the
    // statement or failed: the caller then runs it by itself, which reports
    // its failure as before. A failing statement raises as execute does.
    virtual int64_t executeThenQuery(std::string_view sql, std::span<const Variant> params, std::string_view next,
                                     std::span<const Variant> nextParams, std::unique_ptr<Rows>& rows) {
        (void)next;
        (void)nextParams;
        (void)rows;
        return execute(sql, params);
    }

    // Runs plain reads without values that lock nothing (a table's empty
    // shape: a SELECT whose whole condition is 1 = 2; a whole configuration
    // table) in one exchange, where the engine gains by it (PostgreSQL: one round trip for
    // all; a BEGIN still to be sent stays so: before the transaction's first
    // other statement they run outside it, which read committed cannot tell).
    // Each read's rows, or nullptr where it did not run (an engine in process
    // runs none: one by one costs it the same) or failed: the caller then runs
    // it by itself, which reports its failure as before. An injected failure
    // due among them leaves them all to the caller.
    virtual std::vector<std::unique_ptr<Rows>> queryAhead(std::span<const std::string> sqls) {
        return std::vector<std::unique_ptr<Rows>>(sqls.size());
    }

    // A table as the database itself describes it (columns in order with their
    // declared types, the primary key); an empty name when there is no such table.
    virtual CatalogueTable describeTable(std::string_view table) = 0;

    // Whether each statement inside a transaction runs under a savepoint of its
    // own (the default); a caller that covers a run of statements with one
    // savepoint turns it off for that run.
    void statementSavepoints(bool on) noexcept { statementSavepoints_ = on; }
    bool statementSavepoints() const noexcept { return statementSavepoints_; }

    // While set, `watch` sees the text of each statement before it runs.
    void watchStatements(std::function<void(std::string_view)> watch) { watch_ = std::move(watch); }

    // Test hook: the k-th statement from now (1 = the next) fails as the engine would.
    void failStatement(int k) { failAt_ = k; }

    // Whether the last statement that failed met a row of the same key.
    bool refusedDuplicate() const noexcept { return duplicate_; }
    // Whether the last statement that failed gave up waiting for a lock that
    // another connection held (SQLite's busy wait, PostgreSQL's lock_timeout).
    bool refusedBusy() const noexcept { return busy_; }

    // Whether it was opened read-only (readOnlyRequested).
    bool readOnly() const noexcept { return readOnly_; }
    // The setting it was opened by (connect's): the database it works on.
    const std::string& setting() const noexcept { return setting_; }

    // The exchanges with a database server so far, each a request and the
    // wait for its answer (a pipeline up to its sync is one); 0 in process.
    uint64_t roundTrips() const noexcept { return roundTrips_; }

protected:
    bool readOnly_ = false;
    uint64_t roundTrips_ = 0;

    // Called before each statement; raises the injected failure when due.
    void countStatement(std::string_view sql);
    // Set by the engine when a statement fails: whether a key or unique index refused its row.
    bool duplicate_ = false;
    // Set by the engine when a statement fails: whether it gave up waiting for a lock.
    bool busy_ = false;
    // Whether a statement other than a plain read ran since the last call.
    bool wroteSinceAsked() noexcept { return std::exchange(wrote_, false); }
    // Whether an injected failure is due within the next `statements` statements.
    bool failureDue(int statements) const noexcept { return failAt_ > 0 && failAt_ <= statements; }

private:
    friend std::unique_ptr<Connection> connect(std::string_view setting, Open how);
    std::string setting_;
    int failAt_ = 0;
    bool statementSavepoints_ = true;
    bool wrote_ = false;
    std::function<void(std::string_view)> watch_;
};

// Opens the connection a setting names: "sqlite:PATH" or a postgresql:// URI
// (or "postgres://"). Raises on failure.
std::unique_ptr<Connection> connect(std::string_view setting, Open how = Open::Existing);

// The tables without which a database is not one the process can work on (a
// server of one company's queue names its own), set once at start before any
// connection, for every library of the process. A connection for work
// (Open::Existing) to a database that lacks one of them, or to a file that is
// no database, is the Connection error that says it is not a company database
// (transient trouble for a server, which waits for the right database to come
// back); it is checked once as the connection opens, before anything is
// written. None by default.
void requireTables(const std::vector<std::string>& tables);
std::vector<std::string> requiredTables();
// The text of that error: `database` names it as the neighbouring messages do.
std::string notCompanyDatabase(std::string_view database, std::string_view missing);

// Connections a transaction object closed, kept for the next open of the same
// database (a connect, and on SQLite the parse of the schema, cost more than
// most calls): `reuse` hands out a kept one, or connects; `keep` takes back a
// connection outside any transaction. A few are kept, the oldest closed
// first; a kept SQLite connection whose file was replaced is closed instead.
std::unique_ptr<Connection> reuse(std::string_view setting);
void keep(std::string_view setting, std::unique_ptr<Connection> connection) noexcept;

// How long a statement waits for a lock another connection holds (SQLite's
// write lock; PostgreSQL where the caller sets lock_timeout):
// ORV_BUSY_TIMEOUT_MS, 5000 when unset or not a number.
int busyTimeoutMs();

// The setting in force: ORV_DATABASE, else "sqlite:./company.db".
std::string databaseSetting();

// Whether connections open the database read-only: ORV_READ_ONLY is "1" (a
// command that only reads sets it). SQLite then opens the file read-only and
// changes nothing in it or beside it; a PostgreSQL session refuses writes.
// A write tried on such a connection is refused with an error that says so.
bool readOnlyRequested();

// The ComError for a statement the engine refused: a first line in Italian
// that says what the statement was doing (the table, the column the engine
// names) and why, then on the next line the engine's own message, " [SQL: "
// and the statement. A connection that cannot be made keeps its message alone.
ComError engineError(int32_t number, std::string_view message, std::string_view sql);
// The text of an error for a report line: its first line, without the
// statement that engineError appended; the rest is for the trace.
std::string_view reportedText(std::string_view description);

}  // namespace orv::db
