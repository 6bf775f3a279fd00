// The connection a suite service reads or writes through for one call: the
// caller's transaction object with its connection opened for the scope (only
// what this open opened is closed again), or, when the caller passed no
// transaction object, a transaction object of the service's own over the
// database in force.
#pragma once

#include "suite/db/db_service.h"

namespace orv::db {

class ServiceConnection {
public:
    explicit ServiceConnection(Variant& transazione)
        : tr_(transazione.isObject() && !transazione.isNothing() ? transazione : own_) {
        if (&tr_ == &own_) own_ = Variant(make<clsTransazione>());
        modo_ = db_->ApriCn(tr_, "");
    }
    ~ServiceConnection() {
        try {
            db_->ChiudiCn(tr_, modo_);
        } catch (const ComError&) {
        }
    }
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    IclsDB& db() { return *db_; }
    Variant& transazione() { return tr_; }

private:
    Ref<clsDB> db_ = make<clsDB>();
    Variant own_;
    Variant& tr_;
    int32_t modo_ = 0;
};

}  // namespace orv::db
