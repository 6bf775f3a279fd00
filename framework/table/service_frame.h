// What both templates stand on: the suite's services taken once from the
// object cache while a frame is built (the frame keeps no reference to the
// cache, which holds the frame's own objects), the object context and its
// votes, new objects in the caller's activity, the error trap's message text
// and entry, and the own transaction of an operation (a TransactionScope that
// votes abort on this frame), beside the caller's connection (ConnectionScope)
// and the caller's filter (ScopedFilter).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ado/recordset.h"
#include "platform/ado/scoped_filter.h"
#include "platform/com/com_error.h"
#include "platform/complus/object_context.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/message_service.h"
#include "suite/interfaces/transaction_scope.h"
#include "suite/interfaces/utility_service.h"

namespace orv::framework {

// The object cache, held only while a frame takes its services.
class Services {
public:
    Services();
    // The cached instance of `progId`; error 91 naming it when the cache gives none.
    Variant get(std::string_view progId);
    template <class I>
    Ref<I> as(std::string_view progId) {
        return get(progId).asObject<I>();
    }

private:
    Variant cache_;
};

// The two trailing values of every error entry a frame appends (the flag and
// the row), whose kinds differ between the table objects and the correlations.
struct EntryKinds {
    Variant flag;
    Variant row;
};

class ServiceFrame {
public:
    ServiceFrame(Services& services, EntryKinds kinds);
    ServiceFrame(const ServiceFrame&) = delete;
    ServiceFrame& operator=(const ServiceFrame&) = delete;
    virtual ~ServiceFrame();

    // ObjectControl: the context of the activation, none between activations.
    void activate();
    void deactivate();
    // Votes on the context held: the default context until the first
    // activation, the activation's own during one, none after it.
    void voteComplete();
    void voteAbort();

    // The transaction an operation begins for itself (by `begin`) unless the
    // caller's is active (`attiva`); undone with an abort vote on this frame.
    TransactionScope transaction(Variant& transazione, bool attiva) {
        return TransactionScope(*db_, transazione, attiva, [this] { voteAbort(); }, TransactionScope::later);
    }

    IclsDB& db() { return *db_; }
    IclsUtilitaAppMTS& util() { return *util_; }
    IclsMsgAppMTS& msg() { return *msg_; }
    // The message service as an object argument, and its replacement by a step that returned another.
    Variant messagesObject() const { return Variant(msg_); }
    void setMsg(Ref<IclsMsgAppMTS> m) { msg_ = std::move(m); }

    // A new object in the caller's activity, through the object context held
    // (by ProgID when the object holds none, between activations).
    Variant createInstance(std::string_view progId);

    // The error trap's entry of the error (appendErrorEntry), with this frame's flag and row.
    void addEntry(Variant& errori, const ComError& e);

private:
    Ref<complus::ObjectContext> context_;
    Ref<IclsDB> db_;
    Ref<IclsUtilitaAppMTS> util_;
    Ref<IclsMsgAppMTS> msg_;
    EntryKinds kinds_;
};

}  // namespace orv::framework
