// Reads a session need not send to the engine again.
//
// A read whose condition is the constant false "1 = 2" (how the table objects
// ask for a table's empty shape) returns no row whatever the data: its empty
// recordset is kept for as long as the session keeps its table descriptions,
// and a statement that changes the schema forgets it.
//
// The configuration tables that every save reads (the workflow events, the
// validation rules) are kept for one unit of work: inside a transaction until
// it ends, the caller seeing them as they were when the transaction first read
// them, the way a repeatable read would; outside one until the open of the
// caller's connection under which they were read is closed (a save opens the
// connection for its own length, so the next save reads them again). What was
// read just before a transaction begins stays with it: under read committed a
// caller cannot tell that read from one made a moment later inside. A write
// through this session to one of them, a savepoint undone or the transaction's
// end forgets them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ado/recordset.h"
#include "platform/com/variant.h"
#include "suite/db/sql_text_hash.h"

namespace orv::db {

// The reads of whole configuration tables that saves make: where one of them
// goes to the engine, the others not yet kept go with it (on PostgreSQL in the
// same round trip), so that a save reads its configuration in one exchange.
inline constexpr std::string_view kRulesRead =
    "SELECT cod_tabella, cod_campo, des_condizione, num_messaggio, flg_warning FROM SY_REGOLE_VALIDAZIONE "
    "ORDER BY prg_regola";
inline constexpr std::string_view kEventsRead =
    "SELECT cod_evento, des_evento, cod_classe, cod_subvoce, num_stati FROM SY_EVENTI ORDER BY cod_evento";
inline constexpr std::array<std::string_view, 2> kConfigurationReads{kRulesRead, kEventsRead};

// Where a read is made: inside the session's transaction, or outside one with
// `level` opens of the caller's connection not yet closed (0: a connection
// opened for this call alone, under which no configuration is kept).
struct ReadScope {
    bool inTransaction = false;
    int32_t level = 0;
    bool keepsConfiguration() const noexcept { return inTransaction || level > 0; }
};

class ReadCache {
public:
    // A recordset of its own for a read seen before, else nullptr.
    Ref<ado::Recordset> find(std::string_view sql, std::span<const Variant> params);
    // Whether the empty shape of this read is kept.
    bool keepsEmpty(std::string_view sql) const { return empty_.find(sql) != empty_.end(); }
    // Whether this configuration read without values is kept.
    bool keepsConfiguration(std::string_view sql) const { return configuration_.find(sql) != configuration_.end(); }
    // Keeps what a read returned, when it is one of the kinds above.
    void keep(std::string_view sql, std::span<const Variant> params, ReadScope scope, ado::Recordset& rs);

    // A statement ran through this session: forgets what it may have changed.
    void wrote(std::string_view sql);
    // A batch wrote rows of this table.
    void wroteTable(std::string_view table);
    // The transaction ended, or a unit of it was undone.
    void transactionChanged() { configuration_.clear(); }
    // An open of the connection was closed, `level` opens remaining: what was
    // read outside a transaction under the closed one goes.
    void closed(int32_t level);
    // The session's table descriptions go: the empty shapes go with them.
    void clear() {
        empty_.clear();
        configuration_.clear();
    }

private:
    struct Configuration {
        Ref<ado::Recordset> rs;
        int32_t level;  // the open it was read under outside a transaction; 0 inside one
    };
    std::unordered_map<std::string, Ref<ado::Recordset>, SqlTextHash, std::equal_to<>> empty_;  // by statement text
    std::unordered_map<std::string, Configuration, SqlTextHash, std::equal_to<>> configuration_;  // by text and values
};

// The configuration table that a plain one-table SELECT reads, else empty.
std::string_view configurationTableOf(std::string_view sql);
// Whether a SELECT's only condition is the constant false "1 = 2".
bool readsNothing(std::string_view sql);

}  // namespace orv::db
