// The XML manager, created by ProgID: the parser's events in order with
// AddError reaching the parse's error list, the operation type of a document,
// key values and row look-up over real recordsets on both engines, row
// writing (existing and new rows, each field type, all or nothing), and the
// writer's document read back by the parser and the utility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/xml_manager.h"
#include "suite/interfaces/xml_node.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

using namespace xmlmanager;

// Counts the entries of an error or warning list, whose first dimension is the attribute and
// second the entry. Anything but a two-dimensional array counts as 0, so a list variable that is
// still Empty can be checked like a filled one. The deref lets a ByRef variant be passed as well.
int32_t entries(const Variant& list) {
    const Variant& l = list.deref();
    return l.isArray() && l.asArray().dims() == 2 ? l.asArray().ubound(2) - l.asArray().lbound(2) + 1 : 0;
}
// Attributes 0, 1 and 2 hold an entry's number, description and source. Nothing is checked here,
// so tests assert the count of entries before they read one.
Variant entryAt(const Variant& list, int32_t attribute, int32_t i) { return list.deref().asArray().at(attribute, i); }

// A load that fails is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value; the document is returned in either case and the test goes on.
Variant loaded(const std::string& text) {
    auto doc = xml::DomDocument::create();
    EXPECT_TRUE(doc->loadXML(text)) << doc->parseError().reason;
    return Variant(doc);
}

// A sink with the parser's events in its member table, logging what it gets;
// on an element named "Bad" it reports an error through the parser.
class RecordingSink : public DispatchObject<RecordingSink, IDispatch> {
public:
    // One line per event handled to the point of logging, in order of arrival. An event that
    // raises leaves no line, because step runs first.
    std::vector<std::string> log;
    // Needed only for AddError. The parser holds the advised sink while the sink holds the parser,
    // so TearDown has to undo both sides.
    Ref<IXmlParser> parser;
    // Compared exactly with the names the handlers pass to step; while it is left unset, no
    // handler raises.
    std::string raiseOn;  // an event name whose handler raises

    // The member table through which the parser's events arrive. The id closing each entry ties
    // the handler to the event, so these must be the parser's own ids. The table is built once, on
    // first use.
    static const ClassInfo& classInfo() {
        using T = RecordingSink;
        static const ClassInfo info =
            Members<T>("RecordingSink", {}, Guid{}, guid("{1C9E4B27-60D3-4A85-9F12-B7E3A05D6C48}"))
                .method("BeginParse", {param("a_xmlDocument", VarType::Object)}, VarType::Empty,
                        [](T& o, CallArgs& a) {
                            // Must come before the log entry: the test of raising handlers tells
                            // by the missing line that the handler stopped here.
                            o.step("BeginParse");
                            o.log.push_back(std::string("BeginParse ") +
                                            xml::DomDocument::fromObject(a[0])->documentElement().nodeName());
                            return Variant();
                        },
                        kBeginParse)
                .method("ParseElement",
                        {param("a_strTagName", VarType::String), param("a_xmlDataRowElement", VarType::Object),
                         param("a_bolElementChanged", VarType::Boolean)},
                        VarType::Empty,
                        [](T& o, CallArgs& a) {
                            o.step("ParseElement");
                            xml::Node row = xml::nodeOf(a[1]);
                            // Logs both the tag name passed as text and the node's own name, so a
                            // name that does not belong to the element would show up.
                            o.log.push_back(a[0].asString() + (a[2].asBool() ? " values" : " empty") + " " +
                                            row.nodeName());
                            // AddError records the error without raising, so the handler returns
                            // normally and the parse goes on to the elements after "Bad".
                            if (a[0].asString() == "Bad") o.parser->AddError(-7, "bad element", "RecordingSink");
                            return Variant();
                        },
                        kParseElement)
                .method("EndParse", {}, VarType::Empty,
                        [](T& o, CallArgs&) {
                            o.step("EndParse");
                            o.log.push_back("EndParse");
                            return Variant();
                        },
                        kEndParse)
                .build();
        return info;
    }
    // Simulates a failing handler. The tests expect the same number, 1234, to come out of Parse.
    void step(const std::string& event) {
        if (event == raiseOn) throw ComError(1234, "handler failed", "RecordingSink");
    }
};

// Gives each test a fresh parser with one RecordingSink advised on it.
class XmlParserTest : public ::testing::Test {
protected:
    // The components have to be registered before SetUp can create the parser by its ProgID.
    static void SetUpTestSuite() { registerBuiltComponents(); }
    void SetUp() override {
        parser_ = CreateObjectAs<IXmlParser>(kParserProgId);
        sink_ = make<RecordingSink>();
        sink_->parser = parser_;
        // The cookie identifies this connection and is what TearDown needs to end it.
        cookie_ = parser_->Advise(query<IUnknown>(sink_));
    }
    void TearDown() override {
        // Ends the connection first, then drops the sink's reference to the parser, which breaks
        // the cycle between the two.
        parser_->Unadvise(cookie_);
        sink_->parser.reset();
    }
    Ref<IXmlParser> parser_;
    Ref<RecordingSink> sink_;
    int32_t cookie_ = 0;
};

