// A transaction for one scope, over the database service's interface: begun
// here, or joined when the caller's transaction is (the caller says its own is
// active, or a savepoint already holds the work inside it); a joined
// transaction is never ended here and nothing is voted for it.
//
// What was begun is ended once. `commit` keeps it; a refused commit raises and
// leaves it begun, so that the way out still rolls it back and votes abort.
// `end(keep)` is a commit or a rollback as `keep` says, and a failing one
// likewise leaves it begun. `rollback` undoes it at once: a failing rollback
// raises and is not tried again, and votes nothing. `abandon`, which the
// destructor calls, rolls back what was begun and not ended (a failing
// rollback swallowed, as the error on its way matters more) and votes abort.
//
//   TransactionScope tx(db, tr, joined, abort);                          begins now unless joined
//   TransactionScope tx(db, tr, joined, abort, TransactionScope::later); `begin` begins unless joined
//
// `abort` is the owner's vote of abort (none when empty).
#pragma once

#include <functional>
#include <utility>

#include "platform/com/variant.h"
#include "suite/interfaces/database_service.h"

namespace orv {

class TransactionScope {
public:
    struct Later {};
    static constexpr Later later{};
    using Vote = std::function<void()>;

    TransactionScope(IclsDB& db, Variant& transazione, bool joined, Vote abort)
        : TransactionScope(db, transazione, joined, std::move(abort), later) {
        begin();
    }
    TransactionScope(IclsDB& db, Variant& transazione, bool joined, Vote abort, Later) noexcept
        : db_(db), tr_(transazione), joined_(joined), abort_(std::move(abort)) {}
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
    ~TransactionScope() { abandon(); }

    // Begins unless joined or begun already; a failing begin raises and nothing is owed.
    void begin() {
        if (joined_ || begun_) return;
        db_.IniziaTransazione(tr_);
        begun_ = true;
    }
    // Whether a transaction begun here is still to be ended.
    bool owned() const noexcept { return begun_; }

    void commit() { end(true); }
    void end(bool keep) {
        if (!begun_) return;
        db_.TerminaTransazione(tr_, keep);
        begun_ = false;
    }
    void rollback() {
        if (!begun_) return;
        begun_ = false;
        db_.TerminaTransazione(tr_, false);
    }
    void abandon() noexcept {
        if (!begun_) return;
        begun_ = false;
        try {
            db_.TerminaTransazione(tr_, false);
        } catch (...) {  // the failure being reported matters more than the rollback's
        }
        if (!abort_) return;
        try {
            abort_();
        } catch (...) {  // a vote that cannot be cast leaves the failure as it is
        }
    }

private:
    IclsDB& db_;
    Variant& tr_;
    bool joined_;
    Vote abort_;
    bool begun_ = false;
};

}  // namespace orv
