// Variant and SafeArray: value semantics, by-reference slots, kinds, ReDim.
#include "platform/com/safe_array.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"

#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <functional>
#include <vector>

namespace orv {
namespace {

using test::errorOf;

// Derives straight from IUnknown, with no dispatch interface, which is why the type name of a
// Variant holding one is just "Unknown" below.
struct IProbe : IUnknown {
    static constexpr Guid iid = guid("{5B0C1E2A-3D4F-4A6B-9C8D-7E6F5A4B3C2D}");
    virtual int value() = 0;

protected:
    // Protected and not virtual, so code holding an IProbe pointer cannot delete through it; the
    // object's life is left to its reference count.
    ~IProbe() = default;
};

class Probe : public ComObject<IProbe> {
public:
    // Keeps a reference to the caller's flag and writes it again in the destructor, so the flag
    // must be declared before whatever may hold the last reference to the probe.
    explicit Probe(bool& alive) : alive_(alive) { alive_ = true; }
    ~Probe() override { alive_ = false; }
    int value() override { return 42; }

private:
    bool& alive_;
};

// Covers the two ways to copy, construction and assignment, then changes the copy and looks at the
// source.
TEST(Variant, ArraysCopyByValue) {
    Variant a = SafeArray::of({int32_t{1}, int32_t{2}});
    Variant b = a;
    b.asArray().set(0, int32_t{9});
    EXPECT_EQ(a.asArray().at(0), Variant(int32_t{1}));
    EXPECT_EQ(b.asArray().at(0), Variant(int32_t{9}));
    Variant c;
    c = b;
    // Raises the upper bound of c from 1 to 5; b must still answer 1, which it would not if the
    // assignment had shared the storage.
    c.asArray().redimPreserve(5);
    EXPECT_EQ(b.asArray().ubound(), 1);
    EXPECT_EQ(c.asArray().ubound(), 5);
}

// The alive flag shows when the last reference goes, so the test follows the probe through copies,
// an overwrite and the end of a scope.
TEST(Variant, ObjectsShareOneInstance) {
    bool alive = false;
    {
        Variant a;
        {
            // The inner block drops p's own reference, so the assertion after it proves that the
            // Variant alone keeps the probe alive.
            Ref<Probe> p = make<Probe>(alive);
            a = Variant(Ref<IProbe>(p));
        }
        ASSERT_TRUE(alive);
        Variant b = a;
        a = Variant();
        EXPECT_TRUE(alive);  // b still holds a reference
        EXPECT_EQ(b.asObject<IProbe>()->value(), 42);
        EXPECT_TRUE(b.isObject());
        EXPECT_FALSE(b.isNothing());
        EXPECT_EQ(b.typeName(), "Unknown");  // no dispatch interface to name its class
    }
    // b went out of scope with the last reference, so the destructor has written false.
    EXPECT_FALSE(alive);
    Variant nothing = Variant::nothing();
    EXPECT_TRUE(nothing.isNothing());
    // Asking Nothing for an interface gives an empty reference and no error; the error comes on
    // the next line, from calling through that reference.
    EXPECT_FALSE(nothing.asObject<IProbe>());
    EXPECT_EQ(errorOf([&] { nothing.asObject<IProbe>()->value(); }), vberr::ObjectVariableNotSet);
}

// Probe does not implement this interface, so asking a probe for it gives the case of a real
// object of the wrong kind.
struct IOther : IUnknown {
    static constexpr Guid iid = guid("{0E1D2C3B-4A59-4867-9F8E-7D6C5B4A3928}");

protected:
    ~IOther() = default;
};

// The argument tests every module makes: whether a value holds an object,
// whether it was left out (blank), and its text with blank values as "".
TEST(Variant, ObjectAndBlankTestsOverEveryKindOfArgument) {
    bool alive = false;
    Variant object(Ref<IProbe>(make<Probe>(alive)));
    Variant empty, text("x");
    struct Case {
        const char* name;
        Variant v;
        bool holdsObject, blank, blankOrEmpty;
        const char* text;  // nullptr: the text raises
    };
    // The slots refer to the variables declared above, which must outlive the table. Nothing is
    // the row to note: it holds no object, yet it is not blank either, because an argument was
    // passed, and its text raises.
    const Case cases[] = {
        {"Empty", Variant(), false, true, true, ""},
        {"Null", Variant(Null{}), false, true, true, ""},
        {"Missing", Variant::missing(), false, true, true, ""},
        {"empty text", Variant(""), false, false, true, ""},
        {"text", Variant("x"), false, false, false, "x"},
        {"zero", Variant(int32_t{0}), false, false, false, "0"},
        {"Nothing", Variant::nothing(), false, false, false, nullptr},
        {"object", object, true, false, false, nullptr},
        {"slot of an object", Variant::byRef(object), true, false, false, nullptr},
        {"slot of Empty", Variant::byRef(empty), false, true, true, ""},
        {"slot of a text", Variant::byRef(text), false, false, false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.holdsObject(), c.holdsObject);
        EXPECT_EQ(c.v.isBlank(), c.blank);
        EXPECT_EQ(c.v.isBlankOrEmpty(), c.blankOrEmpty);
        // Where the table has no text, the check asks for some error and leaves open which one.
        if (c.text) EXPECT_EQ(vb::textOf(c.v), c.text);
        else EXPECT_NE(errorOf([&] { vb::textOf(c.v); }), 0);
    }
}

// Typed access to an object argument, by what the caller does when there is none.
TEST(Variant, TypedObjectAccessByWhatTheCallerNeeds) {
    bool alive = false;
    Variant object(Ref<IProbe>(make<Probe>(alive)));
    // The three accessors are called through a slot, so they must look through it to the object it
    // names.
    Variant slot = Variant::byRef(object);
    EXPECT_EQ(slot.optionalObject<IProbe>()->value(), 42);
    EXPECT_EQ(slot.queryObject<IProbe>()->value(), 42);
    EXPECT_EQ(slot.requiredObject<IProbe>()->value(), 42);
    // A Long counts as "no object" here, just like Nothing or a missing argument: the optional and
    // the query form both answer an empty reference without raising.
    for (const Variant& none : {Variant::nothing(), Variant(), Variant::missing(), Variant(int32_t{1})}) {
        SCOPED_TRACE(none.debugString());
        EXPECT_FALSE(none.optionalObject<IProbe>());
        EXPECT_FALSE(none.queryObject<IProbe>());
    }
    // An object without the interface: the optional and required forms raise 13, the query answers none.
    EXPECT_EQ(errorOf([&] { object.optionalObject<IOther>(); }), vberr::TypeMismatch);
    EXPECT_EQ(errorOf([&] { object.requiredObject<IOther>(); }), vberr::TypeMismatch);
    EXPECT_FALSE(object.queryObject<IOther>());
    // The required form tells its failures apart: a value that is no object is a type mismatch,
    // while Nothing, tested next, is an object variable that is not set.
    EXPECT_EQ(errorOf([] { Variant(int32_t{1}).requiredObject<IProbe>(); }), vberr::TypeMismatch);
    // Caught by hand, since the description and the source are checked as well as the number. The
    // first argument ends up in the description after a colon, the second becomes the source.
    try {
        Variant::nothing().requiredObject<IProbe>("the probe", "Probe.clsProbe");
        ADD_FAILURE() << "Nothing was accepted";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), vberr::ObjectVariableNotSet);
        EXPECT_NE(e.description().find(": the probe"), std::string::npos) << e.description();
        EXPECT_EQ(e.source(), "Probe.clsProbe");
    }
}

