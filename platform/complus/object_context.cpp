#include "object_context.h"

#include "activation_context.h"
#include "platform/com/class_registry.h"
#include "vote_log.h"

namespace orv::complus {

namespace {

// What our contexts know beyond the interface; asked through its own identifier.
struct ContextState : IUnknown {
    static constexpr Guid iid = guid("{88FEE06C-D8F7-455C-B0F4-4D4400AC0585}");
    using Base = IUnknown;

    virtual bool done() const noexcept = 0;
    virtual bool consistent() const noexcept = 0;
    virtual std::shared_ptr<Transaction> transaction() const noexcept = 0;

protected:
    ~ContextState() = default;
};

// The bits of COM+: at activation not done and consistent.
template <class Self>
class ContextBase : public DispatchObject<Self, ObjectContext, ContextState> {
public:
    void SetComplete() override { vote(VoteEvent::SetComplete, true, true); }
    void SetAbort() override { vote(VoteEvent::SetAbort, true, false); }
    void EnableCommit() override { vote(VoteEvent::EnableCommit, false, true); }
    void DisableCommit() override { vote(VoteEvent::DisableCommit, false, false); }
    Variant CreateInstance(std::string_view progId) override { return Variant(CreateObject(progId)); }
    bool IsInTransaction() override { return transaction_ != nullptr; }

    bool done() const noexcept override { return done_; }
    bool consistent() const noexcept override { return consistent_; }
    std::shared_ptr<Transaction> transaction() const noexcept override { return transaction_; }

    // One member table for both context classes; they differ in name and identifiers.
    static ClassInfo members(std::string className, Guid clsid, Guid iid) {
        return Members<Self>(std::move(className), {}, clsid, iid)
            .method("SetComplete", {}, VarType::Empty, [](Self& o, CallArgs&) { o.SetComplete(); return Variant(); })
            .method("SetAbort", {}, VarType::Empty, [](Self& o, CallArgs&) { o.SetAbort(); return Variant(); })
            .method("EnableCommit", {}, VarType::Empty, [](Self& o, CallArgs&) { o.EnableCommit(); return Variant(); })
            .method("DisableCommit", {}, VarType::Empty,
                    [](Self& o, CallArgs&) { o.DisableCommit(); return Variant(); })
            .method("CreateInstance", {param("bstrProgID", VarType::String)}, VarType::Variant,
                    [](Self& o, CallArgs& a) { return o.CreateInstance(a[0].asString()); })
            .method("IsInTransaction", {}, VarType::Boolean,
                    [](Self& o, CallArgs&) { return Variant(o.IsInTransaction()); })
            .build();
    }

protected:
    ContextBase(const void* object, std::string progId, std::shared_ptr<Transaction> transaction)
        : object_(object), progId_(std::move(progId)), transaction_(std::move(transaction)) {}

    void* queryMore(const Guid& iid) noexcept override {
        if (iid == Self::classInfo().dispIid()) return static_cast<ObjectContext*>(this);
        return nullptr;
    }

private:
    void vote(VoteEvent e, bool done, bool consistent) {
        done_ = done;
        consistent_ = consistent;
        if (recordingVotes())
            recordVote(VoteRecord{object_, progId_, e, identity(static_cast<ObjectContext*>(this)), Self::kDefault});
    }

    const void* object_;
    std::string progId_;
    std::shared_ptr<Transaction> transaction_;
    bool done_ = false;
    bool consistent_ = true;
};

class DefaultContext : public ContextBase<DefaultContext> {
public:
    static constexpr bool kDefault = true;
    DefaultContext() : ContextBase(nullptr, {}, nullptr) {}
    static const ClassInfo& classInfo() {
        static const ClassInfo info = members("DefaultObjectContext", kDefaultContextClsid, kDefaultContextIid);
        return info;
    }
};

class ActivationContext : public ContextBase<ActivationContext> {
public:
    static constexpr bool kDefault = false;
    ActivationContext(const void* object, std::string progId, std::shared_ptr<Transaction> transaction)
        : ContextBase(object, std::move(progId), std::move(transaction)) {}
    static const ClassInfo& classInfo() {
        static const ClassInfo info = members("ObjectContext", Guid{}, ObjectContext::iid);
        return info;
    }
};

[[maybe_unused]] const bool kRegistered = registerBuiltinClass(classEntry<DefaultContext>());

Ref<ContextState> stateOf(ObjectContext* context) noexcept { return query<ContextState>(context); }

}  // namespace

Ref<ObjectContext> makeDefaultContext() { return Ref<ObjectContext>(make<DefaultContext>()); }

Ref<ObjectContext> makeActivationContext(const void* object, std::string progId,
                                         std::shared_ptr<Transaction> transaction) {
    return Ref<ObjectContext>(make<ActivationContext>(object, std::move(progId), std::move(transaction)));
}

bool isDone(ObjectContext* context) noexcept {
    auto s = stateOf(context);
    return s && s->done();
}

bool isConsistent(ObjectContext* context) noexcept {
    auto s = stateOf(context);
    return !s || s->consistent();
}

std::shared_ptr<Transaction> transactionOf(ObjectContext* context) noexcept {
    auto s = stateOf(context);
    return s ? s->transaction() : nullptr;
}

bool transactionDoomed(ObjectContext* context) noexcept {
    auto t = transactionOf(context);
    return t && t->doomed();
}

}  // namespace orv::complus
