// Sessions and the token registry of open transactions.
#include "suite/db/session.h"

#include <map>
#include <mutex>

#include "platform/com/guid.h"

namespace orv::db {
namespace {

// Weak pointers keep the registry from prolonging a session's life; m guards the map, which is
// shared by the whole process.
struct Registry {
    std::mutex m;
    std::map<std::string, std::weak_ptr<Session>> byToken;
};
Registry& registry() {
    static Registry r;
    return r;
}

void forget(const std::string& token) {
    if (token.empty()) return;
    auto& r = registry();
    std::lock_guard lock(r.m);
    r.byToken.erase(token);
}

}  // namespace

Session::~Session() {
    forget(token);
    if (connection && transactionOpen) {
        try {
            connection->rollback();
        } catch (...) {  // a destructor never throws; the engine ends the transaction on close anyway
        }
    }
}

void Session::begin() {
    if (!connection) throw ComError(dberr::State, "IniziaTransazione: the connection of the transaction object is not open", "ORVDB.clsDB");
    if (transactionOpen) throw ComError(dberr::State, "IniziaTransazione: a transaction is already open on this transaction object", "ORVDB.clsDB");
    connection->begin();
    // Set only after the engine's begin has returned, so a begin that raises leaves the session
    // without a transaction.
    transactionOpen = true;
    // What was read just before stays: the transaction's first view of it (read_cache.h).
    token = Guid::random().str();
    auto& r = registry();
    std::lock_guard lock(r.m);
    r.byToken[token] = weak_from_this();
}

void Session::end(bool commit) {
    if (!connection || !transactionOpen)
        throw ComError(dberr::State, "TerminaTransazione: no transaction is open on this transaction object", "ORVDB.clsDB");
    // The session's own state is cleared before the engine is asked: even if commit or rollback
    // raises, the token is no longer found and the destructor does not roll back again.
    forget(token);
    token.clear();
    transactionOpen = false;
    reads.transactionChanged();
    if (!commit) {
        connection->rollback();
        return;
    }
    try {
        connection->commit();
    } catch (...) {
        // A commit that fails leaves nothing half-done: roll back whatever the engine kept open.
        if (connection->inTransaction()) {
            // A rollback that also fails is swallowed, so that the throw below passes on the
            // commit's own error.
            try {
                connection->rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

const CatalogueTable* Session::table(std::string_view name) {
    if (const auto* t = findTable(name)) return t;
    if (!connection || name.empty()) return nullptr;
    std::string key(name);
    for (auto& ch : key) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    auto it = described.find(key);
    // The lower-case key lets CLIENTI and clienti share one entry. An answer with an empty name,
    // meaning an unknown table, is kept too, so the engine is not asked again while the entry
    // lasts.
    if (it == described.end()) {
        it = described.emplace(key, connection->describeTable(name)).first;
        it->second.indexColumns();
    }
    return it->second.name.empty() ? nullptr : &it->second;
}

std::shared_ptr<Session> sessionFromToken(const std::string& token) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    auto it = r.byToken.find(token);
    // lock() yields null for a session already being destroyed, which then raises the same error
    // as an unknown token.
    auto s = it == r.byToken.end() ? nullptr : it->second.lock();
    if (!s) throw ComError(dberr::State, "TransazioneDaToken: no open transaction has the token \"" + token + "\"", "ORVDB.clsDB");
    return s;
}

}  // namespace orv::db
