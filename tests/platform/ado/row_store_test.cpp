// The recordset's compact row store: texts inline or in the arena across its
// blocks, values that fit no cell, the rows a RowWriter appends, and the pending
// state over all of them through clones, filters, sort, copies and persistence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/safe_array.h"
#include "tests/platform/ado/ado_fixture.h"

namespace orv::ado::test {
namespace {

// Fields: k (Integer), t (text), v (Variant: takes any value as it is).
Ref<Recordset> store() {
    Ref<Recordset> rs = Recordset::create();
    rs->Fields().Append("k", DataType::Integer);
    rs->Fields().Append("t", DataType::VarWChar, 0);
    rs->Fields().Append("v", DataType::Variant);
    rs->Open();
    return rs;
}

// A text of `n` characters that differs for each `k`.
std::string textOf(int k, size_t n) {
    std::string s = std::to_string(k) + ":";
    s.resize(n, static_cast<char>('a' + (k % 26 + 26) % 26));
    if (n > 1) s[n - 1] = static_cast<char>('A' + (k % 26 + 26) % 26);
    return s;
}

// Lengths around the inline limit, a few that fill arena blocks, and texts
// larger than a block.
size_t lengthOf(int k) {
    static const size_t lengths[] = {0, 1, 13, 14, 15, 16, 40, 200, 5000, 20000, 70000};
    return lengths[static_cast<size_t>(k) % std::size(lengths)];
}

// The view shows rows `keys` in order, each with its whole text.
void expectTexts(const Ref<Recordset>& rs, const std::vector<int>& keys, const char* what) {
    ASSERT_EQ(rs->RecordCount(), static_cast<int32_t>(keys.size())) << what;
    rs->MoveFirst();
    for (int k : keys) {
        ASSERT_FALSE(rs->Eof()) << what;
        ASSERT_EQ(rs->Fields("k").Value(), Variant(int32_t{k})) << what;
        ASSERT_EQ(rs->Fields("t").Value(), Variant(textOf(k, lengthOf(k)))) << what << " row " << k;
        rs->MoveNext();
    }
}

TEST(RowStore, TextsOfEveryLengthReadBackWhetherAppendedAsVariantsOrWritten) {
    auto appended = store();
    auto written = store();
    RowWriter out(*written);
    std::vector<int> keys;
    for (int k = 0; k < 1000; ++k) {
        std::string t = textOf(k, lengthOf(k));
        appended->appendRow({Variant(int32_t{k}), Variant(t), Variant(Null{})});
        out.begin();
        out.number(k);
        out.text(t);
        out.null();
        EXPECT_EQ(out.end(), k + 1);
        keys.push_back(k);
    }
    expectTexts(appended, keys, "appended");
    expectTexts(written, keys, "written");
    expectTexts(written->Clone(), keys, "clone");
    expectTexts(written->copy(), keys, "copy");
}

TEST(RowStore, NullEmptyAndTheEmptyTextStayApart) {
    struct Case {
        Variant value;
        VarType type;
    } cases[] = {
        {Variant(Null{}), VarType::Null},
        {Variant(), VarType::Empty},
        {Variant(""), VarType::String},
        {Variant(std::string(14, 'x')), VarType::String},
        {Variant(std::string(15, 'x')), VarType::String},
        {Variant(true), VarType::Boolean},
        {Variant(int16_t{-3}), VarType::Integer},
        {Variant(int32_t{-70000}), VarType::Long},
        {Variant(2.5), VarType::Double},
        {Variant(Currency{-123456}), VarType::Currency},
        {Variant(vb::DateSerial(2024, 2, 29)), VarType::Date},
        {Variant(SafeArray::of({Variant("a"), Variant(int32_t{1})})), VarType::Array},
        {Variant::missing(), VarType::Error},
    };
    auto rs = store();
    for (const Case& c : cases) rs->appendRow({Variant(int32_t{0}), Variant(Null{}), c.value});
    auto copy = rs->copy();
    for (const auto& r : {rs, copy}) {
        r->MoveFirst();
        for (const Case& c : cases) {
            Variant v = r->Fields("v").Value();
            EXPECT_EQ(v.type(), c.type) << c.value.debugString();
            EXPECT_EQ(v, c.value) << c.value.debugString();
            EXPECT_EQ(r->Fields("v").OriginalValue(), c.value) << c.value.debugString();
            r->MoveNext();
        }
    }
    rs->setFilter(Variant("v = Null"));
    EXPECT_EQ(rs->RecordCount(), 2);  // Null and Empty
    rs->setFilter(Variant("v = ''"));
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST(RowStore, RowWriterTakesExactlyOneValuePerFieldAndDropsARowNotEnded) {
    auto rs = store();
    {
        RowWriter out(*rs);
        EXPECT_EQ(errorOf([&] { out.text("x"); }), err::BadArgument);  // no row begun
        out.begin();
        out.number(1);
        out.text(textOf(1, 100));
        EXPECT_EQ(errorOf([&] { out.end(); }), err::BadArgument);  // a value short
        out.value(Variant(SafeArray::of({Variant("boxed")})));
        EXPECT_EQ(errorOf([&] { out.real(1.0); }), err::BadArgument);  // one too many
        EXPECT_EQ(out.end(), 1);
        out.begin();
        out.number(2);
        out.text(textOf(2, 100));
        out.begin();  // the half row is dropped
        out.number(3);
        out.text("three");
        out.date(Date{45000.5});
        EXPECT_EQ(out.end(), 2);
        out.begin();
        out.number(4);
        out.value(Variant(SafeArray::of({Variant("dropped")})));
    }  // the writer goes with a row begun: dropped
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("t").Value(), Variant(textOf(1, 100)));
    EXPECT_EQ(rs->Fields("v").Value().asArray().data().front(), Variant("boxed"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("k").Value(), Variant(int32_t{3}));
    EXPECT_EQ(rs->Fields("v").Value(), Variant(Date{45000.5}));
    EXPECT_EQ(rs->Status(), adRecUnmodified);

    auto closed = Recordset::create();
    closed->Fields().Append("k", DataType::Integer);
    EXPECT_EQ(errorOf([&] { RowWriter w(*closed); }), err::ObjectClosed);
}

// Rows 0..n-1 written as read: t a text of 40 characters, v one of 30 on even rows, "odd" on odd ones.
Ref<Recordset> longRows(int n) {
    auto rs = store();
    RowWriter out(*rs);
    for (int k = 0; k < n; ++k) {
        out.begin();
        out.number(k);
        out.text(textOf(k, 40));
        out.text(k % 2 ? std::string("odd") : textOf(k, 30));
        out.end();
    }
    return rs;
}

TEST(RowStore, ChangesOfArenaTextsShowInClonesFiltersSortAndCopiesWithTheOriginalAsRead) {
    auto rs = longRows(600);
    // Rows 10, 20, ... 590 get a long text that sorts before every other.
    for (int k = 10; k < 600; k += 10) {
        rs->setBookmark(Variant(int32_t{k + 1}));
        rs->Fields("t").setValue(Variant("#" + textOf(600 - k, 50)));
        rs->Fields("v").setValue(Variant(textOf(k, 25)));
        rs->Update();
    }
    auto clone = rs->Clone();
    clone->setFilter(Variant("t LIKE '#*'"));
    EXPECT_EQ(clone->RecordCount(), 59);
    clone->setSort("t");
    clone->MoveFirst();
    EXPECT_EQ(clone->Fields("k").Value(), Variant(int32_t{500}));  // "#100:..." sorts first
    EXPECT_EQ(clone->Status(), adRecModified);
    EXPECT_EQ(clone->Fields("t").OriginalValue(), Variant(textOf(500, 40)));
    EXPECT_EQ(clone->Fields("v").OriginalValue(), Variant(textOf(500, 30)));

    clone->setFilter(Variant("t = '" + textOf(11, 40) + "'"));
    EXPECT_EQ(clone->RecordCount(), 1);
    clone->setFilter(Variant("t = '" + textOf(10, 40) + "'"));  // only the original says so
    EXPECT_EQ(clone->RecordCount(), 0);

    auto copy = rs->copy();
    copy->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(copy->RecordCount(), 59);
    copy->MoveLast();
    EXPECT_EQ(copy->Fields("t").Value(), Variant("#" + textOf(10, 50)));
    EXPECT_EQ(copy->Fields("t").OriginalValue(), Variant(textOf(590, 40)));
    EXPECT_EQ(copy->Fields("v").Value(), Variant(textOf(590, 25)));
    rs.reset();  // the copy's texts are its own
    clone.reset();
    EXPECT_EQ(copy->Fields("t").OriginalValue(), Variant(textOf(590, 40)));
    copy->setFilter(ado::adFilterNone);
    copy->setSort("t DESC");
    copy->MoveFirst();
    EXPECT_EQ(copy->Fields("k").Value(), Variant(int32_t{9}));  // "9:..." last ascending
}

TEST(RowStore, PendingStateThroughUpdateCancelUpdateCancelBatchAndAccept) {
    auto rs = longRows(300);
    const std::string read = textOf(5, 40);
    rs->setBookmark(Variant(int32_t{6}));
    for (int round = 0; round < 50; ++round) {  // the same cell changed over and over
        rs->Fields("t").setValue(Variant(textOf(1000 + round, 60)));
        rs->Update();
    }
    EXPECT_EQ(rs->Fields("t").Value(), Variant(textOf(1049, 60)));
    EXPECT_EQ(rs->Fields("t").OriginalValue(), Variant(read));

    // An edit of a changed row, cancelled: back to the change, the original untouched.
    rs->Fields("t").setValue(Variant(textOf(2000, 80)));
    rs->Fields("v").setValue(Variant(SafeArray::of({Variant(int32_t{1})})));
    rs->CancelUpdate();
    EXPECT_EQ(rs->Fields("t").Value(), Variant(textOf(1049, 60)));
    EXPECT_EQ(rs->Fields("v").Value(), Variant("odd"));
    EXPECT_EQ(rs->Fields("t").OriginalValue(), Variant(read));
    EXPECT_EQ(rs->Status(), adRecModified);

    // An edit of an unchanged row, cancelled: unchanged again.
    rs->MoveNext();
    rs->Fields("t").setValue(Variant(textOf(3000, 80)));
    rs->CancelUpdate();
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(rs->Fields("t").Value(), Variant(textOf(6, 40)));

    auto pending = rs->pendingRows();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ((*pending[0].current)[1], Variant(textOf(1049, 60)));
    EXPECT_EQ((*pending[0].original)[1], Variant(read));

    rs->CancelBatch();
    rs->setBookmark(Variant(int32_t{6}));
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(rs->Fields("t").Value(), Variant(read));
    EXPECT_EQ(pending[0].current->at(1), Variant(textOf(1049, 60)));  // what was asked stays as it was

    // Accepted: the current value becomes the value as read, and a later change keeps it.
    rs->Fields("t").setValue(Variant(textOf(4000, 70)));
    rs->Update();
    rs->acceptChanges();
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(rs->Fields("t").OriginalValue(), Variant(textOf(4000, 70)));
    rs->Fields("t").setValue(Variant("short"));
    EXPECT_EQ(rs->Fields("t").OriginalValue(), Variant(textOf(4000, 70)));
    rs->CancelBatch();
    EXPECT_EQ(rs->Fields("t").Value(), Variant(textOf(4000, 70)));

    // New rows with long texts: cancelled ones leave, kept ones read back.
    rs->AddNew();
    rs->Fields("k").setValue(Variant(int32_t{-1}));
    rs->Fields("t").setValue(Variant(textOf(-1, 90)));
    rs->CancelUpdate();
    rs->AddNew(Variant(SafeArray::of({Variant("k"), Variant("t")})),
               Variant(SafeArray::of({Variant(int32_t{-2}), Variant(textOf(-2, 90))})));
    rs->setFilter(ado::adFilterPendingRecords);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("t").Value(), Variant(textOf(-2, 90)));
    EXPECT_TRUE(rs->Fields("t").OriginalValue().isEmpty());
}

// A wide row edited in every way an edit can go: a few fields, past the few
// kept one by one, all at once; on a new, a changed and an unchanged row. A
// cancel gives back the row as the edit found it, long texts included.
TEST(RowStore, ACancelledEditOfAnyNumberOfFieldsGivesBackTheRowAsItWas) {
    constexpr int kFields = 40;
    auto wide = [&] {
        Ref<Recordset> rs = Recordset::create();
        for (int i = 0; i < kFields; ++i)
            rs->Fields().append(FieldInfo{"f" + std::to_string(i), DataType::VarWChar, 0, 0, 0,
                                          adFldUpdatable | adFldIsNullable, "CA_W", "f" + std::to_string(i)});
        rs->Open();
        std::vector<Variant> row;
        for (int i = 0; i < kFields; ++i) row.emplace_back(textOf(i, i % 2 ? 300 : 5));
        rs->appendRow(row);
        return rs;
    };
    auto values = [&](const Ref<Recordset>& rs) {
        std::vector<Variant> v;
        for (int i = 0; i < kFields; ++i) v.push_back(rs->value(i));
        return v;
    };
    struct Case {
        const char* before;  // how the row stands when the edit begins
        int changed;         // fields the edit changes
        bool atOnce;         // through setValues rather than one by one
    };
    for (const char* before : {"new", "changed", "unchanged"})
        for (int changed : {1, 3, 8, 9, 20, kFields})
            for (bool atOnce : {false, true}) {
                const Case c{before, changed, atOnce};
                auto rs = wide();
                if (std::string(c.before) == "new") {
                    rs->AddNew();
                    for (int i = 0; i < kFields; i += 3) rs->setValue(i, Variant(textOf(100 + i, 250)));
                    rs->Update();
                } else if (std::string(c.before) == "changed") {
                    rs->setValue(2, Variant(textOf(200, 260)));
                    rs->Update();
                }
                const auto status = rs->Status();
                const auto was = values(rs);
                std::vector<int> fields;
                std::vector<Variant> news;
                for (int i = 0; i < c.changed; ++i) {
                    fields.push_back((i * 7) % kFields);
                    news.emplace_back(textOf(1000 + i, i % 3 ? 400 : 3));
                }
                if (c.atOnce) {
                    rs->setValues(fields, news);
                } else {
                    for (size_t i = 0; i < fields.size(); ++i) rs->setValue(fields[i], news[i]);
                    rs->setValue(fields[0], Variant("again"));  // a field changed twice
                }
                EXPECT_NE(values(rs), was) << c.before << " " << c.changed << " " << c.atOnce;
                rs->CancelUpdate();
                EXPECT_EQ(values(rs), was) << c.before << " " << c.changed << " " << c.atOnce;
                EXPECT_EQ(rs->Status(), status) << c.before << " " << c.changed << " " << c.atOnce;
                // A later edit, kept, is the row's; the original stays as read.
                rs->setValue(fields[0], Variant("kept"));
                rs->Update();
                EXPECT_EQ(rs->value(fields[0]), Variant("kept"));
                if (std::string(c.before) != "new") {
                    EXPECT_EQ(rs->originalValue(fields[0]), Variant(textOf(fields[0], fields[0] % 2 ? 300 : 5)));
                }
            }
}

TEST(RowStore, ALongTextChangedAndDeletedRowsSurviveTheXmlRowset) {
    auto rs = longRows(3);
    const std::string big(300000, 'z');
    rs->Fields("t").setValue(Variant(big));  // row 0 changed
    rs->MoveNext();
    rs->Delete();  // row 1 deleted
    rs->MoveNext();
    auto back = Recordset::create();
    back->openXml(rs->saveXml());
    back->setFilter(ado::adFilterPendingRecords);
    ASSERT_EQ(back->RecordCount(), 2);
    back->MoveFirst();
    EXPECT_EQ(back->Status(), adRecModified);
    EXPECT_EQ(back->Fields("t").Value(), Variant(big));
    EXPECT_EQ(back->Fields("t").OriginalValue(), Variant(textOf(0, 40)));
    back->MoveNext();
    EXPECT_EQ(back->Status(), adRecDeleted);
    EXPECT_EQ(back->Fields("t").OriginalValue(), Variant(textOf(1, 40)));
}

}  // namespace
}  // namespace orv::ado::test
