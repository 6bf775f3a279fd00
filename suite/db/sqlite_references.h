// The rows a SQLite transaction writes that the catalogue's references
// concern, so that a reference left pointing at nothing can be named by the
// rows that broke it (not by a row kept from before the reference was
// declared), and checked at once where a unit of work inside the transaction
// ends. Kept by a preupdate hook: the row id of each row written to a table
// that holds references, and the old key of each row deleted from (or whose
// key changed in) a table that references point to.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "suite/schema/catalogue.h"

namespace orv::db {

class ReferenceLog {
public:
    explicit ReferenceLog(sqlite3* db);
    ~ReferenceLog();
    ReferenceLog(const ReferenceLog&) = delete;
    ReferenceLog& operator=(const ReferenceLog&) = delete;

    // A transaction begins (or ends): the log starts empty. At a begin the key
    // columns of the tables referred to are learnt where not known yet.
    void begin();
    void clear();
    // A savepoint set, released, or rolled back to (what it covers is undone).
    void savepoint(const std::string& name);
    void release(const std::string& name);
    void rollbackTo(const std::string& name);

    // Whether the transaction holds a reference pointing at nothing (SQLite's
    // own count of the deferred foreign keys not yet satisfied).
    bool unresolved() const;
    // A reference left pointing at nothing, and the row that holds it: the
    // values of its reference's columns and its own key, as namedValues gives
    // them ("" where the row cannot be read).
    struct Broken {
        const schema::Reference* reference = nullptr;
        std::string values, key;
        // The text of the refusal.
        std::string refusal() const;
    };
    // The first reference, in the order the rows were written, that a row
    // written in the transaction leaves pointing at nothing; none for none.
    Broken broken();
    // The reference `r` of row `rowid` of its table, with that row.
    Broken rowOf(const schema::Reference& r, sqlite3_int64 rowid);
    // Forgets what was logged when no reference is left unresolved: what
    // follows can only break a reference by rows written after this.
    void settle();

private:
    struct ValueFree {
        void operator()(sqlite3_value* v) const noexcept { sqlite3_value_free(v); }
    };
    using Value = std::unique_ptr<sqlite3_value, ValueFree>;
    struct Entry {
        size_t table;              // index in tables_
        bool child;                // a row written to a table holding references
        sqlite3_int64 rowid = 0;   // the child row
        std::vector<Value> key;    // the old key of a parent row
    };
    struct Table {
        std::string name;
        bool child = false, parent = false;
        std::vector<int> keyPositions;  // a parent's key columns in the file; empty while unknown
    };

    static void hook(void* self, sqlite3* db, int op, const char* database, const char* table, sqlite3_int64 oldRowid,
                     sqlite3_int64 newRowid);
    void written(int op, const char* table, sqlite3_int64 oldRowid, sqlite3_int64 newRowid);
    bool orphan(const schema::Reference& r, sqlite3_int64 rowid);
    bool orphaned(const schema::Reference& r, const std::vector<Value>& key);
    bool anyRow(const std::string& sql, const std::vector<Value>* values, sqlite3_int64 rowid);
    // The texts of the first row `sql` reads (values bound as anyRow does); none when it reads none.
    std::vector<std::string> firstRow(const std::string& sql, const std::vector<Value>* values, sqlite3_int64 rowid);
    // The reference `r` that child rows holding the parent key `key` keep, with the first such row.
    Broken rowHolding(const schema::Reference& r, const std::vector<Value>& key);

    sqlite3* db_;
    std::vector<Table> tables_;
    std::vector<Entry> log_;
    std::vector<std::pair<std::string, size_t>> marks_;  // savepoints, innermost last
};

}  // namespace orv::db
