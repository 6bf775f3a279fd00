// DDL for SQLite and PostgreSQL from the catalogue, and the upgrade plan that
// brings a database in line with it: missing tables and views are created,
// missing columns and secondary indexes added, 64-bit columns held as 32-bit
// integers widened, seed rows inserted unless
// present. Primary keys, the catalogue's secondary indexes and its references
// as foreign keys checked at commit (deferred, so that the order in which a
// transaction writes or deletes rows does not matter); a reference added to a
// table that already holds rows is not checked against them, only against
// what is written from then on. Identifiers are written unquoted: SQLite keeps their case,
// PostgreSQL folds them to lower case and the database service maps result
// names back through canonicalColumn(). Statements use "?" parameters only.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "suite/schema/catalogue.h"

namespace orv::schema {

enum class Engine { SQLite, PostgreSQL };

// The declared SQL type of a column on an engine (without NOT NULL or DEFAULT).
std::string sqlType(const Column& c, Engine e);
// CREATE TABLE IF NOT EXISTS ... PRIMARY KEY (...), or the CREATE VIEW of a view.
// With `references` on SQLite, the table's references are part of it (on
// PostgreSQL they are added once every table exists: referenceStatement).
std::string createStatement(const Table& t, Engine e, bool references = false);
// The foreign-key clause of a reference: CONSTRAINT ... DEFERRABLE INITIALLY DEFERRED.
std::string referenceClause(const Reference& r);
// PostgreSQL: ALTER TABLE ... ADD CONSTRAINT for a reference; `existingRows`
// leaves the rows already present unchecked (NOT VALID).
std::string referenceStatement(const Reference& r, bool existingRows);
// ALTER TABLE ... ADD COLUMN for one column of `t`.
std::string addColumnStatement(const Table& t, const Column& c, Engine e);
// The name of secondary index `i` of `t` (TABLE_IX1, TABLE_IX2, ...).
std::string indexName(const Table& t, size_t i);
// CREATE INDEX IF NOT EXISTS for secondary index `i` of `t`.
std::string createIndexStatement(const Table& t, size_t i);

// A statement and its positional values (nullopt binds Null).
struct Statement {
    std::string sql;
    std::vector<std::optional<std::string>> params;
};

// The database's present tables/views and their columns, compared without
// regard to case; an index is an entry without columns under its own name.
class DbState {
public:
    void add(std::string_view table, std::string_view column);
    bool hasTable(std::string_view table) const;
    bool hasIndex(std::string_view index) const { return hasTable(index); }
    // A foreign key of `table` to `parent` is present.
    bool hasReference(std::string_view table, std::string_view parent) const;
    bool hasColumn(std::string_view table, std::string_view column) const;
    const std::set<std::string>* columnsOf(std::string_view table) const;  // lower-case names

private:
    std::map<std::string, std::set<std::string>> columns_;  // lower-case
};

// A query whose rows are (table or view name, column name) for every table and
// view of the database, (index name, "") for every index, (table ">" parent,
// "") for every foreign key, on SQLite ("#schema_version", its number) and on
// PostgreSQL ("#bigint", "table.column") for every 64-bit integer column;
// feed each row to DbState::add.
std::string inspectionQuery(Engine e);

struct UpgradePlan {
    std::vector<Statement> schema;  // empty when the database already matches
    std::vector<Statement> seeds;   // inserts that change nothing when the row is present
    std::vector<Statement> mends;   // updates of kept rows, run after `schema`; nothing to change a second time
    // References added to tables that existed: the rows those hold are kept
    // unchecked (keptRowsQuery counts the ones that refer to nothing).
    std::vector<const Reference*> kept;
};

// The mends of rows kept from an earlier version: an empty text in a column of
// a reference that may hold Null becomes Null, as it is written now, for it
// refers to nothing.
std::vector<Statement> emptyReferenceMends(const DbState& now);

// What brings a database in the state `now` up to the catalogue, made of
// steps that each add what the database lacks of one kind. Run it in the
// transaction that inspected `now`, with the write lock held, so that no one
// changes the database between the two. A key column missing from an
// existing table cannot be added: ComError 5 names it.
UpgradePlan upgradePlan(const DbState& now, Engine e);

// A query whose one value is the number of rows of the reference's table
// whose columns are all filled and find no row of the table referred to.
std::string keptRowsQuery(const Reference& r);

}  // namespace orv::schema
