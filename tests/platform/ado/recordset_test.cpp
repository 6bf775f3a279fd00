/*
 * These tests pin down how a disconnected, ADO-style recordset behaves: moving the cursor, reading
 * and writing fields, and tracking pending changes. Most build a small table through the fixture's
 * sample, with the fields cod, des, num, dat and imp and rows A to E, act on it, then compare what
 * walk or text prints. Calls meant to fail go through errorOf, which turns the raised error into a
 * number to compare. Edits stay pending, with status and original values kept, until they are
 * accepted or cancelled. Clones look at the same rows through their own filter and position, while
 * copies stand apart.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/com/class_registry.h"
#include "platform/com/safe_array.h"
#include "tests/platform/ado/ado_fixture.h"

namespace orv::ado::test {
namespace {

TEST(Recordset, EmptyRecordsetHasBothBofAndEofAndNoCurrentRow) {
    auto rs = makeRecordset({});
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    // With no row to go to, even MoveFirst raises an error instead of doing nothing, so callers
    // have to test Eof before moving.
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Fields("cod").Value(); }), err::NoCurrentRecord);
    EXPECT_EQ(rs->AbsolutePosition(), -1);
}

TEST(Recordset, WalksForwardAndBackward) {
    auto rs = sample();
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(text(rs->Fields("cod").Value()), "A");
    // walk begins at the first row wherever the cursor stands and leaves the recordset at Eof, so
    // later steps must move before they read a field.
    EXPECT_EQ(walk(rs), "A,B,C,D,E");
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    // Stepping onto Eof is allowed once; a further MoveNext from there raises an error and does
    // not stay put quietly.
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
    rs->MoveLast();
    EXPECT_EQ(text(rs->Fields(Variant(int32_t{0})).Value()), "E");
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    // Positions are 1-based: from row 5, a move of -3 lands on row 2, which is B.
    rs->Move(-3);
    EXPECT_EQ(text(rs->Fields("cod").Value()), "B");
    rs->MovePrevious();
    // The first step back goes from B to A and the second passes the first row, which sets Bof
    // without an error. AbsolutePosition then gives -2, not the -1 of an empty recordset.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), -2);
    rs->setAbsolutePosition(4);
    EXPECT_EQ(text(rs->Fields("cod").Value()), "D");
}

TEST(Recordset, FieldNamesIgnoreCaseAndUnknownNamesRaise3265) {
    auto rs = sample();
    EXPECT_EQ(text(rs->Fields("COD").Value()), "A");
    EXPECT_EQ(rs->Fields("Des").Name(), "des");
    EXPECT_EQ(rs->Fields().Count(), 5);
    EXPECT_TRUE(rs->Fields().exists("NUM"));
    EXPECT_EQ(errorOf([&] { rs->Fields("nope"); }), err::ItemNotFound);
    // Field indexes start at 0, so with five fields the last valid one is 4 and 5 is already out
    // of range.
    EXPECT_EQ(errorOf([&] { rs->Fields(Variant(int32_t{5})); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->setSort("nope"); }), err::ItemNotFound);
    // An unknown field in a sort or a filter is reported when the text is set, not later when rows
    // are visited.
    EXPECT_EQ(errorOf([&] { rs->setFilter(Variant("nope = 1")); }), err::ItemNotFound);
}

TEST(Recordset, AValueByNameIsReadAndChangedAsThroughItsField) {
    auto rs = sample();
    EXPECT_EQ(rs->value("COD"), rs->Fields("cod").Value());
    rs->setValue("Num", Variant("7"));
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{7}));  // as its field's type
    EXPECT_EQ(rs->Status(), adRecModified);
    EXPECT_EQ(errorOf([&] { rs->value("nope"); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->setValue("nope", Variant(1)); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->setValue("num", Variant("abc")); }), err::ConversionFailed);
    // The deleted row is still the current one here, yet its values can no longer be read by name.
    rs->Delete();
    EXPECT_EQ(errorOf([&] { rs->value("cod"); }), err::NoCurrentRecord);
}

TEST(Recordset, FieldMetadataAndProperties) {
    auto rs = sample();
    Field f = rs->Fields("imp");
    EXPECT_EQ(f.Type(), DataType::Numeric);
    EXPECT_EQ(static_cast<int>(f.Type()), 131);
    EXPECT_EQ(f.DefinedSize(), 19);
    EXPECT_EQ(f.Precision(), 18);
    EXPECT_EQ(f.NumericScale(), 4);
    EXPECT_EQ(rs->Fields("cod").DefinedSize(), 10);
    EXPECT_EQ(rs->Fields("cod").Attributes() & adFldKeyColumn, adFldKeyColumn);
    EXPECT_EQ(text(f.Properties("BASETABLENAME")), "CA_T");
    EXPECT_EQ(text(f.Properties("basecolumnname")), "imp");
    EXPECT_EQ(errorOf([&] { f.Properties("NOPE"); }), err::ItemNotFound);

    EXPECT_EQ(text(rs->Properties("Unique Table")), "");
    rs->setProperty("Unique Table", Variant("CA_T"));
    EXPECT_EQ(text(rs->Properties("Unique Table")), "CA_T");
    // The clone sees the property set through the original, and property names, like field names,
    // are matched without regard to case.
    EXPECT_EQ(text(rs->Clone()->Properties("unique table")), "CA_T");
    EXPECT_EQ(errorOf([&] { rs->Properties("Nope"); }), err::ItemNotFound);
}

TEST(Recordset, AValueIsStoredAsItsFieldsType) {
    auto rs = sample();
    rs->Fields("num").setValue(Variant("42"));
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{42}));
    rs->Fields("des").setValue(Variant(int32_t{7}));
    EXPECT_EQ(rs->Fields("des").Value(), Variant("7"));
    // The text is read day first, so 31/12/3000 becomes 31 December; a month-first reading would
    // have no month 31.
    rs->Fields("dat").setValue(Variant("31/12/3000"));
    EXPECT_EQ(rs->Fields("dat").Value(), d(3000, 12, 31));
    rs->Fields("des").setValue(Variant(Null{}));
    EXPECT_TRUE(rs->Fields("des").Value().isNull());
    // Conversion comes before storing, so the failed write leaves the 42 set earlier in place.
    EXPECT_EQ(errorOf([&] { rs->Fields("num").setValue(Variant("abc")); }), err::ConversionFailed);
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{42}));
    // A text given by reference is stored as the text it holds then, not as the reference.
    Variant held("by reference");
    rs->Fields("des").setValue(Variant::byRef(held));
    // The write has already taken the text out of the reference, so changing the variable
    // afterwards must not reach the stored cell.
    held = Variant("changed later");
    const Variant stored = rs->Fields("des").Value();
    EXPECT_FALSE(stored.isByRef());
    EXPECT_EQ(stored, Variant("by reference"));
}

TEST(Recordset, AddNewTakesEffectWithoutUpdateAndHasNoOriginalValue) {
    auto rs = sample();
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), adEditAdd);
    rs->Fields("cod").setValue(Variant("F"));
    rs->Fields("num").setValue(Variant(int32_t{9}));
    EXPECT_EQ(rs->Status(), adRecNew);
    // A row that was never read from a source has nothing to go back to, so both older values are
    // Empty, which differs from the Null a stored row could hold.
    EXPECT_TRUE(rs->Fields("cod").OriginalValue().isEmpty());
    EXPECT_TRUE(rs->Fields("cod").UnderlyingValue().isEmpty());
    rs->MoveFirst();  // commits the new row
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(walk(rs), "A,B,C,D,E,F");
    EXPECT_EQ(rs->RecordCount(), 6);
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{9}));
    EXPECT_TRUE(rs->Fields("des").Value().isNull()) << "a field left unset is added as Null";
    EXPECT_EQ(rs->Status(), adRecNew);
    rs->Fields("num").setValue(Variant(int32_t{10}));
    EXPECT_EQ(rs->Status(), adRecNew);  // a new row stays new when changed
}

// Until it is set, a new row's field reads Empty (CStr gives "", IsNull is
// False); whichever way the addition ends, the row holds Null for it.
TEST(Recordset, ANewRowsUnsetFieldsReadEmptyUntilTheAdditionEnds) {
    // The three ways an addition can end: an explicit Update, a move off the row, and the start of
    // another AddNew. They have to leave the row in the same state.
    const std::vector<std::pair<const char*, std::function<void(Recordset&)>>> ends = {
        {"Update", [](Recordset& r) { r.Update(); }},
        {"MoveFirst", [](Recordset& r) { r.MoveFirst(); }},
        {"AddNew", [](Recordset& r) { r.AddNew(); }},
    };
    for (const auto& [name, end] : ends) {
        auto rs = sample();
        rs->AddNew();
        const Variant des = rs->Fields("des").Value();
        EXPECT_TRUE(vb::IsEmpty(des)) << name;
        EXPECT_FALSE(vb::IsNull(des)) << name;
        EXPECT_EQ(vb::CStr(des), "") << name;
        rs->Fields("cod").setValue(Variant("F"));
        end(*rs);
        // The finished row is looked up through a clone because rs may stand elsewhere by now. In
        // the AddNew case it is on a second new row, which the filter on F leaves out.
        auto view = rs->Clone();
        view->setFilter(Variant("cod = 'F'"));
        ASSERT_EQ(view->RecordCount(), 1) << name;
        EXPECT_TRUE(view->Fields("des").Value().isNull()) << name;
        EXPECT_EQ(view->Fields("cod").Value(), Variant("F")) << name;
    }
    // A write takes the row as the addition would leave it, even while it is still being added.
    auto rs = sample();
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("G"));
    // No Update or move has happened yet, so this checks that pendingRows shows the row with its
    // unset fields already turned into Null, without ending the addition.
    const auto pending = rs->pendingRows();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE((*pending[0].current)[static_cast<size_t>(rs->fieldIndex("des"))].isNull());
}

// A field copied cell to cell from an unset one stays unset in a row being
// added (it reads Empty and is added as Null) and is Null in a row that is
// not; a copy of the recordset holds the row being added as its write would.
TEST(Recordset, AnUnsetFieldCopiedStaysUnsetAndIsWrittenNull) {
    // Field indexes taken from a throwaway sample hold for the others below, since sample gives
    // the same fields in the same order.
    const int des = sample()->fieldIndex("des"), cod = sample()->fieldIndex("cod");
    struct Case {
        const char* name;
        bool adding;  // the target row is one being added
    };
    for (const Case& c : {Case{"into a row being added", true}, Case{"into a stored row", false}}) {
        SCOPED_TRACE(c.name);
        auto source = sample();
        source->AddNew();
        auto target = sample();
        if (c.adding) target->AddNew();
        else target->MoveFirst();  // "A", whose des is "Rossi"
        target->copyValues(*source, std::vector<int>{des}, std::vector<int>{des});
        EXPECT_EQ(text(target->Fields("des").Value()), c.adding ? "Empty" : "Null");
        // The same row's field into another of its own fields.
        source->copyValues(*source, std::vector<int>{des}, std::vector<int>{cod});
        EXPECT_EQ(text(source->Fields("cod").Value()), "Empty");
        // The value 42 marks the target row so that the filter below finds exactly one row,
        // whether it was added or already stored.
        target->Fields("num").setValue(Variant(int32_t{42}));
        target->Update();
        auto view = target->Clone();
        view->setFilter(Variant("num = 42"));
        ASSERT_EQ(view->RecordCount(), 1);
        EXPECT_EQ(text(view->Fields("des").Value()), "Null");
    }
    auto adding = sample();
    adding->AddNew();
    adding->Fields("cod").setValue(Variant("F"));
    // The copy is taken in mid-addition. In it the new row is complete, with Null for des, while
    // the source still reads Empty and can go on.
    auto copy = adding->copy();
    copy->MoveLast();
    EXPECT_EQ(text(copy->Fields("cod").Value()), "F");
    EXPECT_EQ(text(copy->Fields("des").Value()), "Null");
    EXPECT_EQ(text(adding->Fields("des").Value()), "Empty") << "the source goes on adding its row";
}

TEST(Recordset, AddNewWithFieldsAndValues) {
    auto rs = sample();
    // Passing fields and values together completes the addition in one call, so EditMode is back
    // to none with no Update or move. The new row stays current.
    rs->AddNew(Variant(SafeArray::of({Variant("cod"), Variant("num")})),
               Variant(SafeArray::of({Variant("G"), Variant(int32_t{5})})));
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(text(rs->Fields("cod").Value()), "G");
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{5}));
    // A single field name with a list of values is refused even when the list has just one
    // element: the two arguments must have the same shape.
    EXPECT_EQ(errorOf([&] { rs->AddNew(Variant("cod"), Variant(SafeArray::of({Variant("x")}))); }),
              err::BadArgument);
}

TEST(Recordset, SeveralFieldsSetAtOnceChangeTheRowAsOneByOneWould) {
    auto rs = sample();
    const std::vector<int> fields{rs->fieldIndex("des"), rs->fieldIndex("num"), rs->fieldIndex("dat")};
    rs->setValues(fields, std::vector<Variant>{Variant("Verdi"), Variant("42"), Variant(Null{})});
    EXPECT_EQ(rs->Status(), adRecModified);
    EXPECT_EQ(text(rs->Fields("des").Value()), "Verdi");
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{42}));  // as its field's type
    EXPECT_TRUE(rs->Fields("dat").Value().isNull());
    EXPECT_EQ(text(rs->Fields("des").OriginalValue()), "Rossi");
    // A value that does not convert changes none of them; nor do lists of two lengths or a field not there.
    EXPECT_EQ(errorOf([&] {
                  // "Neri" comes before the bad "abc" and would convert. That des still reads
                  // "Verdi" below shows that nothing is stored until every value has been
                  // converted.
                  rs->setValues(fields, std::vector<Variant>{Variant("Neri"), Variant("abc"), Variant(Null{})});
              }),
              err::ConversionFailed);
    EXPECT_EQ(errorOf([&] { rs->setValues(fields, std::vector<Variant>{Variant("Neri")}); }), err::BadArgument);
    // Index 9 is past the five fields, which raises the same error as an unknown name.
    EXPECT_EQ(errorOf([&] { rs->setValues(std::vector<int>{9}, std::vector<Variant>{Variant("x")}); }),
              err::ItemNotFound);
    EXPECT_EQ(text(rs->Fields("des").Value()), "Verdi");
    EXPECT_EQ(rs->Fields("num").Value(), Variant(int32_t{42}));
    rs->Delete();
    EXPECT_EQ(errorOf([&] { rs->setValues(fields, std::vector<Variant>{Variant("a"), Variant(1), Variant(2)}); }),
              err::NoCurrentRecord);
}

TEST(Recordset, ValuesCopiedFromAnotherRecordsetAreStoredAsSetValuesWould) {
    const auto at = [](const Ref<Recordset>& rs, const char* name) { return rs->fieldIndex(name); };
    struct Case {
        int sourceRow;  // 0-based
        std::vector<const char*> from, to;
    };
    const std::vector<Case> cases{
        // a short and a long text, a number into a text, a date, an amount into an integer
        {0, {"cod", "des", "num", "dat", "imp"}, {"des", "cod", "cod", "dat", "num"}},
        // Nulls over values, a long text over a short one
        {3, {"num", "dat", "des"}, {"num", "dat", "des"}},
    };
    for (const Case& c : cases) {
        auto source = sample();
        // A move of 0 stays on A and a move of 3 goes to D, whose num and dat are Null.
        source->Move(c.sourceRow);
        // The source row now has an unsaved edit, so the copy has to take the current value of des
        // and not the original one.
        source->Fields("des").setValue(Variant("a description longer than a cell holds"));
        auto viaCopy = sample(), viaSet = sample();
        // The targets stand on B, a different row from either source, so the original value
        // "O'Brien" checked below can only be the target's own.
        viaCopy->MoveNext();
        viaSet->MoveNext();
        std::vector<int> from, to;
        std::vector<Variant> values;
        for (size_t i = 0; i < c.from.size(); ++i) {
            from.push_back(at(source, c.from[i]));
            to.push_back(at(viaCopy, c.to[i]));
            values.push_back(source->value(from.back()));
        }
        viaCopy->copyValues(*source, from, to);
        viaSet->setValues(to, values);
        for (const char* f : {"cod", "des", "num", "dat", "imp"}) {
            const Variant a = viaCopy->Fields(f).Value(), b = viaSet->Fields(f).Value();
            EXPECT_TRUE(a.identical(b)) << "row " << c.sourceRow << ", " << f << ": " << text(a) << " / " << text(b);
        }
        EXPECT_EQ(viaCopy->Status(), adRecModified);
        EXPECT_EQ(text(viaCopy->Fields("des").OriginalValue()), "O'Brien");
    }
    // A value that does not convert, or a field not there, changes nothing.
    auto source = sample(), target = sample();
    const std::vector<int> from{at(source, "cod"), at(source, "des")}, to{at(target, "des"), at(target, "num")};
    // "A" fits into des, but "Rossi" cannot become the integer num. The whole copy is dropped, so
    // des keeps its old text and the row still counts as unmodified.
    EXPECT_EQ(errorOf([&] { target->copyValues(*source, from, to); }), err::ConversionFailed);
    EXPECT_EQ(errorOf([&] { target->copyValues(*source, std::vector<int>{9}, std::vector<int>{0}); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { target->copyValues(*source, from, std::vector<int>{0}); }), err::BadArgument);
    EXPECT_EQ(text(target->Fields("des").Value()), "Rossi");
    EXPECT_EQ(target->Status(), adRecUnmodified);
}

TEST(Recordset, APropertySetOnACopyOrOnANewRecordsetLeavesTheOthersAlone) {
    auto rs = sample();
    rs->setProperty("Unique Table", Variant("CA_T"));
    auto copy = rs->copy();
    auto clone = rs->Clone();
    // From here the copy has its own set of properties: this write does not reach rs or its clone,
    // and the clone's later write does not reach the copy.
    copy->setProperty("Unique Table", Variant("CA_COPY"));
    EXPECT_EQ(text(rs->Properties("Unique Table")), "CA_T");
    EXPECT_EQ(text(clone->Properties("Unique Table")), "CA_T");  // a clone shares its rows and properties
    clone->setProperty("Unique Table", Variant("CA_CLONE"));
    EXPECT_EQ(text(rs->Properties("Unique Table")), "CA_CLONE");
    EXPECT_EQ(text(copy->Properties("Unique Table")), "CA_COPY");
    // Each new recordset starts with default properties, so values set on an earlier one must not
    // leak into shared defaults.
    EXPECT_EQ(text(sample()->Properties("Unique Table")), "");
    EXPECT_EQ(sample()->Properties("Update Criteria"), Variant(int32_t{2}));
}

TEST(Recordset, ChangedRowKeepsItsOriginalValue) {
    auto rs = sample();
    rs->Fields("des").setValue(Variant("Verdi"));
    EXPECT_EQ(rs->Status(), adRecModified);
    EXPECT_EQ(text(rs->Fields("des").Value()), "Verdi");
    EXPECT_EQ(text(rs->Fields("des").OriginalValue()), "Rossi");
    EXPECT_EQ(text(rs->Fields("des").UnderlyingValue()), "Rossi");
    // A field not touched in a changed row gives its current value as the original too, so callers
    // need not know which fields were edited.
    EXPECT_EQ(text(rs->Fields("cod").OriginalValue()), "A");
    rs->MoveNext();
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(text(rs->Fields("des").OriginalValue()), "O'Brien");
}

TEST(Recordset, DeletedRowStaysCurrentUntilAMoveAndIsThenHidden) {
    auto rs = sample();
    rs->MoveNext();  // B
    rs->Delete();
    EXPECT_EQ(rs->Status(), adRecDeleted);
    EXPECT_FALSE(rs->Eof());
    // The original values of a deleted row stay readable while it is current, unlike its present
    // values. A writer needs them to find the row to delete.
    EXPECT_EQ(text(rs->Fields("cod").OriginalValue()), "B");
    EXPECT_EQ(errorOf([&] { rs->Fields("cod").Value(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Fields("cod").setValue(Variant("Z")); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Delete(); }), err::NoCurrentRecord);
    // The move goes from B's old place to C; it neither returns to A nor skips a row.
    rs->MoveNext();
    EXPECT_EQ(text(rs->Fields("cod").Value()), "C");
    EXPECT_EQ(walk(rs), "A,C,D,E");
    EXPECT_EQ(rs->RecordCount(), 4);

    // A row added and deleted before any write is simply gone.
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("N"));
    rs->Delete();
    EXPECT_EQ(rs->Status(), adRecDeleted);
    // This row never had original values, so once deleted it offers nothing to read at all.
    EXPECT_EQ(errorOf([&] { rs->Fields("cod").OriginalValue(); }), err::NoCurrentRecord);
    rs->MoveFirst();
    EXPECT_EQ(walk(rs), "A,C,D,E");
    rs->setFilter(ado::adFilterPendingRecords);
    // Only B is pending: the row added and then deleted leaves no trace to be written. walk prints
    // a deleted row with a leading tilde.
    EXPECT_EQ(walk(rs), "~B");
}

TEST(Recordset, DeletingEveryRowInALoopEmptiesTheView) {
    auto rs = sample();
    while (!rs->Eof()) {
        // Delete alone does not advance, so the MoveNext is what ends the loop. After the last row
        // it leaves both Bof and Eof true.
        rs->Delete();
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 5);

    // The other loop: delete the current row, go to the first, until the end.
    auto again = sample();
    auto clone = again->Clone();
    while (!clone->Eof()) {
        clone->Delete();
        // After the fifth Delete no row is left, yet this MoveFirst must not raise, or the loop
        // could not end normally. It sets Bof and Eof, and only a further MoveFirst, made with no
        // current row, fails.
        clone->MoveFirst();
    }
    EXPECT_TRUE(clone->Bof() && clone->Eof());
    EXPECT_EQ(again->RecordCount(), 0);
    EXPECT_EQ(errorOf([&] { clone->MoveFirst(); }), err::NoCurrentRecord);
}

TEST(Recordset, PendingFilterShowsNewChangedAndDeletedRows) {
    auto rs = sample();
    rs->Fields("des").setValue(Variant("changed"));  // A modified
    rs->MoveNext();
    rs->MoveNext();
    rs->Delete();  // C deleted
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("N"));  // N new
    // Setting the filter also completes the addition of N, which is why the count is 3: A changed,
    // C deleted and N new.
    rs->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 3);
    std::vector<std::pair<std::string, int32_t>> seen;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        seen.emplace_back(text(rs->Fields("cod").OriginalValue()), rs->Status());
    std::vector<std::pair<std::string, int32_t>> want = {{"A", 2}, {"C", 4}, {"Empty", 1}};
    EXPECT_EQ(seen, want);

    rs->setFilter(ado::adFilterNone);
    EXPECT_EQ(walk(rs), "A,B,D,E,N");
    EXPECT_EQ(rs->RecordCount(), 5);
}

TEST(Recordset, CloneSharesRowsAndPendingChangesWithItsOwnFilterAndPosition) {
    auto rs = sample();
    rs->MoveLast();  // E
    auto c = rs->Clone();
    EXPECT_EQ(text(c->Fields("cod").Value()), "A");  // a fresh clone stands on its first row
    EXPECT_EQ(text(c->Filter()), "0");

    c->Fields("des").setValue(Variant("from clone"));
    // Filtering the clone moves only the clone: rs keeps its own row E and its own unfiltered
    // view.
    c->setFilter(Variant("num = 3"));
    EXPECT_EQ(walk(c), "A,C");
    EXPECT_EQ(text(rs->Fields("cod").Value()), "E");  // the original keeps its row
    EXPECT_EQ(text(rs->Filter()), "0");
    rs->MoveFirst();
    EXPECT_EQ(text(rs->Fields("des").Value()), "from clone");
    EXPECT_EQ(rs->Status(), adRecModified);

    // A row added and a row deleted through the original show in the clone.
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("N"));
    rs->Fields("num").setValue(Variant(int32_t{3}));
    // The move commits N; MoveNext then reaches B, so the clone's pending view holds three rows: A
    // changed through the clone, B deleted and N new.
    rs->MoveFirst();
    rs->MoveNext();
    rs->Delete();  // B
    c->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(c->RecordCount(), 3);
    c->setFilter(ado::adFilterNone);
    EXPECT_EQ(walk(c), "A,C,D,E,N");

    // Bookmarks are valid on every clone.
    rs->MoveLast();
    Variant bm = rs->Bookmark();
    c->setBookmark(bm);
    EXPECT_EQ(text(c->Fields("cod").Value()), "N");
    auto c2 = c->Clone();
    c2->setBookmark(bm);
    EXPECT_EQ(text(c2->Fields("cod").Value()), "N");
}

TEST(Recordset, ReadOnlyCloneRefusesChanges) {
    auto rs = sample();
    auto c = rs->Clone(1);
    // These two checks ask only that some error is raised, whichever number it has.
    EXPECT_NE(errorOf([&] { c->Fields("des").setValue(Variant("x")); }), 0);
    EXPECT_NE(errorOf([&] { c->AddNew(); }), 0);
    EXPECT_EQ(errorOf([&] { rs->Clone(7); }), err::BadArgument);
}

TEST(Recordset, BookmarksOfAnotherRecordsetOrOfNoRowRaise3001) {
    auto rs = sample();
    auto other = makeRecordset({{Variant("X"), Variant("x"), Variant(int32_t{1}), d(2024, 1, 1), Variant(1.0)}});
    // Row bookmarks in the sample run from 1 to 5, so 0 and 6 fall just outside. Text, a fraction
    // and Null are refused as well and are not converted to a number.
    for (const Variant& bm : {Variant(int32_t{0}), Variant(int32_t{6}), Variant("A"), Variant(1.5), Variant(Null{})})
        EXPECT_EQ(errorOf([&] { rs->setBookmark(bm); }), err::BadArgument) << bm.debugString();
    other->MoveLast();
    other->AddNew();
    other->AddNew();
    // One row read and two added make three, so 5 points past them even though it would be valid
    // in the sample.
    EXPECT_EQ(errorOf([&] { other->setBookmark(Variant(int32_t{5})); }), err::BadArgument);
    // A bookmark the filter hides cannot be made current.
    rs->setFilter(Variant("cod = 'A'"));
    // Bookmark 2 is row B, which exists but is hidden by the filter on A.
    EXPECT_EQ(errorOf([&] { rs->setBookmark(Variant(int32_t{2})); }), err::BadArgument);
}

TEST(Recordset, ClosedRecordsetRaises3704) {
    auto rs = Recordset::create();
    rs->Fields().Append("a", DataType::Integer);
    // A closed recordset that already has a field still refuses these calls, including reading Eof
    // and closing it again.
    for (auto op : std::vector<std::function<void()>>{
             [&] { rs->MoveFirst(); }, [&] { rs->Eof(); }, [&] { rs->RecordCount(); }, [&] { rs->AddNew(); },
             [&] { rs->setFilter(ado::adFilterNone); }, [&] { rs->Clone(); }, [&] { rs->Close(); }})
        EXPECT_EQ(errorOf(op), err::ObjectClosed);
    rs->Open();
    EXPECT_EQ(errorOf([&] { rs->Open(); }), err::ObjectOpen);
    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
}

TEST(Recordset, FabricatedRecordset) {
    auto rs = Recordset::create();
    EXPECT_EQ(errorOf([&] { rs->Open(); }), err::BadArgument);  // no fields
    rs->Fields().Append("cod_azienda", DataType::VarWChar, 5);
    rs->Fields().Append("flg_flag", DataType::VarWChar, 1);
    rs->Fields().Append("num", DataType::Integer);
    EXPECT_EQ(errorOf([&] { rs->Fields().Append("COD_AZIENDA", DataType::Integer); }), err::AlreadyInCollection);
    EXPECT_EQ(errorOf([&] { rs->Fields().Append("x", static_cast<DataType>(999)); }), err::BadArgument);
    rs->Open();
    EXPECT_EQ(rs->State(), adStateOpen);
    // The fields are fixed once the recordset is open, so further ones have to be appended before
    // Open.
    EXPECT_EQ(errorOf([&] { rs->Fields().Append("late", DataType::Integer); }), err::NotAllowedInContext);
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    EXPECT_EQ(rs->Fields("num").DefinedSize(), 4);
    EXPECT_EQ(rs->Fields("num").Attributes() & adFldUpdatable, adFldUpdatable);
    for (const char* code : {"001", "002"}) {
        // The second AddNew commits the first row and the MoveFirst after the loop commits the
        // second, so no Update is needed.
        rs->AddNew();
        rs->Fields("cod_azienda").setValue(Variant(code));
        rs->Fields("flg_flag").setValue(Variant(true));
    }
    rs->MoveFirst();
    EXPECT_EQ(walk(rs, "cod_azienda"), "001,002");
    rs->MoveFirst();
    // The Boolean reads back as the four-letter text "True" although the field was defined with
    // size 1, so the defined size does not cut the value.
    EXPECT_EQ(text(rs->Fields("flg_flag").Value()), "True");
}

TEST(Recordset, RecordsetsOfOneLayoutShareItAndAnAppendCopiesIt) {
    auto read = sample();
    auto same = Recordset::create(read->layout());
    same->Open();
    EXPECT_TRUE(same->Bof() && same->Eof());  // the fields, not the rows
    EXPECT_EQ(same->Fields("DES").info().baseColumn, "des");
    same->AddNew();
    same->Fields("cod").setValue(Variant("Z"));
    same->Update();
    EXPECT_EQ(read->RecordCount(), 5);

    auto wider = Recordset::create(read->layout());
    // The layout is shared with read, so appending must first give wider its own copy. Otherwise
    // read would gain a sixth field that its rows have no cell for.
    wider->Fields().Append("extra", DataType::Integer);
    wider->Open();
    EXPECT_EQ(wider->fieldInfos().size(), 6u);
    EXPECT_EQ(read->fieldInfos().size(), 5u);
    EXPECT_EQ(read->fieldIndex("extra"), -1);
    EXPECT_EQ(errorOf([&] { read->Fields("extra"); }), err::ItemNotFound);
}

TEST(Recordset, CancelUpdateUndoesTheEditInProgress) {
    auto rs = sample();
    rs->MoveNext();  // B
    rs->Fields("des").setValue(Variant("x"));
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    rs->CancelUpdate();
    EXPECT_EQ(text(rs->Fields("des").Value()), "O'Brien");
    EXPECT_EQ(rs->Status(), adRecUnmodified);

    rs->AddNew();
    rs->Fields("cod").setValue(Variant("N"));
    rs->CancelUpdate();  // drops the new row, back on B
    EXPECT_EQ(text(rs->Fields("cod").Value()), "B");
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 0);
}

TEST(Recordset, CancelBatchRestoresValuesDropsNewRowsAndUndeletes) {
    auto rs = sample();
    rs->Fields("des").setValue(Variant("changed"));
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("N"));
    rs->CancelBatch();
    rs->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->setFilter(ado::adFilterAffectedRecords);
    // The affected rows are those the cancel touched, so they can be listed even though none is
    // pending any more.
    EXPECT_EQ(rs->RecordCount(), 2);  // A and B; the dropped new row is gone
    rs->setFilter(ado::adFilterNone);
    EXPECT_EQ(walk(rs, "des"), "Rossi,O'Brien,Null,rossini,Bianchi");
    rs->MoveFirst();
    EXPECT_EQ(rs->Status(), adRecUnmodified);
}

TEST(Recordset, BatchWriterSeesPendingRowsAndAcceptsThem) {
    auto rs = sample();
    rs->Fields("des").setValue(Variant("changed"));
    rs->MoveLast();
    rs->Delete();
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("N"));
    auto clone = rs->Clone();
    // The clone shows only B, which is unchanged. The pending list is still complete because it is
    // drawn from the shared rows and not from a view.
    clone->setFilter(Variant("cod = 'B'"));  // another view's filter does not matter

    auto pending = rs->pendingRows();
    // The rows come in row order: A changed, E deleted, N new. N is included although its addition
    // was never ended by Update or a move.
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].bookmark, 1);
    EXPECT_EQ(pending[0].status, adRecModified);
    EXPECT_EQ(text((*pending[0].current)[1]), "changed");
    EXPECT_EQ(text((*pending[0].original)[1]), "Rossi");
    EXPECT_EQ(pending[1].status, adRecDeleted);
    EXPECT_EQ(text((*pending[1].original)[0]), "E");
    EXPECT_EQ(pending[2].status, adRecNew);
    // For a new row the original is an empty list, not a list of Empty values, so a writer must
    // check its size before indexing it.
    EXPECT_TRUE(pending[2].original->empty());

    // The mark is placed on the shared row by its bookmark, so it shows through the clone's
    // conflict filter too.
    rs->markConflict(pending[0].bookmark);
    clone->setFilter(ado::adFilterConflictingRecords);
    EXPECT_EQ(walk(clone, "des"), "changed");

    // Accepting makes the current values the new originals, drops deleted rows for good, turns new
    // rows into ordinary ones and clears conflict marks.
    rs->acceptChanges();
    EXPECT_TRUE(rs->pendingRows().empty());
    rs->setFilter(ado::adFilterNone);
    EXPECT_EQ(walk(rs), "A,B,C,D,N");
    rs->MoveFirst();
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(text(rs->Fields("des").OriginalValue()), "changed");
    rs->MoveLast();
    EXPECT_EQ(text(rs->Fields("cod").OriginalValue()), "N");
    clone->setFilter(ado::adFilterConflictingRecords);
    EXPECT_EQ(clone->RecordCount(), 0);
}

// The batch writer leaves out of an INSERT the Empty values of a new row and writes its Nulls.
TEST(Recordset, PendingRowsKeepEmptyAndNullApart) {
    auto rs = Recordset::create();
    rs->Fields().Append("v", DataType::Variant);
    rs->Fields().Append("w", DataType::Variant);
    rs->Fields().Append("t", DataType::VarWChar, 20);
    rs->Open();
    rs->AddNew();
    // Setting Empty explicitly differs from leaving the field alone: v stays Empty, while w, never
    // set, is reported as Null.
    rs->Fields("v").setValue(Variant());
    rs->Fields("t").setValue(Variant("a text past the cell"));
    auto pending = rs->pendingRows();
    ASSERT_EQ(pending.size(), 1u);
    const auto& row = *pending[0].current;
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(row[0].isEmpty());
    EXPECT_TRUE(row[1].isNull());
    EXPECT_EQ(row[2], Variant("a text past the cell"));
}

TEST(Recordset, SortIsStableWithNullsFirstAndReadsBackItsText) {
    auto rs = sample();
    rs->Fields("des").setValue(Variant("Rossi"));
    // D comes first with its Null num, then B and E with smaller numbers. A and C tie at 3, and
    // the descending cod puts C ahead of A.
    rs->setSort("num, cod DESC");
    EXPECT_EQ(rs->Sort(), "num, cod DESC");
    EXPECT_EQ(walk(rs), "D,B,E,C,A");

    struct Case {
        const char* sort;
        const char* field;
        const char* want;
    };
    for (const Case& c : std::vector<Case>{
             {"num", "cod", "D,B,E,A,C"},          // Null first, ties keep their order
             {"num DESC", "cod", "A,C,E,B,D"},     // Null last when descending
             {"imp", "cod", "C,B,D,A,E"},
             {"des", "cod", "C,E,B,A,D"},          // text without regard to case
             {"[dat] asc", "cod", "D,C,A,B,E"},
             {"dat DESC, cod", "cod", "B,E,A,C,D"},
             {"", "cod", "A,B,C,D,E"},             // no sort: the order as read
         }) {
        rs->setSort(c.sort);
        // The text is handed back as it was given, brackets and letter case included, and not
        // rebuilt from the parsed keys.
        EXPECT_EQ(rs->Sort(), c.sort);
        EXPECT_EQ(walk(rs, c.field), c.want) << c.sort;
    }
    // The bad texts are a trailing comma, an unknown direction word, an empty first key and a
    // bracket that is never closed.
    for (const char* badSort : {"num,", "num DESCX", ", cod", "[num"})
        EXPECT_EQ(errorOf([&] { rs->setSort(badSort); }), err::BadArgument) << badSort;
}

TEST(Recordset, SortAppliesWithinTheFilter) {
    auto rs = sample();
    rs->setFilter(Variant("imp >= 0"));
    rs->setSort("imp DESC");
    EXPECT_EQ(walk(rs), "A,E,D,B");
    // Replacing the filter keeps the sort: C, hidden before by imp >= 0, comes back at its place
    // at the end of the descending order.
    rs->setFilter(Variant("cod <> 'A'"));
    EXPECT_EQ(walk(rs), "E,D,B,C");
}

TEST(Recordset, FindSearchesFromTheCurrentRowOrABookmark) {
    auto rs = sample();
    // With nothing skipped the current row is tested too, so the search stops at A at once.
    // Skipping one row starts at the next and finds C.
    rs->Find("num = 3");
    EXPECT_EQ(text(rs->Fields("cod").Value()), "A");
    rs->Find("num = 3", 1);
    EXPECT_EQ(text(rs->Fields("cod").Value()), "C");
    rs->Find("num = 3", 1);
    // A search that finds nothing is not an error but leaves the recordset at Eof, so the code has
    // to move back to a row before the next search.
    EXPECT_TRUE(rs->Eof());
    rs->MoveLast();
    rs->Find("des LIKE 'ross*'", 0, adSearchBackward);
    EXPECT_EQ(text(rs->Fields("cod").Value()), "D");
    // The start bookmark overrides the current row: from D a forward search would miss B, but
    // starting at bookmark 1 it reaches it.
    rs->Find("cod = 'B'", 0, adSearchForward, Variant(int32_t{1}));
    EXPECT_EQ(text(rs->Fields("cod").Value()), "B");
    // Find takes a single condition, unlike a filter, and its direction must be forward or
    // backward, so 0 is refused.
    EXPECT_EQ(errorOf([&] { rs->Find("num = 3 AND cod = 'A'"); }), err::BadArgument);
    EXPECT_EQ(errorOf([&] { rs->Find("num = 3", 0, 0); }), err::BadArgument);
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_EQ(errorOf([&] { rs->Find("num = 3"); }), err::NoCurrentRecord);
}

TEST(Recordset, TravelsInAVariantAsAnObject) {
    auto rs = sample();
    Variant v(rs);
    EXPECT_TRUE(v.isObject());
    Ref<Recordset> back = v.asObject<Recordset>();
    // The Variant holds a reference to the same object and not a copy, so the position and edits
    // are those of rs.
    EXPECT_EQ(back.get(), rs.get());
    EXPECT_EQ(text(back->Fields("cod").Value()), "A");

    Ref<Recordset> created = CreateObjectAs<Recordset>("adodb.recordset");
    EXPECT_EQ(created->State(), adStateClosed);
}

}  // namespace
}  // namespace orv::ado::test
