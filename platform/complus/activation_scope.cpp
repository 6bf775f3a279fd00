#include "activation_scope.h"

#include <exception>

#include "activation_context.h"
#include "vote_log.h"

namespace orv::complus {

namespace {

std::string progIdOf(IUnknown* object) {
    auto d = query<IDispatch>(object);
    const ClassInfo* info = d ? d->typeInfo() : nullptr;
    return info ? info->progId() : std::string();
}

}  // namespace

ActivationScope::ActivationScope(Ref<IUnknown> object, std::shared_ptr<Transaction> transaction)
    : object_(query<IUnknown>(object)), transaction_(std::move(transaction)) {
    if (!object_) throw vbError(vberr::ObjectVariableNotSet, "activation scope", "ActivationScope");
    progId_ = progIdOf(object_.get());
}

ActivationScope::~ActivationScope() {
    if (!active()) return;
    try {
        deactivate();
    } catch (...) {  // the object is going away; nobody is left to tell
    }
}

void ActivationScope::enter() {
    if (!context_) {
        Ref<ObjectContext> context = makeActivationContext(object_.get(), progId_, transaction_);
        if (recordingVotes())
            recordVote(VoteRecord{object_.get(), progId_, VoteEvent::Activate, identity(context.get()), false});
        context_ = context;
        if (auto control = query<ObjectControl>(object_)) {
            CurrentContextGuard current(context);
            try {
                control->Activate();
            } catch (...) {  // a failed activation leaves the object inactive
                context_.reset();
                throw;
            }
        }
    }
    ++depth_;
}

void ActivationScope::leave(bool quietly) {
    if (--depth_ > 0 || !context_ || !isDone(context_.get())) return;
    if (!quietly) {
        deactivate();
        return;
    }
    try {
        deactivate();
    } catch (...) {  // the call's own error is the one the caller gets
    }
}

void ActivationScope::deactivate() {
    Ref<ObjectContext> context = std::move(context_);
    if (recordingVotes())
        recordVote(VoteRecord{object_.get(), progId_, VoteEvent::Deactivate, identity(context.get()), false});
    if (auto t = transactionOf(context.get())) t->deactivated(isConsistent(context.get()));
    if (auto control = query<ObjectControl>(object_)) {
        CurrentContextGuard current(context);
        control->Deactivate();
    }
}

Variant ActivationScope::call(std::string_view member, std::span<Variant> args) {
    return run([&] { return callByName(object_.get(), member, InvokeKind::Method, args); });
}

ActivationScope::Call::Call(ActivationScope& scope)
    : scope_(scope), current_(scope.context_), exceptions_(std::uncaught_exceptions()) {}

ActivationScope::Call::~Call() noexcept(false) { scope_.leave(std::uncaught_exceptions() > exceptions_); }

}  // namespace orv::complus
