// Late binding over member tables: name lookup, DISPID assignment, argument
// binding (counts, defaults, conversions, by-reference slots) and the errors
// a caller sees.
#include <gtest/gtest.h>

#include "tests/support/error_of.h"
#include "tests/support/expect_error.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"

namespace {

// Counts allocations while armed, so a test can prove a call allocates nothing.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace orv {
namespace {

using VT = VarType;

// A class whose members cover the binding rules; each member records what it saw.
class clsProva : public DispatchObject<clsProva, IDispatch> {
public:
    static const ClassInfo& classInfo();
    Variant seen;       // the first argument as the member received it
    bool secondGiven = true;
    Variant prop = int32_t{0};
};

const ClassInfo& clsProva::classInfo() {
    auto first = [](clsProva& o, CallArgs& a) {
        o.seen = a[0];
        return a[0];
    };
    static const ClassInfo info =
        Members<clsProva>("clsProva", "Prova.clsProva", guid("{205A8007-D947-4196-9320-AB17BCB1C810}"),
                          guid("{D202ADA4-0C7B-4F3E-B53A-FAD7D5960E5F}"))
            .method("Lng", {param("a", VT::Long)}, VT::Long, first)
            .method("Int", {param("a", VT::Integer)}, VT::Integer, first)
            .method("Str", {param("a", VT::String)}, VT::String, first)
            .method("Bln", {param("a", VT::Boolean)}, VT::Boolean, first)
            .method("Dbl", {param("a", VT::Double)}, VT::Double, first)
            .method("Dat", {param("a", VT::Date)}, VT::Date, first)
            .method("Cur", {param("a", VT::Currency)}, VT::Currency, first)
            .method("Obj", {param("a", VT::Object)}, VT::Object, first)
            .method("Vnt", {param("a")}, VT::Variant, first)
            .method("Arr", {arrayParam("a", VT::Long)}, VT::Variant, first)
            .method("Opt", {param("a", VT::Long), optParam("b", VT::Long, int32_t{7}), optParam("c", VT::String),
                            optParam("d")},
                    VT::String,
                    [](clsProva& o, CallArgs& a) {
                        o.secondGiven = a.given(3);
                        return Variant(std::to_string(a[0].asLong()) + "|" + std::to_string(a[1].asLong()) + "|" +
                                       a[2].asString() + "|" + (a[3].isMissing() ? "missing" : "given"));
                    })
            .method("Grow", {byRefParam("v"), byRefParam("n", VT::Long)}, VT::Empty,
                    [](clsProva&, CallArgs& a) {
                        a[0] = Variant("written");
                        a[1] = Variant(a[1].asLong() + 1);
                        return Variant();
                    })
            .method("Five", {param("a"), byRefParam("b"), param("c"), byRefParam("d"), param("e")}, VT::Long,
                    [](clsProva&, CallArgs& a) {
                        a[1] = a[0];
                        a[3] = a[2];
                        return a[4];
                    })
            .get("Prop", {}, VT::Variant, [](clsProva& o, CallArgs&) { return o.prop; }, 0x68030008)
            .let("prop", {param("v")}, [](clsProva& o, CallArgs& a) {
                o.prop = a[0];
                return Variant();
            })
            .get("ReadOnly", {}, VT::Long, [](clsProva&, CallArgs&) { return Variant(int32_t{3}); }, 1)
            .method("Raise", {param("n", VT::Long), optParam("src", VT::String, "")}, VT::Empty,
                    [](clsProva&, CallArgs& a) -> Variant { throw ComError(a[0].asLong(), "raised", a[1].asString()); })
            .build();
    return info;
}

Variant invokeByName(IDispatch& d, std::string_view name, std::vector<Variant> args,
                     InvokeKind kind = InvokeKind::Method) {
    return d.invoke(d.getIdOfName(name), kind, args);
}

using test::errorOf;

TEST(ClassInfo, NamesResolveWithoutRegardToCaseAndPropertiesShareTheirDispId) {
    const ClassInfo& ci = clsProva::classInfo();
    EXPECT_EQ(ci.idOfName("lng"), ci.idOfName("LNG"));
    EXPECT_EQ(ci.idOfName("Prop"), 0x68030008);
    EXPECT_EQ(ci.idOfName("PROP"), 0x68030008);  // the let, spelt "prop", shares the get's DISPID
    EXPECT_EQ(ci.idOfName("ReadOnly"), 1);
    EXPECT_EQ(ci.idOfName("Nope"), kDispIdUnknown);
    EXPECT_EQ(ci.idOfName(""), kDispIdUnknown);
    ASSERT_NE(ci.find(0x68030008, InvokeKind::PropertyLet), nullptr);
    EXPECT_EQ(ci.find(0x68030008, InvokeKind::PropertyLet)->name, "prop");
}

TEST(ClassInfo, UnnumberedMembersGetDistinctDispIdsFromOneThatAvoidGivenOnes) {
    const ClassInfo& ci = clsProva::classInfo();
    std::vector<DispId> ids;
    for (const MemberInfo& m : ci.members())
        if (m.kind != InvokeKind::PropertyLet) ids.push_back(m.dispid);
    std::vector<DispId> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "DISPIDs must be distinct";
    // ReadOnly was given 1, so the first unnumbered member, Lng, takes 2.
    EXPECT_EQ(ci.idOfName("Lng"), 2);
    for (DispId id : ids) EXPECT_GE(id, 1);
}

TEST(ClassInfo, ContradictoryTablesAreRefused) {
    auto fn = [](clsProva&, CallArgs&) { return Variant(); };
    using M = Members<clsProva>;
    struct Case {
        const char* what;
        std::function<void(M&)> rows;
    };
    const Case cases[] = {
        {"same name and kind twice", [&](M& m) { m.method("A", {}, VT::Empty, fn).method("a", {}, VT::Empty, fn); }},
        {"two DISPIDs for one property",
         [&](M& m) { m.get("P", {}, VT::Long, fn, 5).let("P", {param("v")}, fn, 6); }},
        {"one DISPID for two names", [&](M& m) { m.method("A", {}, VT::Empty, fn, 9).method("B", {}, VT::Empty, fn, 9); }},
        {"too many parameters",
         [&](M& m) { m.method("A", std::vector<ParamInfo>(CallArgs::kMaxParams + 1, param("x")), VT::Empty, fn); }},
    };
    for (const auto& c : cases) {
        M m("c", "p.c", Guid{}, Guid{});
        c.rows(m);
        EXPECT_EQ(errorOf([&] { m.build(); }), vberr::InvalidCall) << c.what;
    }
}

TEST(Dispatch, ByValueArgumentsArriveConvertedToTheDeclaredType) {
    auto o = make<clsProva>();
    auto nothing = Variant::nothing();
    auto self = Variant(o);
    struct Case {
        const char* member;
        Variant in;
        Variant expected;  // ignored when error != 0
        int32_t error;
    };
    const Case cases[] = {
        {"Lng", Variant("12"), Variant(int32_t{12}), 0},
        {"Lng", Variant(2.5), Variant(int32_t{2}), 0},  // banker's rounding
        {"Lng", Variant(3.5), Variant(int32_t{4}), 0},
        {"Lng", Variant(true), Variant(int32_t{-1}), 0},
        {"Lng", Variant("x"), {}, vberr::TypeMismatch},
        {"Lng", Variant(3e10), {}, vberr::TypeMismatch},  // does not fit: no conversion
        {"Lng", Variant(Null{}), {}, vberr::TypeMismatch},
        {"Int", Variant(int32_t{40000}), {}, vberr::TypeMismatch},
        {"Int", Variant("7"), Variant(int16_t{7}), 0},
        {"Str", Variant(int32_t{5}), Variant("5"), 0},
        {"Str", Variant(1.5), Variant("1,5"), 0},  // in the session's locale
        {"Bln", Variant("True"), Variant(true), 0},
        {"Bln", Variant(int32_t{0}), Variant(false), 0},
        {"Bln", Variant("forse"), {}, vberr::TypeMismatch},
        {"Dbl", Variant("1,25"), Variant(1.25), 0},
        {"Dat", Variant("30/12/1899"), Variant(Date{0}), 0},
        {"Dat", Variant(int32_t{-36522}), Variant(Date{-36522}), 0},
        {"Cur", Variant(int32_t{2}), Variant(Currency{20000}), 0},
        {"Obj", nothing, nothing, 0},
        {"Obj", self, self, 0},
        {"Obj", Variant(int32_t{1}), {}, vberr::TypeMismatch},
        {"Obj", Variant(), nothing, 0},  // an out variable not yet set
        {"Obj", Variant(Null{}), {}, vberr::TypeMismatch},
        {"Vnt", Variant(Null{}), Variant(Null{}), 0},
        {"Vnt", Variant(SafeArray::of({1, 2})), Variant(SafeArray::of({1, 2})), 0},
        {"Arr", Variant(SafeArray::of({1, 2})), Variant(SafeArray::of({1, 2})), 0},
        {"Arr", Variant(int32_t{1}), {}, vberr::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " <- " + c.in.debugString());
        Variant got;
        int32_t err = errorOf([&] { got = invokeByName(*o, c.member, {c.in}); });
        EXPECT_EQ(err, c.error);
        if (!c.error) {
            EXPECT_TRUE(got.identical(c.expected)) << got.debugString();
        }
    }
    o->seen = Variant();  // drop the reference to itself
}

TEST(Dispatch, ArgumentCountAndOptionalDefaults) {
    auto o = make<clsProva>();
    struct Case {
        std::vector<Variant> args;
        const char* expected;  // nullptr when an error is expected
        int32_t error;
    };
    const Case cases[] = {
        {{int32_t{1}}, "1|7||missing", 0},
        {{int32_t{1}, int32_t{2}, "x", 0.5}, "1|2|x|given", 0},
        {{int32_t{1}, Variant::missing(), "x"}, "1|7|x|missing", 0},  // Missing takes the default
        {{}, nullptr, vberr::ArgumentNotOptional},
        {{Variant::missing()}, nullptr, vberr::ArgumentNotOptional},
        {{int32_t{1}, int32_t{2}, "x", 0.5, int32_t{9}}, nullptr, vberr::WrongArgumentCount},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Variant got;
        EXPECT_EQ(errorOf([&] { got = invokeByName(*o, "Opt", cases[i].args); }), cases[i].error);
        if (cases[i].expected) {
            EXPECT_EQ(got.asString(), cases[i].expected);
        }
    }
}

TEST(Dispatch, ByReferenceParametersWriteThroughTheCallersSlotOnly) {
    auto o = make<clsProva>();
    Variant v = int32_t{1}, n = int32_t{41};
    invokeByName(*o, "Grow", {Variant::byRef(v), Variant::byRef(n)});
    EXPECT_EQ(v.asString(), "written");
    EXPECT_EQ(n.asLong(), 42);

    // Passed by value: the callee writes into a temporary.
    Variant v2 = int32_t{1}, n2 = int32_t{41};
    invokeByName(*o, "Grow", {v2, n2});
    EXPECT_EQ(v2.asLong(), 1);
    EXPECT_EQ(n2.asLong(), 41);
}

TEST(Dispatch, TypedByReferenceSlotOfAnotherKindIsConvertedInPlace) {
    auto o = make<clsProva>();
    Variant v, n = "9";
    invokeByName(*o, "Grow", {Variant::byRef(v), Variant::byRef(n)});
    EXPECT_EQ(n.type(), VT::Long);
    EXPECT_EQ(n.asLong(), 10);

    Variant bad = "nove";
    EXPECT_EQ(errorOf([&] { invokeByName(*o, "Grow", {Variant::byRef(v), Variant::byRef(bad)}); }),
              vberr::TypeMismatch);
    EXPECT_EQ(bad.asString(), "nove") << "a failed conversion leaves the caller's variable alone";
}

TEST(Dispatch, PropertiesAndKindsOfInvocation) {
    auto o = make<clsProva>();
    IDispatch& d = *o;
    DispId prop = d.getIdOfName("prop");
    Variant seven = int32_t{7};
    d.invoke(prop, InvokeKind::PropertyLet, std::span<Variant>(&seven, 1));
    EXPECT_EQ(d.invoke(prop, InvokeKind::PropertyGet, {}).asLong(), 7);
    EXPECT_EQ(d.invoke(prop, InvokeKind::Method, {}).asLong(), 7) << "a method call reaches a property get";
    EXPECT_EQ(d.invoke(d.getIdOfName("Lng"), InvokeKind::PropertyGet, std::span<Variant>(&seven, 1)).asLong(), 7);

    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t error;
    };
    const Case cases[] = {
        {"unknown name", [&] { d.getIdOfName("Nope"); }, vberr::MemberNotSupported},
        {"unknown DISPID", [&] { d.invoke(12345, InvokeKind::Method, {}); }, vberr::MemberNotSupported},
        {"let of a read-only property",
         [&] { d.invoke(d.getIdOfName("ReadOnly"), InvokeKind::PropertyLet, std::span<Variant>(&seven, 1)); },
         vberr::MemberNotSupported},
        {"set where only let exists",
         [&] { d.invoke(prop, InvokeKind::PropertySet, std::span<Variant>(&seven, 1)); }, vberr::MemberNotSupported},
        {"let with no value", [&] { d.invoke(prop, InvokeKind::PropertyLet, {}); }, vberr::ArgumentNotOptional},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.error) << c.what;
}

TEST(Dispatch, ErrorsOfAMemberKeepTheirNumberAndTakeTheProgIdAsSourceWhenTheyHaveNone) {
    auto o = make<clsProva>();
    EXPECT_EQ(test::expectError([&] { invokeByName(*o, "Raise", {static_cast<int32_t>(0x80040111)}); },
                                static_cast<int32_t>(0x80040111), "raised")
                  .source(),
              "Prova.clsProva");
    EXPECT_EQ(test::expectError([&] { invokeByName(*o, "Raise", {int32_t{5}, "Elsewhere.clsX"}); }, test::anyNumber)
                  .source(),
              "Elsewhere.clsX");
    EXPECT_EQ(test::expectError([&] { invokeByName(*o, "Lng", {"abc"}); }, vberr::TypeMismatch,
                                ::testing::HasSubstr("a"))
                  .source(),
              "Prova.clsProva");
}

// An object that answers only IUnknown.
class Plain : public ComObject<IUnknown> {};

TEST(Dispatch, CallByNameOverVariants) {
    auto o = make<clsProva>();
    Variant obj(o);
    std::vector<Variant> args{Variant("4")};
    EXPECT_EQ(call(obj, "LNG", args).asLong(), 4);
    letProperty(obj, "Prop", Variant("x"));
    EXPECT_EQ(getProperty(obj, "prop").asString(), "x");

    Variant plain(make<Plain>());
    struct Case {
        const char* what;
        Variant target;
        int32_t error;
    };
    const Case cases[] = {
        {"Nothing", Variant::nothing(), vberr::ObjectVariableNotSet},
        {"no object at all", Variant(int32_t{1}), vberr::ObjectRequired},
        {"an object without late binding", plain, vberr::MemberNotSupported},
        {"an unknown member", obj, vberr::MemberNotSupported},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { call(c.target, "Missing_Member_Or_Not", {}); }), c.error) << c.what;
}

TEST(Dispatch, ACallWithScalarArgumentsAllocatesNothing) {
    auto o = make<clsProva>();
    IDispatch& d = *o;
    Variant b = int32_t{0}, dd = int32_t{0};
    std::vector<Variant> args{int32_t{1}, Variant::byRef(b), int32_t{2}, Variant::byRef(dd), 3.5};
    DispId five = d.getIdOfName("five");
    d.invoke(five, InvokeKind::Method, args);  // warm up
    g_counting = true;
    ::operator delete(::operator new(16));  // the counter itself works
    g_counting = false;
    ASSERT_EQ(g_allocations.load(), 1);
    g_allocations = 0;
    g_counting = true;
    Variant r = d.invoke(five, InvokeKind::Method, args);
    DispId again = d.getIdOfName("FIVE");
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(again, five);
    EXPECT_EQ(r.asDouble(), 3.5);
    EXPECT_EQ(b.asLong(), 1);
    EXPECT_EQ(dd.asLong(), 2);
}

}  // namespace
}  // namespace orv