// The comment and the bare text between the elements raise no event. An element counts as having
// values through a child (A) or an attribute (B); Bad and C have neither, and C's separate end tag
// makes no difference.
TEST_F(XmlParserTest, EventsComeInDocumentOrderAndAddErrorReachesTheParsesList) {
    Variant doc = loaded(
        "<Record operation=\"Insert\"><!-- a note --><A><x>1</x></A>text<Bad/><B k=\"v\"/><C></C></Record>");
    Variant errori, warning;
    // An entry already in the list stays before the parse's own.
    SafeArray first({{0, 6}, {0, 1}});
    // The bounds are pairs of lower bound and count: six attributes by one entry. That one entry
    // and the one added for Bad make the two expected below.
    first.set(0, 0, Variant(int32_t{1}));
    errori = Variant(std::move(first));

    Variant tx, info;
    parser_->Setup(tx, info, "ORVBGAnag.clsCrAnagrafiche");
    Variant parser(parser_);  // late bound, as a VB caller would
    // The lists go in ByRef because the parse changes them for the caller; the document is only
    // read and goes in by value.
    std::vector<Variant> args{doc, Variant::byRef(errori), Variant::byRef(warning)};
    call(parser, "Parse", args);

    // Five elements and texts of the root are reduced to four ParseElement events, framed by one
    // BeginParse and one EndParse.
    EXPECT_EQ(sink_->log, (std::vector<std::string>{"BeginParse Record", "A values A", "Bad empty Bad", "B values B",
                                                    "C empty C", "EndParse"}));
    ASSERT_EQ(entries(errori), 2);
    EXPECT_EQ(entryAt(errori, 0, 0).asLong(), 1);
    EXPECT_EQ(entryAt(errori, 0, 1).asLong(), -7);
    EXPECT_EQ(entryAt(errori, 1, 1).asString(), "bad element");
    EXPECT_EQ(entryAt(errori, 2, 1).asString(), "RecordingSink");
    // AddError was given a number, a description and a source only; the next attribute is an empty
    // text.
    EXPECT_EQ(entryAt(errori, 3, 1).asString(), "");
    EXPECT_EQ(entries(warning), 0);

    // Outside a parse there is no list to add to.
    EXPECT_EQ(errorOf([&] { parser_->AddError(1, "late", "test"); }), 5);
}

// Each event in turn is made to raise. All three runs share one parser, so a run that left state
// behind would disturb the next one.
TEST_F(XmlParserTest, AHandlerThatRaisesEndsTheParseAndReachesTheCaller) {
    for (const char* event : {"BeginParse", "ParseElement", "EndParse"}) {
        SCOPED_TRACE(event);
        sink_->log.clear();
        sink_->raiseOn = event;
        Variant errori, warning;
        // The handler's own number, 1234, must reach the caller unchanged, not a general failure
        // of the parser.
        EXPECT_EQ(errorOf([&] { parser_->Parse(loaded("<Record><A/><B/></Record>"), errori, warning); }), 1234);
        // A raised error travels as an error only; it is not entered in the list as well.
        EXPECT_EQ(entries(errori), 0);
        EXPECT_EQ(errorOf([&] { parser_->AddError(1, "late", "test"); }), 5) << "the parse's list is let go";
    }
    // The log is cleared at the start of each run, so it holds the third run only: both elements
    // were delivered, and EndParse is missing because its handler raised before logging.
    EXPECT_EQ(sink_->log, (std::vector<std::string>{"BeginParse Record", "A empty A", "B empty B"}))
        << "the last run raised in EndParse";
}

TEST_F(XmlParserTest, ADocumentWithoutRootRaisesNoEventAndAddsOneError) {
    auto empty = xml::DomDocument::create();
    // The end tag does not match the open A element, so the load fails and the document is left
    // without a root.
    EXPECT_FALSE(empty->loadXML("<Record><A></Record>"));
    Variant errori, warning;
    parser_->Parse(Variant(empty), errori, warning);
    EXPECT_TRUE(sink_->log.empty());
    ASSERT_EQ(entries(errori), 1);
    // The parser enters this error itself, under its own ProgID as the source, instead of raising
    // it to the caller.
    EXPECT_EQ(entryAt(errori, 0, 0).asLong(), kBadDocument);
    EXPECT_EQ(entryAt(errori, 2, 0).asString(), kParserProgId);
    // Something that is no document is refused.
    EXPECT_EQ(errorOf([&] { parser_->Parse(Variant::nothing(), errori, warning); }), 91);
}

