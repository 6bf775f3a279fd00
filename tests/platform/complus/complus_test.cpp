// The COM+ stand-in: an object that holds its context as the business
// objects do (a default context from construction, the activation's context
// from Activate to Deactivate) votes into the default context outside COM+
// and, under an activation scope, is activated, votes and is deactivated in
// that order; votes decide the transaction; the application server answers
// the running context and safe references.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/complus/activation_scope.h"
#include "platform/complus/app_server.h"
#include "platform/complus/object_context.h"
#include "platform/complus/vote_log.h"
#include "tests/support/expect_error.h"

namespace orv::complus {
namespace {

// Tests how votes reach an object context and the log, using one small component whose Vota method
// casts the votes spelled in a string. The component registers itself as the program starts, so
// tests can also create it by its ProgID. The fixture builds a fresh one for each test and empties
// the vote log. A test then calls the component either directly, where votes land in the context
// taken at construction, or through an ActivationScope, which puts Activate and Deactivate around
// the work. The recorded entries are compared in order, and objects and contexts are matched by
// identity.
constexpr Guid kVotanteClsid = guid("{6A1D2C3B-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");
constexpr Guid kVotanteIid = guid("{6A1D2C3B-4E5F-4A6B-8C7D-9E0F1A2B3C4E}");

// A component shaped like a table object: default context at construction,
// the context of the activation while active, none after deactivation.
class clsVotante : public DispatchObject<clsVotante, IDispatch, ObjectControl> {
public:
    clsVotante() : context_(require<ObjectContext>(CreateObjectByClsid(kDefaultContextClsid))) {}

    void Activate() override {
        context_.reset();
        context_ = appServer()->GetObjectContext();
        // Noted in a flag because Deactivate has emptied context_ again by the time a test can
        // look.
        sawContextAtActivate = static_cast<bool>(context_);
        activations.push_back(context_);
    }
    void Deactivate() override { context_.reset(); }
    bool CanBePooled() override { return false; }

    // Casts the votes named in `votes` ("C" complete, "A" abort, "E" enable, "D" disable).
    void Vota(const std::string& votes) {
        // context_ must be set: it is from construction until the first Deactivate, and afterwards
        // only within an activation. Letters are cast from left to right, so "DC" disables and
        // then completes; other letters are ignored and an empty string casts nothing.
        for (char v : votes) {
            if (v == 'C') context_->SetComplete();
            if (v == 'A') context_->SetAbort();
            if (v == 'E') context_->EnableCommit();
            if (v == 'D') context_->DisableCommit();
        }
    }

    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsVotante>("clsVotante", "ORVTest.clsVotante", kVotanteClsid, kVotanteIid)
                .method("Vota", {param("a_strVoti", VarType::String)}, VarType::Empty,
                        [](clsVotante& o, CallArgs& a) {
                            o.Vota(a[0].asString());
                            return Variant();
                        })
                .method("VotaEFallisce", {}, VarType::Empty,
                        [](clsVotante& o, CallArgs&) -> Variant {
                            // The vote comes before the throw, so the context is already done when
                            // the error leaves the method.
                            o.context_->SetComplete();
                            // The literal has its top bit set and is therefore unsigned; the cast
                            // gives the negative value of a failing HRESULT.
                            throw ComError(static_cast<int32_t>(0x80041001), "failed after the vote", "clsVotante");
                        })
                .method("RitornaInterfaccia", {}, VarType::Object,
                        [](clsVotante& o, CallArgs&) {
                            Variant self(Ref<IDispatch>(static_cast<IDispatch*>(&o)));
                            return appServer()->SafeRef(self);
                        })
                .build();
        return info;
    }

    Ref<ObjectContext> context_;
    bool sawContextAtActivate = false;
    std::vector<Ref<ObjectContext>> activations;  // each activation's context, kept alive
};

// Initialized for its side effect, before the tests run; creation by ProgID depends on it, though
// nothing reads the constant.
[[maybe_unused]] const bool kRegistered = registerBuiltinClass(classEntry<clsVotante>());

// One wanted log entry. The object and ProgID are not listed, since expectLog derives what they
// must be from defaultContext.
struct Expected {
    VoteEvent event;
    bool defaultContext;
};

void expectLog(const std::vector<Expected>& want, const void* object) {
    const auto& log = voteLog();
    // Sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(log.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " " + std::string(voteEventName(log[i].event)));
        EXPECT_EQ(log[i].event, want[i].event);
        EXPECT_EQ(log[i].defaultContext, want[i].defaultContext);
        // A vote into the default context belongs to no activated object, so its entry carries a
        // null object.
        if (want[i].defaultContext) {
            EXPECT_EQ(log[i].object, nullptr);
        } else {
            EXPECT_EQ(log[i].object, object);
            EXPECT_EQ(log[i].progId, "ORVTest.clsVotante");
        }
    }
}

