// The database service's interface {2748C4CE-A57C-4BA3-AC4B-6ED835CEBAD7}, as
// business objects call it typed (ORVDB.clsDB answers it; late-bound callers
// reach the same operations by name). Every operation takes the caller's
// transaction object first, by reference; every failure raises ComError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"

namespace orv {

struct IclsDB : IDispatch {
    static constexpr Guid iid = guid("{2748C4CE-A57C-4BA3-AC4B-6ED835CEBAD7}");
    using Base = IDispatch;

    // Opens the transaction's connection: 1 when this call opened it, 0 when it was open already.
    virtual int32_t ApriCn(Variant& transazione, const std::string& nome) = 0;
    // Closes the connection when `modo` is 1 (the mode of the open that opened it); 0 changes nothing.
    virtual void ChiudiCn(Variant& transazione, int32_t& modo) = 0;
    // A look-up: the rows of `sql`, "?" markers bound to `valori` in order (Missing: none).
    virtual Ref<ado::Recordset> ApriRecordsetLettura(Variant& transazione, const std::string& sql,
                                                     const Variant& valori) = 0;
    // A read: the same rows in an updatable, disconnected recordset.
    virtual Ref<ado::Recordset> ApriRecordset(Variant& transazione, const std::string& sql, const Variant& valori) = 0;
    // Writes the pending rows of the recordset's "Unique Table" as one batch; returns the recordset.
    virtual Ref<ado::Recordset> AggiornaBatch(Variant& transazione, const Ref<ado::Recordset>& rs,
                                              const std::string& utente, int16_t colonne) = 0;
    virtual void IniziaTransazione(Variant& transazione) = 0;
    virtual void TerminaTransazione(Variant& transazione, bool conferma) = 0;
    // Runs a statement; the count of rows changed.
    virtual int32_t EseguiSQL(Variant& transazione, const std::string& sql, const Variant& valori) = 0;
    // Runs a registered procedure inside the caller's transaction; the result is Nothing.
    virtual Variant EseguiStoredProcedure(Variant& transazione, const std::string& nome, const Variant& valori,
                                          const Variant& direzioni, int32_t opzione) = 0;
    // One line in SY_TRACE (time, user, text).
    virtual void ScriviTrace(Variant& transazione, const std::string& testo, const std::string& extra) = 0;
    // A new transaction object with the settings of `sorgente` and a connection of its own.
    virtual Variant ClonaTransazione(Variant& sorgente) = 0;
    // With a token: the transaction works inside the open transaction the token names; "" ends that.
    virtual void TransazioneDaToken(Variant& transazione, const std::string& token) = 0;
    // A named savepoint of the transaction open on the transaction object:
    // true when it was set, false (nothing done) when no transaction is open.
    virtual bool Savepoint(Variant& transazione, const std::string& nome) = 0;
    // Ends a savepoint Savepoint set: kept (released), or rolled back to and released.
    virtual void EndSavepoint(Variant& transazione, const std::string& nome, bool keep) = 0;
    // AggiornaBatch, then the read ApriRecordset(sql, valori) would make, sent
    // with the write where the engine can (on PostgreSQL in a transaction, one
    // round trip for both). The read's recordset, or Nothing when the read did
    // not go with the write: the caller then calls ApriRecordset, which reports
    // any failure of the read. A failing write raises as AggiornaBatch does.
    virtual Ref<ado::Recordset> WriteThenRead(Variant& transazione, const Ref<ado::Recordset>& rs,
                                              const std::string& utente, int16_t colonne, const std::string& sql,
                                              const Variant& valori) = 0;
    // Reads of a table's empty shape (a SELECT whose whole condition is 1 = 2)
    // that the caller is about to ask ApriRecordset for, sent in one exchange
    // where the engine gains by it (PostgreSQL; on SQLite nothing is done),
    // while the transaction object's connection is open;
    // what they return is kept for those calls. A read of another kind, or one
    // that fails, is left to ApriRecordset, which reports its failure.
    virtual void ReadAhead(Variant& transazione, std::span<const std::string> sqls) = 0;
    // Checks now, inside the open transaction, the references that its rows
    // make (what its commit would check): one left pointing at nothing is
    // refused with its text (0x80040E2F, naming the two tables), and the
    // transaction stays usable once the caller rolls back to a savepoint set
    // before those rows. Nothing is done without an open transaction.
    virtual void CheckReferences(Variant& transazione) = 0;

protected:
    ~IclsDB() = default;
};

// A savepoint for one scope, set only when a transaction is open on the
// transaction object: rolled back to on every way out unless kept first, so
// a failed unit of work leaves the caller's transaction as it found it.
class SavepointScope {
public:
    SavepointScope(IclsDB& db, Variant& transazione, std::string name)
        : db_(db), tr_(transazione), name_(std::move(name)), set_(db_.Savepoint(tr_, name_)) {}
    SavepointScope(const SavepointScope&) = delete;
    SavepointScope& operator=(const SavepointScope&) = delete;
    ~SavepointScope() {
        try {
            end(false);
        } catch (...) {  // the failure on its way matters more than the rollback's
        }
    }
    bool set() const noexcept { return set_; }
    void keep() { end(true); }
    // Undoes what ran since the savepoint, which stays set for what follows.
    void undo() {
        if (!set_) return;
        end(false);
        set_ = db_.Savepoint(tr_, name_);
    }

private:
    void end(bool keep) {
        if (!set_) return;
        set_ = false;
        db_.EndSavepoint(tr_, name_, keep);
    }
    IclsDB& db_;
    Variant& tr_;
    std::string name_;
    bool set_;
};

}  // namespace orv
