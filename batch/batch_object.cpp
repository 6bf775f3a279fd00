/*
 * Routes creation and votes through whatever context is held, so without one an object is created
 * plainly and a vote does nothing.
 */
#include "batch/batch_object.h"

#include <exception>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"
#include "suite/interfaces/error_entry.h"

namespace orv::batch {

BatchObject::BatchObject() : context_(complus::makeDefaultContext()) {}

void BatchObject::activate() {
    // Dropped before the new one is requested: if GetObjectContext throws, no earlier context
    // stays behind and activated_ keeps its previous value.
    context_ = {};
    context_ = complus::appServer()->GetObjectContext();
    activated_ = true;
}

Variant BatchObject::createInstance(std::string_view progId) {
    if (context_) return context_->CreateInstance(progId);
    return Variant(CreateObject(progId));
}

void BatchObject::voteComplete() {
    if (context_) context_->SetComplete();
}

void BatchObject::voteAbort() {
    if (context_) context_->SetAbort();
}

void appendError(IclsUtilitaAppMTS& util, IclsMsgAppMTS& msg, Variant& errori, const ComError& e) {
    appendErrorEntry(util, msg, errori, e, Variant(int32_t{-1}), Variant(int32_t{0}));
}

}  // namespace orv::batch
