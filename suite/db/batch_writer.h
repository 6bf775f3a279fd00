// The batch write of a recordset's pending rows: the rows of its "Unique
// Table" only, base-table columns only, keyed by the table's key. Inserts,
// updates and deletes run in one pass under one savepoint (or a transaction of
// their own when the caller has none): a row changed by another user since it
// was read, or any failure, undoes the whole batch and raises. An empty text
// in a column of a reference (one that may hold Null) refers to nothing and is
// written as Null.
//
// A read that follows the write (`next`) goes with its one INSERT in the same
// exchange where the engine can (Connection::executeThenQuery); `next->rows`
// then holds its rows, else it stays empty and the caller reads by itself.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/ado/recordset.h"
#include "suite/db/session.h"

namespace orv::db {

struct FollowingRead {
    std::string_view sql;
    std::span<const Variant> params;
    std::unique_ptr<Rows> rows;
};

void writeBatch(Session& session, ado::Recordset& rs, FollowingRead* next = nullptr);

}  // namespace orv::db
