// One database session: the connection a transaction object opened and the
// transaction begun on it. Transaction objects share a session when one is
// bound to another's open transaction by its token; the in-process token
// registry maps each open transaction's token to its session.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "suite/db/engine.h"
#include "suite/db/read_cache.h"

namespace orv::db {

struct Session : std::enable_shared_from_this<Session> {
    std::unique_ptr<Connection> connection;
    bool transactionOpen = false;
    std::string token;  // set while a transaction is open
    std::map<std::string, CatalogueTable> described;  // tables outside the catalogue, as the engine gave them
    ReadCache reads;  // reads kept while the descriptions last, or while one transaction lasts

    // The description of a table: the catalogue's, else the engine's (cached); nullptr when unknown.
    const CatalogueTable* table(std::string_view name);

    ~Session();
    // Begins a transaction and registers its token; raises when one is open.
    // The session must be owned by a shared_ptr.
    void begin();
    // Commits or rolls back; raises when none is open. The token goes either way.
    void end(bool commit);
};

// The session whose open transaction has this token; raises a clear error for an unknown token.
std::shared_ptr<Session> sessionFromToken(const std::string& token);

}  // namespace orv::db