// The utility returns the attribute's text without checking or normalising it: an unlisted
// "Delete" or a lower-case "insert" comes back as it stands, and a missing attribute gives an
// empty text.
TEST_F(XmlParserTest, OperationTypeIsTheRootsAttributeAsWritten) {
    auto util = CreateObjectAs<IclsXmlUtility>(kUtilityProgId);
    struct Case {
        const char* xml;
        const char* type;
    } cases[] = {
        {"<Record operation=\"Insert\"/>", "Insert"},
        {"<Record operation=\"Update\"><CA_ANAGRAFICHE/></Record>", "Update"},
        {"<Record operation=\"UpdateInsert\"/>", "UpdateInsert"},
        {"<Record operation=\"insert\"/>", "insert"},  // the caller compares exactly
        {"<Record operation=\"Delete\"/>", "Delete"},
        {"<Record/>", ""},
        {"<?xml version=\"1.0\"?><Record operation=\"Update\"/>", "Update"},
    };
    for (const Case& c : cases) EXPECT_EQ(util->GetOperationType(loaded(c.xml)), c.type) << c.xml;
    // A document without a root counts as one without the attribute, whereas Nothing in place of a
    // document raises 91, VB's error for an object variable that is not set.
    EXPECT_EQ(util->GetOperationType(Variant(xml::DomDocument::create())), "") << "a document that did not load";
    Variant u(util);
    // The same call late bound, by member name, as a VB caller would make it.
    std::vector<Variant> args{loaded("<Record operation=\"Update\"/>")};
    EXPECT_EQ(call(u, "GetOperationType", args).asString(), "Update");
    EXPECT_EQ(errorOf([&] { util->GetOperationType(Variant::nothing()); }), 91);
}

// The recordset is built in memory without a connection, so the element's name can come only from
// the list of tables passed along with it.
TEST_F(XmlParserTest, TheWriterNamesRowsAfterTheirTableInUpperCaseAndWritesCanonicalTexts) {
    auto rs = ado::Recordset::create();
    rs->Fields().Append("cod", ado::DataType::VarWChar, 10);
    rs->Fields().Append("n", ado::DataType::Integer);
    rs->Fields().Append("d", ado::DataType::DBTimeStamp);
    rs->Fields().Append("b", ado::DataType::Boolean);
    rs->Fields().Append("c", ado::DataType::Currency);
    rs->Fields().Append("x", ado::DataType::Double);
    // Fields can be appended only while the recordset is closed, so Open has to follow the last
    // Append.
    rs->Open();
    rs->AddNew();
    rs->Fields("cod").setValue(Variant("K"));
    rs->Fields("n").setValue(Variant(int32_t{7}));
    // A leap day with an afternoon time shows that the date is written year first and the hour in
    // 24-hour form.
    rs->Fields("d").setValue(Variant(vb::CDate(Variant("2024-02-29 13:05:00"))));
    rs->Fields("b").setValue(Variant(true));
    rs->Fields("c").setValue(Variant(Currency{15000}));  // 1.5
    // The sum is not the double nearest to 0.3. It takes 17 significant digits to tell them apart,
    // so a shorter text would read back as another number.
    rs->Fields("x").setValue(Variant(0.1 + 0.2));
    rs->Update();
    auto writer = CreateObjectAs<IXmlRecordsetWriter>(kWriterProgId);
    Variant tx, errori, warning;
    // Two tables, but the second recordset is Nothing: its place in the list must be kept, and it
    // adds no element to the document.
    Variant tables(SafeArray::ofStrings({"co_test", "co_other"}));
    Variant doc = writer->WriteDocument(tx, Variant(), tables, "Owner.cls",
                                        Variant(SafeArray::of({Variant(rs), Variant::nothing()})), errori, warning,
                                        Variant::nothing());
    // The whole text is compared, which also fixes the order of the columns, their names in their
    // own case and the absence of white space between elements.
    EXPECT_EQ(xml::DomDocument::fromObject(doc)->documentElement().xml(),
              "<Record operation=\"UpdateInsert\" owner=\"Owner.cls\"><CO_TEST><cod>K</cod><n>7</n>"
              "<d>2024-02-29 13:05:00</d><b>true</b><c>1.5</c><x>0.30000000000000004</x></CO_TEST></Record>");
    // The two lists go together; anything else is refused.
    EXPECT_EQ(errorOf([&] {
                  // Two table names against one recordset.
                  writer->WriteDocument(tx, Variant(), tables, "Owner.cls", Variant(SafeArray::of({Variant(rs)})),
                                        errori, warning, Variant::nothing());
              }),
              kBadDocument);
    EXPECT_EQ(errorOf([&] {
                  // A single name and a single recordset instead of arrays raise 13, VB's type
                  // mismatch.
                  writer->WriteDocument(tx, Variant(), Variant("co_test"), "Owner.cls", Variant(rs), errori, warning,
                                        Variant::nothing());
              }),
              13);
}

