// The transaction object a suite service reads or writes through for one
// call: the caller's, or, when the caller passed no transaction object, one
// of the service's own over the database in force, kept in `own` for the call.
// The service holds its connection open with a ConnectionScope over it.
#pragma once

#include "suite/db/db_service.h"
#include "suite/interfaces/connection.h"

namespace orv::db {

inline Variant& serviceTransaction(Variant& transazione, Variant& own) {
    if (transazione.holdsObject()) return transazione;
    own = Variant(make<clsTransazione>());
    return own;
}

}  // namespace orv::db