class ComPlusTest : public ::testing::Test {
protected:
    // Clearing also starts recording on this thread; without it the log would stay empty. It runs
    // after votante is built, so each test starts from no entries.
    void SetUp() override { clearVoteLog(); }
    Ref<clsVotante> votante = make<clsVotante>();
    const void* id() const { return identity(votante.get()); }
};

TEST_F(ComPlusTest, AnObjectBuiltOutsideComPlusVotesIntoTheDefaultContext) {
    std::vector<Variant> args{Variant("C")};
    // No scope surrounds this call, so Activate never runs and context_ is still the one from
    // construction: one entry, the vote itself.
    call(Variant(votante), "Vota", args);
    expectLog({{VoteEvent::SetComplete, true}}, id());
    EXPECT_EQ(voteLog()[0].context, identity(votante->context_.get()));
    EXPECT_TRUE(isDone(votante->context_.get()));
    EXPECT_FALSE(votante->context_->IsInTransaction());
    EXPECT_FALSE(transactionDoomed(votante->context_.get()));
}

TEST_F(ComPlusTest, TheDefaultContextIsAPlatformClassWithItsOwnDefaultInterface) {
    Ref<IUnknown> ctx = CreateObjectByClsid(kDefaultContextClsid);
    ASSERT_TRUE(query<ObjectContext>(ctx));
    auto byDefaultIid = Ref<IDispatch>::adopt(static_cast<IDispatch*>(ctx->queryInterface(kDefaultContextIid)));
    ASSERT_TRUE(byDefaultIid);
    // Late-bound votes reach it as well.
    call(Variant(ctx), "setabort");
    // The call above spells the method in lower case, so this also shows that late binding ignores
    // case.
    ASSERT_EQ(voteLog().size(), 1u);
    EXPECT_EQ(voteLog()[0].event, VoteEvent::SetAbort);
    EXPECT_FALSE(isConsistent(query<ObjectContext>(ctx).get()));
}

TEST_F(ComPlusTest, UnderAScopeActivateTheVoteAndDeactivateAreRecordedInOrder) {
    ActivationScope scope(query<IUnknown>(votante));
    std::vector<Variant> args{Variant("C")};
    // SetComplete marks the context done, so the scope deactivates the object as soon as this call
    // returns, without waiting for its own end.
    scope.call("Vota", args);
    expectLog({{VoteEvent::Activate, false}, {VoteEvent::SetComplete, false}, {VoteEvent::Deactivate, false}}, id());
    EXPECT_TRUE(votante->sawContextAtActivate);
    EXPECT_FALSE(votante->context_) << "Deactivate releases the context";
    EXPECT_FALSE(scope.active());
    EXPECT_FALSE(votante->CanBePooled());

    // The next call gets a new activation with a context of its own; the first
    // is kept alive, so the two cannot share an address.
    clearVoteLog();
    scope.call("Vota", args);
    expectLog({{VoteEvent::Activate, false}, {VoteEvent::SetComplete, false}, {VoteEvent::Deactivate, false}}, id());
    ASSERT_EQ(votante->activations.size(), 2u);
    EXPECT_NE(identity(votante->activations[0].get()), identity(votante->activations[1].get()));
    EXPECT_EQ(voteLog()[0].context, identity(votante->activations[1].get()));
}

TEST_F(ComPlusTest, AnObjectThatDoesNotVoteDoneStaysActiveUntilTheScopeEnds) {
    {
        ActivationScope scope(query<IUnknown>(votante));
        std::vector<Variant> enable{Variant("E")};
        // EnableCommit does not mark the context done, so one activation serves both calls.
        scope.call("Vota", enable);
        scope.call("Vota", enable);
        EXPECT_TRUE(scope.active());
        EXPECT_EQ(identity(scope.context().get()), identity(votante->context_.get()));
    }
    // Checked outside the block because the last entry, Deactivate, comes from the scope's
    // destructor.
    expectLog({{VoteEvent::Activate, false},
               {VoteEvent::EnableCommit, false},
               {VoteEvent::EnableCommit, false},
               {VoteEvent::Deactivate, false}},
              id());
}

TEST_F(ComPlusTest, AFailingCallThatVotedIsDeactivatedAndItsErrorReachesTheCaller) {
    ActivationScope scope(query<IUnknown>(votante));
    test::expectError([&] { scope.call("VotaEFallisce"); }, static_cast<int32_t>(0x80041001));
    expectLog({{VoteEvent::Activate, false}, {VoteEvent::SetComplete, false}, {VoteEvent::Deactivate, false}}, id());
    EXPECT_FALSE(scope.active());
}