// ---- over real recordsets ----

class XmlRows : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would run on a database that is not ready.
        if (HasFatalFailure()) return;
        createTables({"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_SEDI", "CA_CONTATTI"});
        db_ = newService();
        tx_ = newTransaction();
        util_ = CreateObjectAs<IclsXmlUtility>(kUtilityProgId);
    }
    // Runs on the raw connection, not through the service in db_, with the parameters bound to the
    // question marks in order.
    void exec(const std::string& sql, std::vector<Variant> params) { raw().execute(sql, params); }
    // Reads through the service, late bound and within the test's transaction; the optional third
    // argument is passed as missing.
    Ref<ado::Recordset> read(const std::string& sql) {
        std::vector<Variant> args{Variant::byRef(tx_), Variant(sql), Variant::missing()};
        return call(db_, "ApriRecordset", args).asObject<ado::Recordset>();
    }
    // Sends the pending changes of a recordset to the database. Until then, rows written by
    // WriteRow exist in the recordset only.
    void write(const Ref<ado::Recordset>& rs) {
        Variant rsv(rs);
        std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(rsv), Variant(""), Variant(int16_t{0})};
        call(db_, "AggiornaBatch", args);
    }
    // The first element of a document, as a node object.
    static Variant element(const std::string& text) {
        // The document variable ends with this function, so the node object returned has to keep
        // its document alive by itself.
        Variant doc = loaded(text);
        return xml::nodeVariant(xml::DomDocument::fromObject(doc)->documentElement());
    }
    // Inserts a subject with values in columns the tests later overwrite or set to Null, so a
    // column that was not written can be told from one that was.
    void subject(const char* code, const char* name) {
        exec("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_inv_del_intra, val_campo_libero7, dat_nasc, "
             "des_note, prg_net) VALUES (?, ?, 3, 12.5, '1980-05-01 00:00:00', 'nota', 1)",
             {Variant(code), Variant(name)});
    }

    Variant db_, tx_;
    Ref<IclsXmlUtility> util_;
};

TEST_P(XmlRows, KeyValuesAreTheElementsTextsInTheColumnsOrder) {
    Variant row = element("<CA_SEDI ind_sede=\"S\"><cdn_sede> 2 </cdn_sede><cod_anagra_sede>A1</cod_anagra_sede>"
                          "<des_sede null=\"true\"/></CA_SEDI>");
    // The columns are asked for in another order than the element has them, and IND_SEDE in
    // another case than its attribute: the result follows the request, and names match without
    // regard to case.
    Variant keys = util_->GetKeyValues(Variant(SafeArray::ofStrings({"cod_anagra_sede", "IND_SEDE", "cdn_sede",
                                                                      "des_sede", "sig_tel"})),
                                       row);
    const SafeArray& k = keys.asArray();
    ASSERT_EQ(k.lbound(), 0);
    ASSERT_EQ(k.ubound(), 4);
    EXPECT_EQ(k.at(0), Variant("A1"));
    EXPECT_EQ(k.at(1), Variant("S")) << "an attribute of the row element is a column too";
    // The text comes back with its blanks; converting it is left to FindRow, which accepts this
    // very key for the number 2.
    EXPECT_EQ(k.at(2), Variant(" 2 "));
    // An element marked null="true" gives Null, which is kept apart from the Empty of a column
    // that is not there.
    EXPECT_TRUE(k.at(3).isNull());
    EXPECT_TRUE(k.at(4).isEmpty()) << "a column the element lacks";
    // No columns give an empty array, with an upper bound of -1, and no error.
    EXPECT_EQ(util_->GetKeyValues(Variant(SafeArray(VarType::String)), row).asArray().ubound(), -1);
    EXPECT_EQ(errorOf([&] { util_->GetKeyValues(Variant(SafeArray::ofStrings({"x"})), Variant::nothing()); }), 91);
}

