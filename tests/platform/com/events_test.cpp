// Event sources and sinks: a Pre event whose sink sets the by-reference
// cancel flag, by-value arguments a sink cannot change, delivery by DISPID
// and by name, and the re-entrant cases (a sink that disconnects itself or
// others, connects another, raises again, or drops the source's owner).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/events.h"
#include "tests/support/error_of.h"
#include "tests/support/expect_error.h"

namespace orv {
namespace {

constexpr DispId kValidazionePre = 1, kAggiornamentoPre = 4, kLostFocusPost = 27, kKeyPressPre = 30;

// A slice of a source interface: the events raised below, with their DISPIDs.
struct SourceEvents {
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<SourceEvents>("__clsSorgente", {}, Guid{}, guid("{319EC15D-1ADB-472A-BD57-88A556557182}"))
                .method("CtlVBAValidazioneCampoPre",
                        {byRefParam("a_blnCampoValido", VarType::Boolean),
                         byRefParam("a_blnVBACancel", VarType::Boolean), param("strControllo", VarType::String)},
                        VarType::Empty, nullptr, kValidazionePre)
                .method("CtlVBALostFocusPost", {param("strControllo", VarType::String)}, VarType::Empty, nullptr,
                        kLostFocusPost)
                .build();
        return info;
    }
};

// A sink with a member table, as a macro project's handlers are.
class clsMacro : public DispatchObject<clsMacro, IDispatch> {
public:
    std::vector<std::string> seen;
    bool cancel = true;

    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsMacro>("clsMacro", {}, Guid{}, guid("{A7F0C1D2-3B4E-4F5A-8B6C-7D8E9F0A1B2C}"))
                .method("CtlVBAValidazioneCampoPre",
                        {byRefParam("a_blnCampoValido", VarType::Boolean),
                         byRefParam("a_blnVBACancel", VarType::Boolean), param("strControllo", VarType::String)},
                        VarType::Empty,
                        [](clsMacro& o, CallArgs& a) {
                            o.seen.push_back("ValidazioneCampoPre " + a[2].asString());
                            a[0] = Variant(false);
                            a[1] = Variant(o.cancel);
                            a[2] = Variant("changed");  // by value: stays here
                            return Variant();
                        },
                        kValidazionePre)
                .method("CtlVBAAggiornamentoDaDipendenzaPre",
                        {param("a_strOrigine", VarType::String), param("a_vntOpzioni"),
                         byRefParam("a_blnVBACancel", VarType::Boolean), param("strControllo", VarType::String)},
                        VarType::Empty,
                        [](clsMacro& o, CallArgs& a) {
                            o.seen.push_back("AggiornamentoDaDipendenzaPre " + a[0].asString());
                            a[0] = Variant("altra origine");
                            a[1].asArray().set(0, Variant("altro"));
                            a[2] = Variant(true);
                            return Variant();
                        },
                        kAggiornamentoPre)
                .build();
        return info;
    }
};

std::vector<Variant> validazioneArgs(Variant& valido, Variant& cancel, const char* control) {
    return {Variant::byRef(valido), Variant::byRef(cancel), Variant(control)};
}

TEST(EventsTest, ASinkSetsTheByReferenceCancelFlagAndTheRaiserSeesIt) {
    EventSource source(&SourceEvents::classInfo());
    auto macro = make<clsMacro>();
    source.connect(query<IUnknown>(macro));

    Variant valido(true), cancel(false);
    auto args = validazioneArgs(valido, cancel, "txtcodiva");
    source.raise(kValidazionePre, args);
    EXPECT_EQ(cancel, Variant(true));
    EXPECT_EQ(valido, Variant(false));
    EXPECT_EQ(args[2].asString(), "txtcodiva") << "a by-value argument is the raiser's own";
    EXPECT_EQ(macro->seen, std::vector<std::string>{"ValidazioneCampoPre txtcodiva"});

    // A sink that leaves the flag alone leaves it as the raiser passed it.
    macro->cancel = false;
    cancel = Variant(false);
    source.raise("CtlVBAValidazioneCampoPre", args);  // by name, through the source's table
    EXPECT_EQ(cancel, Variant(false));
}

TEST(EventsTest, ByValueArgumentsAreCopiesWhileTheCancelFlagReachesTheRaiser) {
    EventSource source;
    auto macro = make<clsMacro>();
    source.connect(query<IUnknown>(macro));
    Variant origine("txtcod_iva"), opzioni(SafeArray::of({Variant("uno")})), cancel(false);
    std::vector<Variant> args{origine, opzioni, Variant::byRef(cancel), Variant("txtdesiva")};
    source.raise("ctlvbaaggiornamentodadipendenzapre", args);  // by the sink's own names
    EXPECT_EQ(macro->seen, std::vector<std::string>{"AggiornamentoDaDipendenzaPre txtcod_iva"});
    EXPECT_EQ(cancel, Variant(true));
    EXPECT_EQ(args[0].asString(), "txtcod_iva");
    EXPECT_EQ(args[1].asArray().at(0).asString(), "uno");

    // A handler sink cannot change them either.
    auto handler = make<HandlerSink>();
    handler->on(kAggiornamentoPre, "CtlVBAAggiornamentoDaDipendenzaPre", [](std::span<Variant> a) {
        a[0] = Variant("x");
        a[1] = Variant(1);
        a[2].assign(Variant(false));
    });
    EventSource other;
    other.connect(query<IUnknown>(handler));
    other.raise(kAggiornamentoPre, args);
    EXPECT_EQ(args[0].asString(), "txtcod_iva");
    EXPECT_TRUE(args[1].isArray());
    EXPECT_EQ(cancel, Variant(false));
}

