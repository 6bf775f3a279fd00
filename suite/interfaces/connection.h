// The connection of a transaction object held for one scope, over the
// database service's interface. ApriCn answers 1 when it opened the
// connection and 0 when it was open already (a nested open); the close hands
// that mode back, so only the outermost open really closes. `close` ends the
// scope on the normal way out and raises a failing close; it runs once. The
// destructor closes when neither `close` nor `keep` was reached, swallowing a
// failing close so that it does not hide the error on its way.
//
// Three ways to open:
//   ConnectionScope cn(db, tr);                   opens now; a failing open raises and nothing is owed
//   ConnectionScope cn(db, tr, ConnectionScope::later);      `open` opens; closed only after an open that succeeded
//   ConnectionScope cn(db, tr, ConnectionScope::whenGiven);  `open` opens when `tr` holds an object, and then
//                                                 the close always follows (mode 0 after a failing or
//                                                 skipped open); with no transaction object nothing is done
//
// LateConnection is the same hold over a database service reached late
// bound (its ApriConnessione and ChiudiConnessione called by name): it opens
// at once, a failing open raises and nothing is owed, and the close runs when
// the scope ends, swallowing a failing close.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "suite/interfaces/database_service.h"

namespace orv {

class ConnectionScope {
public:
    struct Later {};
    struct WhenGiven {};
    static constexpr Later later{};
    static constexpr WhenGiven whenGiven{};

    ConnectionScope(IclsDB& db, Variant& transazione) : db_(db), tr_(transazione) { open(); }
    ConnectionScope(IclsDB& db, Variant& transazione, Later) noexcept : db_(db), tr_(transazione) {}
    ConnectionScope(IclsDB& db, Variant& transazione, WhenGiven) noexcept
        : db_(db), tr_(transazione), whenGiven_(true), skip_(!transazione.holdsObject()),
          owed_(!skip_) {}
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;
    ~ConnectionScope() {
        if (!owed_) return;
        try {
            close();
        } catch (...) {  // the error on its way matters more than the close
        }
    }

    void open() {
        if (skip_) return;
        if (whenGiven_) {
            mode_ = 0;
            mode_ = db_.ApriCn(tr_, "");
            return;
        }
        mode_ = db_.ApriCn(tr_, "");
        owed_ = true;
    }
    void close() {
        if (!owed_) return;
        owed_ = false;
        db_.ChiudiCn(tr_, mode_);
    }
    // Leaves the connection open for a later close: the mode to close it with.
    int32_t keep() noexcept {
        owed_ = false;
        return mode_;
    }
    int32_t mode() const noexcept { return mode_; }

    IclsDB& db() noexcept { return db_; }
    Variant& transazione() noexcept { return tr_; }

private:
    IclsDB& db_;
    Variant& tr_;
    bool whenGiven_ = false;
    bool skip_ = false;  // no transaction object under `whenGiven`: nothing to open or close
    bool owed_ = false;  // a close is owed
    int32_t mode_ = 0;
};

class LateConnection {
public:
    LateConnection(const Variant& db, Variant& transazione) : db_(db), tr_(transazione) {
        std::vector<Variant> args{Variant::byRef(tr_), Variant("")};
        mode_ = call(db_, "ApriConnessione", args);
    }
    LateConnection(const LateConnection&) = delete;
    LateConnection& operator=(const LateConnection&) = delete;
    ~LateConnection() {
        try {
            std::vector<Variant> args{Variant::byRef(tr_), mode_};
            call(db_, "ChiudiConnessione", args);
        } catch (...) {  // the error on its way matters more than the close
        }
    }

private:
    const Variant& db_;
    Variant& tr_;
    Variant mode_;
};

}  // namespace orv
