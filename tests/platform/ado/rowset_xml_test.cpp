/*
 * Checks that a recordset written out as an XML rowset and opened again keeps its values, row
 * states, original values and field descriptions. pending() builds a recordset holding a modified,
 * a deleted and a new row, and states() flattens a recordset into a comparable list, so a test can
 * save the one, open the result in a fresh recordset and compare the two lists. The trip is made
 * through a string, a file and a DOM document. The last tests open text that is no valid rowset
 * and text with an entity that points outside the document.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/xml/dom_document.h"
#include "tests/platform/ado/ado_fixture.h"

namespace orv::ado::test {
namespace {

// A recordset with one row of each state.
Ref<Recordset> pending() {
    // The edits are not ended with Update: as in ADO, moving off a row keeps its changes, so
    // MoveNext settles A and the closing MoveFirst settles F. Without that last move, F would
    // still be an edit in progress when the caller saves.
    auto rs = sample();
    rs->Fields("des").setValue(Variant("Rossi & <figli>"));  // A modified
    rs->Fields("imp").setValue(Variant(Null{}));
    rs->MoveNext();
    rs->Delete();  // B deleted
    rs->AddNew();  // F new
    rs->Fields("cod").setValue(Variant("F"));
    // The quotes here, like the & and < in A's text, may need escaping in XML, and a raw line
    // break inside an attribute would be read back as a space.
    rs->Fields("des").setValue(Variant("a'b\"c\nd"));
    // The fraction .75 is 18:00, so the time of day has to survive along with the date.
    rs->Fields("dat").setValue(Variant(Date{45000.75}));
    rs->Fields("imp").setValue(Variant(Currency{123456}));
    rs->MoveFirst();
    return rs;
}

// One row flattened for comparison. The defaulted operator compares the status and both lists
// element by element, so two rows match only if they agree in every field.
struct RowState {
    int32_t status;
    // One text per field, in field order; current stays empty for a deleted row.
    std::vector<std::string> current, original;
    bool operator==(const RowState&) const = default;
};

// Works on a clone, so the caller's cursor and filter stay where they were. The unfiltered view
// hides deleted rows, so these take a second pass over the pending ones: for pending() the list is
// the five visible rows and then B, six entries in all.
std::vector<RowState> states(const Ref<Recordset>& rs) {
    auto c = rs->Clone();
    c->setFilter(ado::adFilterPendingRecords);
    std::vector<RowState> out;
    // Applies get to each field of the clone's current row, so one loop serves both Value and
    // OriginalValue.
    auto all = [&](auto get) {
        std::vector<std::string> v;
        for (int i = 0; i < c->Fields().Count(); ++i) v.push_back(text(get(c->Fields(Variant(int32_t{i})))));
        return v;
    };
    // Neither loop calls MoveFirst: both rely on setting a filter to put the cursor on the first
    // row of the new view.
    for (c->setFilter(ado::adFilterNone); !c->Eof(); c->MoveNext())
        out.push_back({c->Status(), all([](const Field& f) { return f.Value(); }),
                       all([](const Field& f) { return f.OriginalValue(); })});
    c->setFilter(ado::adFilterPendingRecords);
    // The pending view also shows modified and new rows, which the first loop has already listed,
    // hence the check on the status.
    for (; !c->Eof(); c->MoveNext())
        if (c->Status() == adRecDeleted)
            out.push_back({c->Status(), {}, all([](const Field& f) { return f.OriginalValue(); })});
    return out;
}

TEST(RowsetXml, PendingRowsKeepValuesAndStatesThroughSaveAndOpen) {
    auto rs = pending();
    std::string xml = rs->saveXml();
    EXPECT_NE(xml.find("xmlns:rs='urn:schemas-microsoft-com:rowset'"), std::string::npos);
    EXPECT_NE(xml.find("<rs:insert>"), std::string::npos);
    EXPECT_NE(xml.find("<rs:original>"), std::string::npos);
    EXPECT_NE(xml.find("<rs:delete>"), std::string::npos);

    auto back = Recordset::create();
    back->openXml(xml);
    EXPECT_EQ(states(back), states(rs));
    // B is deleted and not counted, while F is. The pending filter below does show B, which makes
    // three with A and F.
    EXPECT_EQ(back->RecordCount(), 5);
    back->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(back->RecordCount(), 3);

    // Field descriptions survive too.
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        const FieldInfo& a = rs->fieldInfos()[static_cast<size_t>(i)];
        const FieldInfo& b = back->fieldInfos()[static_cast<size_t>(i)];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.definedSize, b.definedSize);
        EXPECT_EQ(a.precision, b.precision);
        EXPECT_EQ(a.numericScale, b.numericScale);
        // Masked with a's bits, so the reopened field may carry extra attributes but may not lose
        // one: 0110 against 0111 passes, against 0010 fails.
        EXPECT_EQ(a.attributes, b.attributes & a.attributes);
        EXPECT_EQ(a.baseTable, b.baseTable);
        EXPECT_EQ(a.baseColumn, b.baseColumn);
    }
}

TEST(RowsetXml, EveryFieldTypeRoundTrips) {
    struct Case {
        DataType type;
        Variant value;
    };
    // 0.1 has no exact binary form, so equality requires a text that parses back to the very same
    // double.
    std::vector<Case> cases = {
        {DataType::VarWChar, Variant("testo")}, {DataType::Char, Variant("ab")},
        {DataType::LongVarWChar, Variant("lungo")}, {DataType::SmallInt, Variant(int16_t{-7})},
        {DataType::Integer, Variant(int32_t{123456})}, {DataType::Double, Variant(0.1)},
        {DataType::Currency, Variant(Currency{-12345})}, {DataType::Boolean, Variant(true)},
        {DataType::DBTimeStamp, Variant(Date{45000.5})}, {DataType::DBDate, Variant(Date{45000})},
        {DataType::Numeric, Variant(2.25)}, {DataType::Date, Variant(Date{1.25})},
    };
    auto rs = Recordset::create();
    // The space in "f 0" is not allowed in an XML attribute name, so the field's real name has to
    // be carried separately from the name its values are stored under.
    for (size_t i = 0; i < cases.size(); ++i) rs->Fields().Append("f " + std::to_string(i), cases[i].type, 20);
    rs->Open();
    std::vector<Variant> row;
    for (auto& c : cases) row.push_back(c.value);
    rs->appendRow(row);
    // A second row with Null in each field, which must come back as Null and not as an empty text
    // or a zero.
    std::vector<Variant> nulls(cases.size(), Variant(Null{}));
    rs->appendRow(nulls);
    auto back = Recordset::create();
    back->openXml(rs->saveXml());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(back->fieldInfos()[i].name, "f " + std::to_string(i));
        EXPECT_EQ(back->fieldInfos()[i].type, cases[i].type) << i;
        EXPECT_EQ(back->Fields(Variant(static_cast<int32_t>(i))).Value(), cases[i].value) << i;
    }
    back->MoveNext();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(back->Fields(Variant(static_cast<int32_t>(i))).Value().isNull());
}

TEST(RowsetXml, MarshalOptionsAndFilterChooseTheRowsSaved) {
    auto rs = pending();
    rs->setMarshalOptions(adMarshalModifiedOnly);
    auto back = Recordset::create();
    back->openXml(rs->saveXml());
    EXPECT_EQ(walk(back), "A,F");  // the deleted row is there but hidden
    back->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(back->RecordCount(), 3);

    rs->setMarshalOptions(adMarshalAll);
    // The filter decides what is saved: A and C have num 3, and F, whose num was never set, stays
    // out.
    rs->setFilter(Variant("num = 3"));
    auto filtered = Recordset::create();
    filtered->openXml(rs->saveXml());
    EXPECT_EQ(walk(filtered), "A,C");
    EXPECT_EQ(errorOf([&] { rs->setMarshalOptions(2); }), err::BadArgument);
}

TEST(RowsetXml, SaveToAFileAndOpenIt) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory. A
    // leftover rs.xml is removed first, because Save refuses a file that exists.
    fs::path dir = fs::temp_directory_path() / ("orv_ado_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "rs.xml";
    fs::remove(file);
    auto rs = pending();
    rs->Save(Variant(file.string()));
    EXPECT_NE(errorOf([&] { rs->Save(Variant(file.string())); }), 0);  // an existing file is not overwritten
    // The path is a new one, so this refusal comes from the format argument and not from an
    // existing file.
    EXPECT_EQ(errorOf([&] { rs->Save(Variant((dir / "x.xml").string()), 0); }), err::BadArgument);
    auto back = Recordset::create();
    back->Open(Variant(file.string()));
    EXPECT_EQ(states(back), states(rs));
    EXPECT_EQ(errorOf([&] { Recordset::create()->Open(Variant((dir / "missing.xml").string())); }), err::BadArgument);
    fs::remove_all(dir);
}

TEST(RowsetXml, SaveIntoAndOpenOnADomDocument) {
    auto rs = pending();
    Ref<xml::DomDocument> doc = xml::DomDocument::create();
    rs->Save(Variant(doc));
    EXPECT_EQ(doc->documentElement().nodeName(), "xml");

    // As a saved job setting carries it: the rowset is an attribute's text, loaded into a new document.
    Ref<xml::DomDocument> outer = xml::DomDocument::create();
    ASSERT_TRUE(outer->loadXML("<CONTROLLI/>"));
    // The rowset's markup is escaped once more as attribute text: an &amp; in it becomes &amp;amp;
    // in the outer document, and each of the two loads below undoes one level.
    outer->documentElement().setAttribute("DataSource", doc->xml());
    Ref<xml::DomDocument> settings = xml::DomDocument::create();
    ASSERT_TRUE(settings->loadXML(outer->xml()));
    Ref<xml::DomDocument> inner = xml::DomDocument::create();
    ASSERT_TRUE(inner->loadXML(vb::CStr(settings->documentElement().getAttribute("DataSource"))));
    auto back = Recordset::create();
    back->Open(Variant(inner));
    EXPECT_EQ(states(back), states(rs));
    // A document that was never loaded has no rowset to open.
    EXPECT_EQ(errorOf([&] { Recordset::create()->Open(Variant(xml::DomDocument::create())); }), err::BadArgument);
}

TEST(RowsetXml, TextThatIsNotARowsetRaises3001) {
    // The texts fail at successive stages: nothing to parse, malformed XML, well-formed XML
    // without a schema, a schema without fields, and a row whose attribute b is not declared,
    // since the schema knows only a.
    for (const char* bad : {
             "", "<xml", "<xml/>", "not xml at all",
             "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FB6C936'><s:Schema/></xml>",
             "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FB6C936' xmlns:rs='urn:schemas-microsoft-com:rowset' "
             "xmlns:z='#RowsetSchema'><s:Schema><s:ElementType><s:AttributeType name='a'/></s:ElementType></s:Schema>"
             "<rs:data><z:row b='1'/></rs:data></xml>",
         }) {
        auto rs = Recordset::create();
        EXPECT_EQ(errorOf([&] { rs->openXml(bad); }), err::BadArgument) << bad;
        // A failed open must leave the recordset closed, not half set up with fields or rows.
        EXPECT_EQ(rs->State(), adStateClosed);
    }
}

TEST(RowsetXml, ExternalEntitiesAreNotRead) {
    namespace fs = std::filesystem;
    fs::path secret = fs::temp_directory_path() / ("orv_ado_secret_" + std::to_string(::getpid()));
    { std::ofstream(secret) << "SECRET"; }
    std::string xml =
        "<?xml version='1.0'?><!DOCTYPE xml [<!ENTITY e SYSTEM 'file://" + secret.string() + "'>]>"
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FB6C936' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
        "<s:ElementType name='row'><s:AttributeType name='a'><s:datatype dt:type='string'/></s:AttributeType>"
        "</s:ElementType></s:Schema><rs:data><z:row a='x&e;y'/></rs:data></xml>";
    auto rs = Recordset::create();
    // Two outcomes are accepted: the rowset opens without the file's content, or it is refused
    // with BadArgument. Another error number fails the check.
    try {
        rs->openXml(xml);
        EXPECT_EQ(text(rs->Fields("a").Value()).find("SECRET"), std::string::npos);
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), err::BadArgument);
    }
    fs::remove(secret);
}

}  // namespace
}  // namespace orv::ado::test
