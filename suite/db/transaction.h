// ORVTransazione.clsTransazione: the transaction object that every caller
// hands to the database service. It carries the session (connection and open
// transaction), the nesting of open/close calls, and the settings callers save
// and restore on it (batch-update type, system-information flag, database
// text, mirror server name, the numeric setting of the company utilities).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "suite/db/session.h"
#include "suite/interfaces/transaction_settings.h"

namespace orv::db {

// A statement that a commit of the transaction object runs first, in the
// transaction it ends: unless it changes exactly one row, the transaction is
// rolled back and the commit raises `refusal`. The background server uses it
// so that a job's work commits only while the run still holds the job, and
// marks the job done in the same commit. Spent by the first commit it lets
// through; clones do not carry it.
struct CommitCondition {
    std::string sql;
    std::vector<Variant> values;
    std::string refusal;
};

// The state behind a transaction object, as the database service sees it.
struct TransactionState {
    std::shared_ptr<Session> own = std::make_shared<Session>();
    std::shared_ptr<Session> bound;  // the session of another transaction, joined by its token
    int32_t openLevel = 0;           // 0 closed; 1 opened; more for nested opens not yet closed
    int32_t tipoUpdateBatch = 0;
    bool infoSystemDaTransazione = false;
    std::string database;            // the database text; empty: the setting in force
    std::string mirrorServer;
    int32_t parametro = 0;
    // The words each trace line of a refusal met on this object's work begins
    // with, the road that does the work ("orvhost import FILE"); "" for none.
    std::string traceRoad;
    int32_t failAt = 0;              // test hook: the k-th statement from now fails (0: none)
    std::optional<CommitCondition> commitCondition;
    // A run that repeats steps whose work already committed (a print job
    // taken over after its work): each commit rolls back instead, so the
    // steps leave nothing in the database a second time. Clones do not carry it.
    bool commitsRollBack = false;

    // Hands a pending test failure to the connection now in use.
    void armFailure() {
        if (failAt > 0 && session().connection) {
            session().connection->failStatement(failAt);
            failAt = 0;
        }
    }

    Session& session() const { return bound ? *bound : *own; }
    std::string databaseSetting() const { return database.empty() ? db::databaseSetting() : database; }
};

// In-library access from the service to a transaction object's state.
struct ITransactionState : IUnknown {
    static constexpr Guid iid = guid("{6D1B7E42-3F0C-4C8E-9B1A-52E4D0A7C911}");
    using Base = IUnknown;
    virtual TransactionState& state() noexcept = 0;

protected:
    ~ITransactionState() = default;
};

class clsTransazione final
    : public DispatchObject<clsTransazione, IDispatch, ITransactionState, ITransactionSettings> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{B3F0A8D6-5C21-4E97-8A4B-0D6E2F1C7A35}");

    TransactionState& state() noexcept override { return st_; }
    bool infoSystemDaTransazione() noexcept override { return st_.infoSystemDaTransazione; }
    int32_t tipoUpdateBatch() noexcept override { return st_.tipoUpdateBatch; }
    void tipoUpdateBatch(int32_t mode) noexcept override { st_.tipoUpdateBatch = mode; }
    // A new transaction object with the same settings and a connection of its own (not yet open).
    Ref<clsTransazione> Clona() const;

private:
    TransactionState st_;
};

// A new transaction object with the settings of `from` and no connection yet.
Ref<clsTransazione> cloneTransaction(const TransactionState& from);

// The state of the transaction object a Variant holds; 91 for Nothing or Empty,
// 13 for an object that is not a transaction object.
TransactionState& transactionOf(const Variant& v);

}  // namespace orv::db
