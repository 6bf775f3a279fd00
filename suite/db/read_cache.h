// Reads a session need not send to the engine again.
//
// A read whose condition is the constant false "1 = 2" (how the table objects
// ask for a table's empty shape) returns no row whatever the data: its empty
// recordset is kept for as long as the session keeps its table descriptions,
// and a statement that changes the schema forgets it.
//
// The configuration tables that every save reads (the workflow events, the
// validation rules) are kept for the length of one transaction: the caller sees
// them as they were when the transaction first read them, the way a repeatable
// read would, and a write through this session to one of them, a savepoint
// undone or the transaction's end forgets them.
#pragma once

#include <unordered_map>
#include <span>
#include <string>
#include <string_view>

#include "platform/ado/recordset.h"
#include "platform/com/variant.h"
#include "suite/db/sql_text_hash.h"

namespace orv::db {

class ReadCache {
public:
    // A recordset of its own for a read seen before, else nullptr.
    Ref<ado::Recordset> find(std::string_view sql, std::span<const Variant> params, bool inTransaction);
    // Whether the empty shape of this read is kept.
    bool keepsEmpty(std::string_view sql) const { return empty_.find(sql) != empty_.end(); }
    // Keeps what a read returned, when it is one of the kinds above.
    void keep(std::string_view sql, std::span<const Variant> params, bool inTransaction, ado::Recordset& rs);

    // A statement ran through this session: forgets what it may have changed.
    void wrote(std::string_view sql);
    // A batch wrote rows of this table.
    void wroteTable(std::string_view table);
    // The transaction began or ended, or a unit of it was undone.
    void transactionChanged() { configuration_.clear(); }
    // The session's table descriptions go: the empty shapes go with them.
    void clear() {
        empty_.clear();
        configuration_.clear();
    }

private:
    using Kept = std::unordered_map<std::string, Ref<ado::Recordset>, SqlTextHash, std::equal_to<>>;
    Kept empty_;          // by statement text
    Kept configuration_;  // by statement text and values
};

// The configuration table that a plain one-table SELECT reads, else empty.
std::string_view configurationTableOf(std::string_view sql);
// Whether a SELECT's only condition is the constant false "1 = 2".
bool readsNothing(std::string_view sql);

}  // namespace orv::db
