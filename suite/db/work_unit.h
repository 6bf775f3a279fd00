// One unit of work on a raw connection, below the components (which hold
// theirs through TransactionScope): a transaction of its own when none is
// open, else a named savepoint inside the caller's (or, when asked, nothing:
// the caller's transaction alone holds the work). `keep` commits or releases;
// a refused commit raises and leaves the unit to be undone. Leaving the scope
// without `keep` undoes what the unit began: a rollback, or a rollback to the
// savepoint and its release. A failing undo is swallowed, so the error on its
// way out is the one the caller sees.
//
//   WorkUnit unit(conn, "orv_unit");   begins, or sets the savepoint
//   ... statements ...
//   unit.keep();
#pragma once

#include <string>
#include <utility>

#include "suite/db/engine.h"

namespace orv::db {

class WorkUnit {
public:
    // What the unit does inside the caller's transaction.
    enum class Inside { Savepoint, Nothing };

    WorkUnit(Connection& c, std::string savepoint, Inside inside = Inside::Savepoint)
        : c_(c), savepoint_(std::move(savepoint)), own_(!c.inTransaction()) {
        if (own_) c_.begin();
        else if (inside == Inside::Savepoint) c_.savepoint(savepoint_);
        else savepoint_.clear();
        open_ = true;
    }
    WorkUnit(const WorkUnit&) = delete;
    WorkUnit& operator=(const WorkUnit&) = delete;
    ~WorkUnit() { undo(); }

    // Whether the unit is a transaction of its own.
    bool owned() const noexcept { return own_; }
    // Whether a savepoint of its own covers the unit (a transaction of its own does too).
    bool guarded() const noexcept { return own_ || !savepoint_.empty(); }

    void keep() {
        if (!open_) return;
        if (own_) c_.commit();
        else if (!savepoint_.empty()) c_.release(savepoint_);
        open_ = false;
    }

    // Undoes what the unit began, once; a failure of the undo itself is dropped.
    void undo() noexcept {
        if (!open_) return;
        open_ = false;
        try {
            if (own_) {
                if (c_.inTransaction()) c_.rollback();
            } else if (!savepoint_.empty()) {
                c_.rollbackTo(savepoint_);
                c_.release(savepoint_);
            }
        } catch (...) {  // the failure being reported matters more than the undo's
        }
    }

private:
    Connection& c_;
    std::string savepoint_;
    bool own_;
    bool open_ = false;
};

}  // namespace orv::db