TEST_P(XmlRows, FindRowComparesByValueTypeCode) {
    // Each table gets two rows that differ in one key column only, so a match has to compare the
    // whole key.
    for (int n : {1, 2}) {
        exec("INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede, prg_net) VALUES ('A1', 'S', ?, 1)",
             {Variant(int32_t{n})});
        exec("INSERT INTO CA_ANAGRAFICHE_STO (cod_anagra, dat_iniz_validita, prg_net) VALUES ('A1', ?, 1)",
             {Variant(n == 1 ? "2020-01-01 00:00:00" : "2021-06-30 00:00:00")});
        // With its leading 0 the first identifier sorts before the second, so the rows stand at
        // positions 1 and 2 in the reads below.
        exec("INSERT INTO CA_CONTATTI (guid_contatto, cod_anagra, prg_net) VALUES (?, 'A1', 1)",
             {Variant(n == 1 ? "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}" : "{11111111-2222-3333-4444-555555555555}")});
    }
    struct Case {
        const char* sql;
        // These two lists and the keys run in parallel: entry i of each describes the same key
        // column.
        std::vector<std::string> columns, codes;
        std::vector<Variant> keys;
        int row;  // 1-based position in the read; 0: no match (Null)
    } cases[] = {
        {"SELECT * FROM CA_SEDI ORDER BY cdn_sede", {"cod_anagra_sede", "ind_sede", "cdn_sede"}, {"V", "C", "I"},
         {Variant("A1"), Variant("S"), Variant(" 2 ")}, 2},
        {"SELECT * FROM CA_SEDI ORDER BY cdn_sede", {"cod_anagra_sede", "ind_sede", "cdn_sede"}, {"V", "C", "I"},
         {Variant("A1"), Variant("S"), Variant("3")}, 0},
        {"SELECT * FROM CA_SEDI ORDER BY cdn_sede", {"cod_anagra_sede", "ind_sede", "cdn_sede"}, {"V", "C", "I"},
         {Variant("a1"), Variant("S"), Variant("1")}, 0},  // text is compared exactly
        {"SELECT * FROM CA_ANAGRAFICHE_STO ORDER BY dat_iniz_validita", {"cod_anagra", "dat_iniz_validita"},
         {"V", "D"}, {Variant("A1"), Variant("2021-06-30")}, 2},
        {"SELECT * FROM CA_ANAGRAFICHE_STO ORDER BY dat_iniz_validita", {"cod_anagra", "dat_iniz_validita"},
         {"V", "D"}, {Variant("A1"), Variant("2020-01-01T00:00:00")}, 1},
        {"SELECT * FROM CA_ANAGRAFICHE_STO ORDER BY dat_iniz_validita", {"cod_anagra", "dat_iniz_validita"},
         {"V", "D"}, {Variant("A1"), Variant("2020-01-02")}, 0},
        {"SELECT * FROM CA_CONTATTI ORDER BY guid_contatto", {"cod_anagra", "guid_contatto"}, {"V", "G"},
         {Variant("A1"), Variant("11111111-2222-3333-4444-555555555555")}, 2},
        {"SELECT * FROM CA_CONTATTI ORDER BY guid_contatto", {"cod_anagra", "guid_contatto"}, {"V", "G"},
         {Variant("A1"), Variant("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}")}, 1},
        {"SELECT * FROM CA_CONTATTI ORDER BY guid_contatto", {"cod_anagra", "guid_contatto"}, {"V", "G"},
         {Variant("A1"), Variant()}, 0},  // a key the element lacks matches no stored key
        {"SELECT * FROM CA_SEDI ORDER BY cdn_sede", {}, {}, {}, 0},  // no key list: a new row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql + (c.keys.empty() ? std::string(" (no keys)") : " " + vb::CStr(c.keys.back())));
        auto rs = read(c.sql);
        rs->MoveLast();  // the caller's position is its own
        // Without keys the upper bound becomes -1, which makes an empty array and so covers the
        // case of a new row.
        SafeArray keys(0, static_cast<int32_t>(c.keys.size()) - 1);
        for (size_t i = 0; i < c.keys.size(); ++i) keys.set(static_cast<int32_t>(i), c.keys[i]);
        Variant found = util_->FindRow(Variant(SafeArray::ofStrings(c.columns)), Variant(std::move(keys)),
                                       Variant(SafeArray::ofStrings(c.codes)), rs);
        // MoveLast put the recordset on its last row, so the position equals the count only if
        // FindRow left it there or went back.
        EXPECT_EQ(rs->AbsolutePosition(), rs->RecordCount());
        if (c.row == 0) {
            // Null is also what WriteRow takes as the bookmark for a new row, so a result of
            // FindRow can be handed on to it as it is.
            EXPECT_TRUE(found.isNull()) << found.debugString();
            continue;
        }
        ASSERT_FALSE(found.isNull());
        // The bookmark has to be valid in the caller's own recordset; moving there shows which row
        // was found.
        rs->setBookmark(found);
        EXPECT_EQ(rs->AbsolutePosition(), c.row);
    }
}