TEST_F(ComPlusTest, AVoteInANestedCallDeactivatesOnlyAfterTheOutermostCall) {
    ActivationScope scope(query<IUnknown>(votante));
    scope.run([&] {
        // The done vote is cast here, but the return of the inner run leaves the object active;
        // the scope acts on it when the outer run ends.
        scope.run([&] { votante->Vota("C"); });
        EXPECT_TRUE(scope.active()) << "still inside the outer call";
    });
    EXPECT_FALSE(scope.active());
    expectLog({{VoteEvent::Activate, false}, {VoteEvent::SetComplete, false}, {VoteEvent::Deactivate, false}}, id());
}

TEST_F(ComPlusTest, TheVotesAtDeactivationDecideWhetherTheTransactionIsDoomed) {
    // The last vote counts: in "DC" the C makes the object consistent again, so the transaction
    // survives, while in "CA" the final A dooms it. With no vote the object counts as consistent.
    struct Case {
        const char* votes;
        bool doomed;
    } cases[] = {
        {"C", false}, {"A", true}, {"E", false}, {"D", true}, {"DC", false}, {"CA", true}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.votes);
        auto tx = Transaction::begin();
        {
            // The inner block ends the scope before the transaction is read: after "E", "D" or no
            // vote, deactivation happens only there.
            ActivationScope scope(query<IUnknown>(votante), tx);
            scope.run([&] {
                EXPECT_TRUE(scope.context()->IsInTransaction());
                votante->Vota(c.votes);
            });
        }
        EXPECT_EQ(tx->doomed(), c.doomed);
        // Exactly one, whether a done vote or the end of the scope caused it.
        EXPECT_EQ(tx->deactivations(), 1);
    }
    // One object ending inconsistent dooms the transaction for all.
    auto tx = Transaction::begin();
    Ref<clsVotante> other = make<clsVotante>();
    ActivationScope a(query<IUnknown>(votante), tx), b(query<IUnknown>(other), tx);
    a.run([&] { votante->Vota("A"); });
    b.run([&] {
        other->Vota("C");
        // This object voted complete, yet its context reports the doom brought by the other one
        // through the shared transaction. It is asked inside the run, since context_ is empty
        // afterwards.
        EXPECT_TRUE(transactionDoomed(other->context_.get()));
    });
    EXPECT_TRUE(tx->doomed());
}

TEST_F(ComPlusTest, TheApplicationServerIsOnePerThreadAndAnswersTheRunningContext) {
    Ref<IAppServer> server = appServer();
    EXPECT_EQ(server, appServer());
    EXPECT_EQ(identity(CreateObjectByClsid(kAppServerClsid).get()), identity(server.get()));
    EXPECT_FALSE(server->GetObjectContext()) << "no activation runs";

    const void* other = nullptr;
    // The join makes it sound to read `other`. Only the address is compared, and `server` is still
    // held here, so the two cannot coincide by reuse.
    std::thread([&] { other = identity(appServer().get()); }).join();
    EXPECT_NE(other, identity(server.get()));

    ActivationScope scope(query<IUnknown>(votante));
    scope.run([&] { EXPECT_EQ(identity(server->GetObjectContext().get()), identity(scope.context().get())); });
    // Without a vote the object stays active, which shows that an active object is not enough: the
    // server answers a context only during a call.
    EXPECT_TRUE(scope.active());
    EXPECT_FALSE(server->GetObjectContext()) << "only while a call runs";
}

TEST_F(ComPlusTest, SafeRefReturnsTheObjectItself) {
    Variant ref = call(Variant(votante), "RitornaInterfaccia");
    ASSERT_TRUE(ref.isObject());
    EXPECT_EQ(identity(ref.asUnknown().get()), id());
    // Nothing passes through unchanged, whereas a value that is no object raises an error.
    EXPECT_TRUE(appServer()->SafeRef(Variant::nothing()).isNothing());
    test::expectError([] { appServer()->SafeRef(Variant("not an object")); }, vberr::ObjectRequired);
}

TEST_F(ComPlusTest, CreateInstanceCreatesByProgIdInAnyCase) {
    Ref<ObjectContext> ctx = makeDefaultContext();
    Variant made = ctx->CreateInstance("orvtest.CLSVOTANTE");
    ASSERT_TRUE(made.isObject());
    // The type information gives the ProgID as registered, not as the caller spelled it.
    EXPECT_EQ(require<IDispatch>(made.asUnknown())->typeInfo()->progId(), "ORVTest.clsVotante");
    test::expectError([&] { ctx->CreateInstance("ORVTest.clsNessuno"); }, vberr::CannotCreateObject);
}

}  // namespace
}  // namespace orv::complus