TEST(Variant, ByRefSlotReadsAndWritesThrough) {
    Variant target = int32_t{5};
    Variant slot = Variant::byRef(target);
    EXPECT_TRUE(slot.isByRef());
    // The kind is that of the variable behind the slot, so isByRef is what tells a slot from a
    // plain value.
    EXPECT_EQ(slot.type(), VarType::Long);
    EXPECT_EQ(slot.asLong(), 5);

    // Writing through a slot replaces the kind as well as the value: the target goes from Long to
    // String.
    slot.assign(Variant("changed"));
    EXPECT_EQ(target.asString(), "changed");
    EXPECT_EQ(slot.asString(), "changed");

    // A slot of a slot names the same variable; assigning a slot stores its value.
    Variant inner = Variant::byRef(slot);
    // The write passes through both slots, so it is target that becomes an array with bounds 0 To
    // 2.
    inner.assign(SafeArray(0, 2));
    EXPECT_TRUE(target.isArray());
    // asArray through a slot gives the target's own array and not a copy; otherwise the "x" would
    // be lost.
    slot.asArray().set(1, "x");
    EXPECT_EQ(target.asArray().at(1).asString(), "x");

    Variant other = 1.5;
    // Stores the 1.5 that other holds at this moment. The later change to 2.5 must not reach
    // target, which stays a plain value.
    slot.assign(Variant::byRef(other));
    other = 2.5;
    EXPECT_EQ(target.asDouble(), 1.5);
    EXPECT_FALSE(target.isByRef());

    // Conversions follow the slot.
    EXPECT_EQ(vb::CLng(slot), 2);
    Variant plain = int16_t{3};
    plain.assign(int32_t{4});  // not a slot: assigns to itself
    EXPECT_EQ(plain.type(), VarType::Long);
}

