/*
 * Binds a frame to services fetched once, in the constructor, and to an object context that
 * changes with each activation. Votes and new objects go through whichever context is held at that
 * moment.
 */
#include "framework/table/service_frame.h"

#include <array>
#include <exception>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"
#include "suite/interfaces/error_entry.h"

namespace orv::framework {

// ---- Services ----

Services::Services() {
    Variant factory(CreateObject("ORVObjectCache.clsObjectCacheFactory"));
    cache_ = call(factory, "GetObjectCache");
}

Variant Services::get(std::string_view progId) {
    std::array<Variant, 1> a{Variant(progId)};
    Variant v = call(cache_, "GetInstance", a);
    if (!v.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, {}, std::string(progId));
    return v;
}

// ---- ServiceFrame ----

ServiceFrame::ServiceFrame(Services& services, EntryKinds kinds) : kinds_(std::move(kinds)) {
    context_ = require<complus::ObjectContext>(CreateObjectByClsid(complus::kDefaultContextClsid));
    db_ = services.as<IclsDB>("ORVDB.clsDB");
    util_ = services.as<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    msg_ = services.as<IclsMsgAppMTS>("ORVMsgAppMTS.clsMsgAppMTS");
    // Past this test db(), util() and msg() dereference without checking; setMsg does not repeat
    // it.
    if (!db_ || !util_ || !msg_) throw vbError(vberr::ObjectVariableNotSet);
}

ServiceFrame::~ServiceFrame() = default;

void ServiceFrame::activate() {
    // Released first, so that a failing GetObjectContext leaves no context rather than the
    // previous one to vote on.
    context_ = {};
    context_ = complus::appServer()->GetObjectContext();
}

void ServiceFrame::deactivate() { context_ = {}; }

void ServiceFrame::voteComplete() {
    // Without a context the vote is dropped silently, as after deactivate.
    if (context_) context_->SetComplete();
}

void ServiceFrame::voteAbort() {
    if (context_) context_->SetAbort();
}

Variant ServiceFrame::createInstance(std::string_view progId) {
    if (context_) return context_->CreateInstance(progId);
    return Variant(CreateObject(progId));
}

void ServiceFrame::addEntry(Variant& errori, const ComError& e) {
    // Only records the error; the vote is left to the calling method.
    appendErrorEntry(*util_, *msg_, errori, e, kinds_.flag, kinds_.row);
}

}  // namespace orv::framework