TEST_P(XmlRows, FindRowRefusesKeysItCannotCompare) {
    exec("INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede, prg_net) VALUES ('A1', 'S', 1, 1)", {});
    auto rs = read("SELECT * FROM CA_SEDI");
    // Takes the codes before the keys, while FindRow itself expects columns, keys, codes; the call
    // inside swaps them.
    auto find = [&](std::vector<std::string> cols, std::vector<std::string> codes, std::vector<std::string> keys) {
        return errorOf([&] {
            util_->FindRow(Variant(SafeArray::ofStrings(cols)), Variant(SafeArray::ofStrings(keys)),
                           Variant(SafeArray::ofStrings(codes)), rs);
        });
    };
    EXPECT_EQ(find({"cdn_sede"}, {"I"}, {"uno"}), kBadValue);
    // A fraction is refused for an integer key; rounding it could find the wrong row.
    EXPECT_EQ(find({"cdn_sede"}, {"I"}, {"1.5"}), kBadValue);
    EXPECT_EQ(find({"cdn_sede"}, {"X"}, {"1"}), 5) << "an unknown value-type code";
    EXPECT_EQ(find({"cdn_sede", "ind_sede"}, {"I"}, {"1", "S"}), 5) << "lists of different lengths";
    // 3265 is ADO's error for an item not found in the collection, here a column the recordset
    // lacks.
    EXPECT_EQ(find({"nessuna"}, {"V"}, {"1"}), 3265);
    // The counterpart with a valid key raises nothing, so the errors above come from the arguments
    // and not from the recordset.
    EXPECT_EQ(find({"cdn_sede"}, {"I"}, {"1"}), 0);
}

TEST_P(XmlRows, WriteRowConvertsByFieldTypeIntoAnExistingOrANewRow) {
    subject("A1", "Rossi");
    auto rs = read("SELECT * FROM CA_ANAGRAFICHE");
    // Taken while the recordset stands on its only row; WriteRow gets its target row through this.
    Variant bookmark = rs->Bookmark();
    // Covers escaped characters, a number with blanks around it, a fraction, a date without and
    // with a time, an explicit null and an empty element.
    const std::string values =
        "<des_ragsoc>Bianchi &amp; C. 'srl' \"x\"</des_ragsoc><prg_inv_del_intra> -42 </prg_inv_del_intra>"
        "<val_campo_libero7>1234.5678</val_campo_libero7><dat_nasc>1975-12-31</dat_nasc>"
        "<dat_obsoleto>2030-01-02 10:20:30</dat_obsoleto><des_note null=\"true\"/><des_email1></des_email1>";
    util_->WriteRow(rs, bookmark, element("<CA_ANAGRAFICHE>" + values + "</CA_ANAGRAFICHE>"), "CA_ANAGRAFICHE");
    EXPECT_EQ(rs->RecordCount(), 1);
    // The change is pending in the recordset and has not been sent to the database.
    EXPECT_EQ(rs->Status(), ado::adRecModified);
    // Used for the changed row, the new row and the row read back, so all three have to hold the
    // same values.
    auto check = [&](const Ref<ado::Recordset>& r) {
        EXPECT_EQ(r->Fields("des_ragsoc").Value(), Variant("Bianchi & C. 'srl' \"x\""));
        // Converted before comparing, because the engines need not return the same numeric type.
        EXPECT_EQ(vb::CLng(r->Fields("prg_inv_del_intra").Value()), -42);
        EXPECT_DOUBLE_EQ(vb::CDbl(r->Fields("val_campo_libero7").Value()), 1234.5678);
        EXPECT_EQ(vb::Format(r->Fields("dat_nasc").Value(), "yyyy-mm-dd hh:nn:ss"), "1975-12-31 00:00:00");
        EXPECT_EQ(vb::Format(r->Fields("dat_obsoleto").Value(), "yyyy-mm-dd hh:nn:ss"), "2030-01-02 10:20:30");
        EXPECT_TRUE(r->Fields("des_note").Value().isNull());
        // Concatenating with an empty text turns Null into "", so the test accepts either as the
        // stored form of an empty element.
        EXPECT_EQ(vb::CStr(vb::Concat(r->Fields("des_email1").Value(), Variant(""))), "");
    };
    check(rs);
    EXPECT_EQ(rs->Fields("cod_anagra").Value(), Variant("A1")) << "a column the element lacks stays";

    // Null bookmark: a new row with those values, on which the recordset ends.
    util_->WriteRow(rs, Variant(Null{}),
                    element("<CA_ANAGRAFICHE><cod_anagra>A2</cod_anagra>" + values + "</CA_ANAGRAFICHE>"),
                    "CA_ANAGRAFICHE");
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Status(), ado::adRecNew);
    EXPECT_EQ(rs->Fields("cod_anagra").Value(), Variant("A2"));
    check(rs);

    // The written values are what the database stores and reads back.
    write(rs);
    auto again = read("SELECT * FROM CA_ANAGRAFICHE WHERE cod_anagra = 'A2'");
    ASSERT_EQ(again->RecordCount(), 1);
    check(again);
}