// The accessors do not convert. The Long 1 would fit an Integer, a Currency or a text, yet asking
// for one raises; conversion is left to functions such as CLng and CStr.
TEST(Variant, AccessorsRaiseTypeMismatch) {
    Variant s = "text", n = int32_t{1};
    std::function<void()> calls[] = {
        [&] { s.asLong(); },   [&] { s.asBool(); },     [&] { s.asDouble(); }, [&] { n.asString(); },
        [&] { n.asInteger(); }, [&] { n.asCurrency(); }, [&] { n.asDate(); },   [&] { n.asArray(); },
        [&] { n.asUnknown(); }, [&] { n.asError(); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(errorOf(calls[i]), vberr::TypeMismatch) << "case " << i;
}

// The code of an array is 8192 plus that of its element type: 8204 is 8192 + 12 for Variant, 8200
// is 8192 + 8 for String and 8195 is 8192 + 3 for Long.
TEST(Variant, KindsAndNames) {
    struct Case {
        Variant v;
        int varType;
        const char* name;
    } cases[] = {
        {Variant(), 0, "Empty"},
        {Null{}, 1, "Null"},
        {int16_t{1}, 2, "Integer"},
        {int32_t{1}, 3, "Long"},
        {1.0, 5, "Double"},
        {Currency{1}, 6, "Currency"},
        {Date{1}, 7, "Date"},
        {"s", 8, "String"},
        {Variant::nothing(), 9, "Nothing"},
        {ErrorValue{5}, 10, "Error"},
        {true, 11, "Boolean"},
        {SafeArray(0, 1), 8204, "Variant()"},
        {SafeArray::ofStrings({"a"}), 8200, "String()"},
        {SafeArray(0, 1, VarType::Long), 8195, "Long()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::VarType(c.v), c.varType) << c.name;
        EXPECT_EQ(vb::TypeName(c.v), c.name);
    }
    EXPECT_TRUE(Variant::missing().isMissing());
    // A missing argument is an Error value with one particular code, so building that value by
    // hand gives the same answer, while another code such as 5 does not.
    EXPECT_TRUE(vb::IsMissing(Variant(ErrorValue{kParamNotFound})));
    EXPECT_FALSE(Variant(ErrorValue{5}).isMissing());
    EXPECT_FALSE(Variant().isMissing());
    EXPECT_FALSE(Variant::missing().isEmpty());
}

// Equality here is strict about the kind, so Long 1 and Integer 1 differ, unlike in vb::compare,
// which finds Integer 2 and Double 2.0 equal. Arrays compare by their elements, and a slot by the
// value it names.
TEST(Variant, IdenticalMeansSameKindAndValue) {
    EXPECT_EQ(Variant(int32_t{1}), Variant(int32_t{1}));
    EXPECT_NE(Variant(int32_t{1}), Variant(int16_t{1}));
    EXPECT_NE(Variant("1"), Variant(int32_t{1}));
    EXPECT_EQ(Variant(SafeArray::of({"a"})), Variant(SafeArray::of({"a"})));
    EXPECT_NE(Variant(SafeArray::of({"a"})), Variant(SafeArray::of({"b"})));
    Variant t = "x";
    EXPECT_EQ(Variant::byRef(t), Variant("x"));
}

TEST(Variant, EveryKindIsCopiedMovedAndAssignedOverEveryOther) {
    bool alive = false;
    // Declared before the list, because one entry is a slot that refers to it.
    Variant target = int32_t{7};
    // Positions matter further down: index 13 is the array and the last entry is the object. A new
    // kind put in front of the array shifts that index.
    const std::vector<Variant> kinds = [&] {
        std::vector<Variant> v{Variant(), Variant(Null{}), Variant(true), Variant(int16_t{-2}), Variant(int32_t{3}),
                               Variant(2.5), Variant(Currency{12345}), Variant(Date{45000.5}), Variant("short"),
                               Variant(std::string(100, 'l')), Variant(ErrorValue{5}), Variant::missing(),
                               Variant::nothing(), Variant(SafeArray::of({Variant("a"), Variant(int32_t{1})})),
                               Variant::byRef(target)};
        v.emplace_back(Ref<IProbe>(make<Probe>(alive)));
        return v;
    }();
    ASSERT_TRUE(alive);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const Variant& a = kinds[i];
        Variant copy(a);
        EXPECT_EQ(copy, a) << i;
        // Equality looks through slots, so it cannot show whether the copy of a slot is still a
        // slot; this line does.
        EXPECT_EQ(copy.isByRef(), a.isByRef()) << i;
        Variant moved(std::move(copy));
        EXPECT_EQ(moved, a) << i;
        // Going through a reference makes the next line move a value onto itself. An assignment
        // that cleared its target before reading the source would lose the value here.
        Variant& self = moved;
        moved = std::move(self);
        EXPECT_EQ(moved, a) << "self-move " << i;
        moved = moved;
        EXPECT_EQ(moved, a) << "self-copy " << i;
        // Runs through all ordered pairs, including a kind over itself. The left side is built
        // afresh for each assignment, so the old content has to be released and the new one taken
        // over for that very pair.
        for (size_t j = 0; j < kinds.size(); ++j) {
            Variant c(a);
            c = kinds[j];
            EXPECT_EQ(c, kinds[j]) << i << " := " << j;
            Variant d(a);
            Variant e(kinds[j]);
            d = std::move(e);
            EXPECT_EQ(d, kinds[j]) << i << " := move " << j;
        }
    }
    // A copy of an array is its own; the object lives as long as a Variant holds it.
    Variant arrays(kinds[13]);
    arrays.asArray().set(0, "changed");
    EXPECT_EQ(kinds[13].asArray().at(0), Variant("a"));
    Variant holder(kinds.back());
    // Drops one reference, but the list still holds another, so the probe stays alive.
    holder = Variant(int32_t{1});
    EXPECT_TRUE(alive);
}

TEST(SafeArray, BoundsAndSubscripts) {
    SafeArray a(1, 3);
    EXPECT_EQ(a.lbound(), 1);
    EXPECT_EQ(a.ubound(), 3);
    EXPECT_EQ(a.size(), 3u);
    a.set(3, "c");
    EXPECT_EQ(a.at(3).asString(), "c");
    // Covers a subscript below and above the bounds, too many subscripts, dimension numbers
    // outside 1 to the number of dimensions, an array not yet allocated, and a negative element
    // count.
    std::function<void()> bad[] = {
        [&] { a.at(0); },    [&] { a.at(4); },      [&] { a.at(1, 1); },  [&] { a.lbound(2); },
        [&] { a.ubound(0); }, [] { SafeArray().ubound(); }, [] { SafeArray({SafeArray::Bound{0, -1}}); },
    };
    for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(errorOf(bad[i]), vberr::SubscriptOutOfRange) << "case " << i;

    // This constructor takes a lower and an upper bound, so 0 and -1 make an allocated array with
    // no elements. In the Bound refused above, the same pair means lower bound 0 and count -1.
    SafeArray none(0, -1);
    EXPECT_TRUE(none.allocated());
    EXPECT_EQ(none.ubound(), -1);
    EXPECT_EQ(none.size(), 0u);
}

TEST(SafeArray, TwoDimensionsStoreFirstIndexFastest) {
    // Each pair is a lower bound and a count, not two bounds: {1, 3} runs from 1 to 3 because it
    // has three elements.
    SafeArray a({{0, 2}, {1, 3}});  // (0 To 1, 1 To 3)
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 0; i <= 1; ++i) a.set(i, j, int32_t{i * 10 + j});
    // The position is i + 2 * (j - 1): the element (1, 2) holds 12 and lands at position 3.
    std::vector<Variant> expected = {int32_t{1}, int32_t{11}, int32_t{2}, int32_t{12}, int32_t{3}, int32_t{13}};
    EXPECT_EQ(a.data(), expected);
    EXPECT_EQ(a.ubound(2), 3);
}

TEST(SafeArray, RedimPreserveKeepsValuesAndOnlyGrowsTheLastDimension) {
    SafeArray one = SafeArray::of({"a", "b"});
    // The argument is the new upper bound, not a count: the array grows from two elements to four,
    // and the new ones start Empty.
    one.redimPreserve(3);
    EXPECT_EQ(one.ubound(), 3);
    EXPECT_EQ(one.at(0).asString(), "a");
    EXPECT_EQ(one.at(1).asString(), "b");
    EXPECT_TRUE(one.at(3).isEmpty());
    // Shrinking is allowed too and drops the tail, here "b".
    one.redimPreserve(0);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(one.at(0).asString(), "a");

    SafeArray two({{0, 2}, {0, 2}});
    two.set(1, 1, "x");
    // With one argument the last dimension gets the new upper bound and the first keeps its size.
    two.redimPreserve(4);
    EXPECT_EQ(two.ubound(2), 4);
    EXPECT_EQ(two.at(1, 1).asString(), "x");
    // Asks for three elements in the first dimension instead of two. With the first index stored
    // fastest, growing the last dimension adds elements at the end, whereas this would move those
    // already stored.
    EXPECT_EQ(errorOf([&] { two.redimPreserve({{0, 3}, {0, 5}}); }), vberr::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { two.redimPreserve({{0, 2}}); }), vberr::SubscriptOutOfRange);
    EXPECT_EQ(two.at(1, 1).asString(), "x");  // a refused ReDim leaves the array as it was
    EXPECT_EQ(two.ubound(2), 4);

    // An array with an element type but no bounds yet: redimPreserve then allocates it from lower
    // bound 0.
    SafeArray fresh(VarType::String);
    EXPECT_FALSE(fresh.allocated());
    fresh.redimPreserve(2);
    EXPECT_EQ(fresh.lbound(), 0);
    EXPECT_EQ(fresh.ubound(), 2);
    EXPECT_EQ(fresh.at(2), Variant(""));  // String elements start as ""

    SafeArray huge = SafeArray::of({"kept"});
    // About 4.6e18 elements are asked for. The request must fail before the old content is given
    // up, as the next line checks.
    EXPECT_EQ(errorOf([&] { huge.redim({{0, INT32_MAX}, {0, INT32_MAX}}); }), 7);  // Out of memory
    EXPECT_EQ(huge.at(0).asString(), "kept");
    EXPECT_EQ(two.ubound(2), 4);

    SafeArray discard = SafeArray::of({int32_t{1}});
    // Without Preserve the old values go. The new bounds are 1 To 2, so subscript 1 is the first
    // element and starts Empty.
    discard.redim({{1, 2}});
    EXPECT_TRUE(discard.at(1).isEmpty());
}

TEST(SafeArray, SetConvertsToTheElementType) {
    SafeArray s(0, 2, VarType::String);
    s.set(0, int32_t{5});
    s.set(1, true);
    EXPECT_EQ(s.at(0), Variant("5"));
    EXPECT_EQ(s.at(1), Variant("True"));
    EXPECT_EQ(errorOf([&] { s.set(2, Null{}); }), vb::InvalidUseOfNull);

    SafeArray l(0, 0, VarType::Long);
    // Reads as 2.5 and then rounds half to even, which gives 2 and not 3.
    l.set(0, "2,5");  // read in the session's locale
    EXPECT_EQ(l.at(0), Variant(int32_t{2}));
    EXPECT_EQ(errorOf([&] { l.set(0, "x"); }), vberr::TypeMismatch);

    Variant target = int32_t{7};
    SafeArray v(0, 0);
    v.set(0, Variant::byRef(target));
    target = int32_t{8};
    EXPECT_EQ(v.at(0), Variant(int32_t{7}));  // stores the value, not the slot
}

}  // namespace
}  // namespace orv