TEST(EventsTest, EachSinkGetsOnlyTheEventsItHandlesInConnectionOrder) {
    EventSource source(&SourceEvents::classInfo());
    std::vector<std::string> order;
    auto first = make<HandlerSink>(), second = make<HandlerSink>();
    first->on(kKeyPressPre, "CtlVBAKeyPressPre", [&](std::span<Variant> a) {
        order.push_back("first " + std::to_string(a[0].asInteger()));
        a[0].assign(Variant(int16_t{0}));
    });
    second->on(kKeyPressPre, "CtlVBAKeyPressPre", [&](std::span<Variant> a) {
        order.push_back("second " + std::to_string(a[0].asInteger()));
    });
    auto macro = make<clsMacro>();  // handles neither KeyPress nor LostFocus
    source.connect(query<IUnknown>(first));
    source.connect(query<IUnknown>(macro));
    source.connect(query<IUnknown>(second));

    Variant keyAscii(int16_t{65}), cancel(false);
    std::vector<Variant> args{Variant::byRef(keyAscii), Variant::byRef(cancel), Variant("txtcodiva")};
    source.raise(kKeyPressPre, args);
    EXPECT_EQ(order, (std::vector<std::string>{"first 65", "second 0"})) << "the second sees the first's change";
    EXPECT_EQ(keyAscii, Variant(int16_t{0}));
    std::vector<Variant> lost{Variant("txtcodiva")};
    source.raise(kLostFocusPost, lost);
    EXPECT_TRUE(macro->seen.empty());
}

TEST(EventsTest, SinksMayDisconnectConnectAndRaiseDuringARaise) {
    EventSource source;
    std::vector<std::string> order;
    uint32_t selfCookie = 0, laterCookie = 0;
    auto self = make<HandlerSink>(), later = make<HandlerSink>(), fresh = make<HandlerSink>();
    fresh->on(kLostFocusPost, "Lost", [&](std::span<Variant>) { order.push_back("fresh"); });
    later->on(kLostFocusPost, "Lost", [&](std::span<Variant>) { order.push_back("later"); });
    self->on(kLostFocusPost, "Lost", [&](std::span<Variant> a) {
        order.push_back("self " + a[0].asString());
        if (a[0].asString() != "outer") return;
        source.disconnect(selfCookie);   // the source held the last reference
        source.disconnect(laterCookie);  // not yet called: skipped
        source.connect(query<IUnknown>(fresh));
        std::vector<Variant> inner{Variant("inner")};
        source.raise(kLostFocusPost, inner);  // nested: served before the outer raise goes on
        order.push_back("self done");
    });
    selfCookie = source.connect(query<IUnknown>(self));
    laterCookie = source.connect(query<IUnknown>(later));
    self.reset();
    later.reset();

    std::vector<Variant> outer{Variant("outer")};
    source.raise(kLostFocusPost, outer);
    EXPECT_EQ(order, (std::vector<std::string>{"self outer", "fresh", "self done"}));
    EXPECT_EQ(source.sinkCount(), 1u);
    order.clear();
    source.raise(kLostFocusPost, outer);
    EXPECT_EQ(order, std::vector<std::string>{"fresh"});
}

TEST(EventsTest, ASinkMayDropTheSourcesOwnerDuringARaise) {
    struct Owner {
        EventSource source;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    auto dropper = make<HandlerSink>(), next = make<HandlerSink>();
    dropper->on(kLostFocusPost, "Lost", [&](std::span<Variant>) {
        ++calls;
        owner.reset();
    });
    next->on(kLostFocusPost, "Lost", [&](std::span<Variant>) { ++calls; });
    owner->source.connect(query<IUnknown>(dropper));
    owner->source.connect(query<IUnknown>(next));
    std::vector<Variant> args{Variant("x")};
    owner->source.raise(kLostFocusPost, args);
    EXPECT_EQ(calls, 1) << "the source's destruction disconnected the rest";
    EXPECT_FALSE(owner);
}

TEST(EventsTest, ASinksErrorStopsTheRaiseAndReachesTheRaiser) {
    EventSource source;
    bool secondCalled = false;
    auto failing = make<HandlerSink>(), second = make<HandlerSink>();
    failing->on(kLostFocusPost, "Lost", [](std::span<Variant>) { throw ComError(0x1234, "handler failed", "macro"); });
    second->on(kLostFocusPost, "Lost", [&](std::span<Variant>) { secondCalled = true; });
    source.connect(query<IUnknown>(failing));
    source.connect(query<IUnknown>(second));
    std::vector<Variant> args{Variant("x")};
    EXPECT_EQ(test::expectError([&] { source.raise(kLostFocusPost, args); }, 0x1234).source(), "macro");
    EXPECT_FALSE(secondCalled);
}

TEST(EventsTest, BadConnectionsAndUnknownEventsAreErrors) {
    EventSource source(&SourceEvents::classInfo());
    EXPECT_EQ(test::errorOf([&] { source.connect(Ref<IUnknown>{}); }), vberr::ObjectVariableNotSet);
    EXPECT_EQ(test::errorOf([&] { source.connect(Variant("text")); }), vberr::ObjectRequired);
    EXPECT_EQ(test::errorOf([&] { source.disconnect(42); }), vberr::InvalidCall);
    std::vector<Variant> none;
    EXPECT_EQ(test::errorOf([&] { source.raise("CtlVBANonDichiarato", none); }), vberr::InvalidCall);
    uint32_t c = source.connect(query<IUnknown>(make<HandlerSink>()));
    source.disconnect(c);
    EXPECT_EQ(test::errorOf([&] { source.disconnect(c); }), vberr::InvalidCall) << "a cookie ends once";
}

}  // namespace
}  // namespace orv