TEST_P(XmlRows, AValueThatCannotBeWrittenLeavesTheRowAsItWas) {
    subject("A1", "Rossi");
    // CA_SEDI has no rows here, so the left join still gives the subject's row, with des_sede as a
    // Null column that belongs to another table.
    auto rs = read("SELECT a.*, s.des_sede FROM CA_ANAGRAFICHE a LEFT JOIN CA_SEDI s ON s.cod_anagra_sede = "
                   "a.cod_anagra");
    Variant bookmark = rs->Bookmark();
    struct Case {
        // An XML fragment, which may hold more than one element: the last case names one column
        // twice, in different case.
        const char* column;
        int32_t error;
    } cases[] = {
        {"<prg_inv_del_intra>tre</prg_inv_del_intra>", kBadValue},
        {"<prg_inv_del_intra>3.5</prg_inv_del_intra>", kBadValue},
        {"<prg_inv_del_intra>99999999999</prg_inv_del_intra>", kBadValue},
        {"<val_campo_libero7>12,5</val_campo_libero7>", kBadValue},
        {"<dat_nasc>31/12/1975</dat_nasc>", kBadValue},
        {"<dat_nasc>2023-02-29</dat_nasc>", kBadValue},
        {"<ind_sesso>MF</ind_sesso>", kBadValue},  // longer than its one character
        {"<colonna_ignota>x</colonna_ignota>", 3265},
        {"<des_note><b>x</b></des_note>", kBadDocument},  // an element where a value belongs
        {"<des_note>x</des_note><DES_NOTE>y</DES_NOTE>", kBadDocument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The bad column stands between two good ones. A writer that stored values as it went
        // would already have changed des_ragsoc when it met the error.
        std::string text = std::string("<CA_ANAGRAFICHE><des_ragsoc>Changed</des_ragsoc>") + c.column +
                           "<des_email1>changed</des_email1></CA_ANAGRAFICHE>";
        EXPECT_EQ(errorOf([&] { util_->WriteRow(rs, bookmark, element(text), "CA_ANAGRAFICHE"); }), c.error);
        // The same element as a new row: the error must come before a row is added, or the count
        // below would be 2.
        EXPECT_EQ(errorOf([&] { util_->WriteRow(rs, Variant(Null{}), element(text), "CA_ANAGRAFICHE"); }), c.error);
        // Goes back to the original row, so the checks do not depend on where the failed calls
        // left the recordset.
        rs->setBookmark(bookmark);
        EXPECT_EQ(rs->RecordCount(), 1) << "no row was added";
        EXPECT_EQ(rs->Status(), ado::adRecUnmodified);
        EXPECT_EQ(rs->Fields("des_ragsoc").Value(), Variant("Rossi"));
    }
    // An entity the loader did not expand is no value either.
    Variant hostile = loaded("<!DOCTYPE CA_ANAGRAFICHE [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>"
                             "<CA_ANAGRAFICHE><des_ragsoc>&ext;</des_ragsoc></CA_ANAGRAFICHE>");
    Variant node = xml::nodeVariant(xml::DomDocument::fromObject(hostile)->documentElement());
    EXPECT_EQ(errorOf([&] { util_->WriteRow(rs, bookmark, node, "CA_ANAGRAFICHE"); }), kBadDocument);
    EXPECT_EQ(rs->Fields("des_ragsoc").Value(), Variant("Rossi"));

    // A looked-up column of another table is left alone; the element is written.
    util_->WriteRow(rs, bookmark,
                    element("<CA_ANAGRAFICHE xml:space=\"preserve\"><des_ragsoc>Verdi</des_ragsoc><des_sede>x</des_sede>"
                            "</CA_ANAGRAFICHE>"),
                    "CA_ANAGRAFICHE");
    EXPECT_EQ(rs->Fields("des_ragsoc").Value(), Variant("Verdi"));
    // des_sede is skipped because the recordset has it from another table, whereas a column the
    // recordset lacks altogether raised 3265 above. The xml:space attribute is not taken for a
    // column either.
    EXPECT_TRUE(rs->Fields("des_sede").Value().isNull());
}

TEST_P(XmlRows, TheWritersDocumentReadsBackThroughParserAndUtility) {
    // The name holds characters that must be escaped in the document and restored on reading.
    subject("A1", "Rossi & <figli>");
    // Three blanks beside a Null: the round trip has to keep both as they are.
    exec("UPDATE CA_ANAGRAFICHE SET des_note = '   ', dat_obsoleto = NULL WHERE cod_anagra = 'A1'", {});
    for (const char* from : {"2020-01-01 00:00:00", "2021-06-30 00:00:00"})
        exec("INSERT INTO CA_ANAGRAFICHE_STO (cod_anagra, dat_iniz_validita, dat_fine_validita, des_ragsoc, "
             "val_campo_libero7, prg_net) VALUES ('A1', ?, '3000-12-31 00:00:00', 'Rossi', 0.0001, 1)",
             {Variant(from)});
    // The order matters: the recordsets in source and target and the choice made in the sink all
    // go by these positions.
    const std::vector<std::string> tables{"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO"};
    std::vector<Ref<ado::Recordset>> source{read("SELECT * FROM CA_ANAGRAFICHE"),
                                            read("SELECT * FROM CA_ANAGRAFICHE_STO ORDER BY dat_iniz_validita")};
    Variant array(SafeArray::of({Variant(source[0]), Variant(source[1])}));
    auto writer = Variant(CreateObject(kWriterProgId));
    Variant errori, warning;
    // Late bound, so the arguments must stand in the exact order of WriteDocument; both lists go
    // in ByRef to be checked afterwards.
    std::vector<Variant> args{Variant::byRef(tx_),      Variant(),
                              Variant(SafeArray::ofStrings(tables)), Variant("ORVBGAnag.clsCrAnagrafiche"),
                              array,                    Variant::byRef(errori),
                              Variant::byRef(warning),  Variant::nothing()};
    Variant written = call(writer, "WriteDocument", args);
    EXPECT_EQ(entries(errori) + entries(warning), 0);

    // Through its text, as an export and a later import would pass it.
    const std::string text = xml::DomDocument::fromObject(written)->xml();
    Variant doc = loaded(text);
    auto d = xml::DomDocument::fromObject(doc);
    // Takes the first child instead of documentElement, so that anything written ahead of the root
    // makes the next check fail.
    xml::Node root = d->firstChild();
    ASSERT_EQ(root.nodeType(), xml::NodeType::Element) << "the root comes first";
    EXPECT_EQ(util_->GetOperationType(doc), kUpdateInsert);
    EXPECT_EQ(root.getAttribute(kOwnerAttribute), Variant("ORVBGAnag.clsCrAnagrafiche"));
    // The master key where the save (first row element) and the delete (root) read it.
    Variant cols(SafeArray::ofStrings({"cod_anagra"}));
    // The root must give the key by itself, since its children are row elements and not columns.
    EXPECT_EQ(util_->GetKeyValues(cols, xml::nodeVariant(root)).asArray().at(0), Variant("A1"));
    EXPECT_EQ(util_->GetKeyValues(cols, xml::nodeVariant(root.firstChild())).asArray().at(0), Variant("A1"));

    // The parser delivers one element per row; each writes into a new row
    // of an empty read of its table with the values of the source row.
    auto parser = CreateObjectAs<IXmlParser>(kParserProgId);
    std::vector<Ref<ado::Recordset>> target{read("SELECT * FROM CA_ANAGRAFICHE WHERE 1 = 0"),
                                            read("SELECT * FROM CA_ANAGRAFICHE_STO WHERE 1 = 0")};
    std::vector<std::string> seen;
    auto sink = make<HandlerSink>();
    sink->on(kParseElement, "ParseElement", [&](std::span<Variant> a) {
        seen.push_back(a[0].asString());
        // Every name but the first goes to the second target; the check of seen below would reveal
        // a name that belongs to neither.
        size_t t = a[0].asString() == tables[0] ? 0 : 1;
        util_->WriteRow(target[t], Variant(Null{}), a[1], a[0].asString());
    });
    int32_t cookie = parser->Advise(query<IUnknown>(sink));
    parser->Parse(doc, errori, warning);
    // The handler refers to local variables of this test, so the connection is ended as soon as
    // the parse is over.
    parser->Unadvise(cookie);
    // One subject and its two history rows, in the order of the tables.
    EXPECT_EQ(seen, (std::vector<std::string>{"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_ANAGRAFICHE_STO"}));
    EXPECT_EQ(entries(errori), 0);

    for (size_t t = 0; t < tables.size(); ++t) {
        // Fatal, because the loop below moves both recordsets together but watches only the source
        // for the end.
        ASSERT_EQ(target[t]->RecordCount(), source[t]->RecordCount()) << tables[t];
        source[t]->MoveFirst();
        // Each WriteRow left the target on the row it had just added, so it has to go back to the
        // start.
        target[t]->MoveFirst();
        for (; !source[t]->Eof(); source[t]->MoveNext(), target[t]->MoveNext())
            for (const auto& f : source[t]->fieldInfos()) {
                // The source rows hold 1 here, yet the value must not arrive in the new row.
                if (f.name == "prg_net") {
                    EXPECT_TRUE(target[t]->Fields(f.name).Value().isNull()) << "the row version is not record data";
                    continue;
                }
                Variant a = source[t]->Fields(f.name).Value(), b = target[t]->Fields(f.name).Value();
                // Null matches only Null. Other values are compared by value, so 0.0001 has to
                // survive the way through text.
                EXPECT_TRUE(a.isNull() ? b.isNull() : !b.isNull() && vb::compare(a, b) == 0)
                    << tables[t] << "." << f.name << ": " << a.debugString() << " vs " << b.debugString();
            }
    }
    target[0]->MoveFirst();
    EXPECT_EQ(target[0]->Fields("des_note").Value(), Variant("   ")) << "blanks are a value";
}

// Runs each XmlRows test once per engine; parameterised tests do not run without an instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, XmlRows, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
