#include "batch/batch_object.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"

namespace orv::batch {

BatchObject::BatchObject() : context_(complus::makeDefaultContext()) {}

void BatchObject::activate() {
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

namespace {
// The numbers whose message is followed by the error's own text, which names
// the cause: a queued run that cannot be run (its options or system
// information cannot be read, its job is gone).
constexpr int32_t kOwnTextFollows[] = {static_cast<int32_t>(0x80041F40)};
}  // namespace

void appendError(IclsUtilitaAppMTS& util, IclsMsgAppMTS& msg, Variant& errori, const ComError& e) {
    std::string text = e.description();
    if (e.number() > static_cast<int32_t>(0x80040000)) {
        int32_t numero = e.number();
        text = vb::CStr(msg.TestoMessaggio(numero, "", "", e.description(), ""));
        const bool follows = std::find(std::begin(kOwnTextFollows), std::end(kOwnTextFollows), e.number()) !=
                             std::end(kOwnTextFollows);
        if (follows && !e.description().empty() && text.find(e.description()) == std::string::npos)
            text += ": " + e.description();
    }
    util.AggiungiErrore(errori, e.number(), text, e.source(), "", Variant(int32_t{-1}), Variant(int32_t{0}));
}

}  // namespace orv::batch
