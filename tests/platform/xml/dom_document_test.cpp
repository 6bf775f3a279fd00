// DOM documents: safe loading (no external entities, bounded size), parse
// errors, navigation, XPath, editing, serialisation and handle lifetime.
#include "platform/xml/dom_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/error_of.h"
#include "tests/support/expect_error.h"

namespace orv::xml {
namespace {

namespace fs = std::filesystem;

// Loads, queries, edits and saves DOM documents and checks them through Node and NodeList handles,
// the serialised text and parseError. A load that fails returns false, fills parseError and
// empties the document, while a bad operation or XPath raises an error whose number errorOf or
// expectError picks up. Handles refer to nodes of a shared tree, so tests change a node through
// one handle and look at it through another, even after the document is gone. Tests that need
// files make a TempDir, which must live as long as the paths it gave are in use.
class TempDir {
public:
    // The process id keeps test processes apart and the counter keeps folders of one process
    // apart. The counter is a plain int, so make these objects on one thread at a time.
    TempDir() : path_(fs::temp_directory_path() / ("orv-xml-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path file(const std::string& name, const std::string& content) const {
        fs::path p = path_ / name;
        // Binary mode keeps the bytes as given, which the encoding tests rely on. The temporary
        // stream closes at the end of the statement, so the file is complete when the path is
        // returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const fs::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Gives the bytes unchanged, line ends included. A file that cannot be opened reads as empty, so
// compare the result with a text that is not.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using test::errorOf;

// ---- loading never reads outside resources -------------------------------

TEST(DomLoad, ExternalEntitiesAndDtdsAreNeverRead) {
    TempDir dir;
    // Stands in each of the three files written below and not in the XML texts, so finding it
    // anywhere in a result means that a file was read.
    const std::string marker = "ORV-MARKER-4471";
    fs::path ent = dir.file("entity.txt", marker);
    fs::path dtd = dir.file("ext.dtd", "<!ENTITY m \"" + marker + "\"><!ENTITY % q \"" + marker + "\">");
    fs::path pe = dir.file("pe.ent", "<!ENTITY leak \"" + marker + "\">");
    // The loads column is the expected answer: the parameter entity case must be refused, the
    // other four accepted without the content of the outside file.
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"general entity, local file",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + ent.string() + "\">]><r>&e;</r>", true},
        {"general entity, system file",
         "<!DOCTYPE r [<!ENTITY pw SYSTEM \"file:///etc/passwd\">]><r a=\"x\">&pw;</r>", true},
        {"plain path entity",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + ent.string() + "\">]><r><c>&e;</c></r>", true},
        {"external DTD subset", "<!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\"><r>&m;</r>", true},
        {"external parameter entity",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + pe.string() + "\"> %p;]><r>&leak;</r>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = DomDocument::create();
        EXPECT_EQ(doc->loadXML(c.text), c.loads) << doc->parseError().reason;
        // Checked for refused texts as well, since an error message or quoted source line could
        // also carry what was read.
        EXPECT_EQ(doc->parseError().reason.find(marker), std::string::npos);
        EXPECT_EQ(doc->parseError().srcText.find(marker), std::string::npos);
        if (!c.loads) continue;
        // Joins three ways of getting at the content: the serialised text, the root's text and the
        // document's text.
        std::string all = doc->xml() + doc->documentElement().text() + doc->node().text();
        EXPECT_EQ(all.find(marker), std::string::npos);
        EXPECT_EQ(doc->documentElement().text().find(marker), std::string::npos);
        // The case naming /etc/passwd cannot show the marker; an entry for root would give that
        // file away instead.
        EXPECT_EQ(all.find("root:"), std::string::npos);
        // node() matches nodes of every kind below the root, so entity references are looked at
        // too, not just elements.
        for (auto n : doc->selectNodes("//node()")) EXPECT_EQ(n.text().find(marker), std::string::npos);
    }
}

TEST(DomLoad, UnexpandedEntityStaysAReferenceNode) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML("<!DOCTYPE r [<!ENTITY pw SYSTEM \"file:///etc/passwd\">]><r>a&pw;b</r>"));
    auto kids = doc->documentElement().childNodes();
    // The text a, the reference pw and the text b.
    ASSERT_EQ(kids.length(), 3);
    EXPECT_EQ(kids.item(1).nodeType(), NodeType::EntityReference);
    EXPECT_EQ(kids.item(1).nodeName(), "pw");
    EXPECT_TRUE(kids.item(1).firstChild().isNothing());  // the declaration is not a child
    // The reference adds nothing to the text, yet the serialised form below still writes it as
    // &pw;, so a save does not drop it.
    EXPECT_EQ(doc->documentElement().text(), "ab");
    EXPECT_NE(doc->xml().find("<r>a&pw;b</r>"), std::string::npos);
}

// ---- size bound ------------------------------------------------------------

TEST(DomLoad, TwoMegabyteDocumentLoads) {
    std::string text = "<rows>";
    int n = 0;
    // Checked before each row is added, so the text ends past 2097152 + 1000 bytes. The rows have
    // no blanks between them, which is why the root later counts exactly n children.
    while (text.size() < (size_t{2} << 20) + 1000) {
        text += "<row id=\"" + std::to_string(n++) + "\" des=\"" + std::string(60, 'x') + "\">testo</row>";
    }
    text += "</rows>";
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML(text)) << doc->parseError().reason;
    EXPECT_EQ(doc->parseError().errorCode, 0);
    auto rows = doc->selectNodes("/rows/row");
    ASSERT_EQ(rows.length(), n);
    // The last row proves that the end of the text was reached; ids count from 0, so it carries n
    // - 1.
    EXPECT_EQ(rows.item(n - 1).getAttribute("id"), Variant(std::to_string(n - 1)));

    TempDir dir;
    fs::path p = dir.file("big.xml", text);
    auto fromFile = DomDocument::create();
    ASSERT_TRUE(fromFile->load(p.string()));
    EXPECT_EQ(fromFile->documentElement().childNodes().length(), n);
}

TEST(DomLoad, OversizeInputIsRefusedWithTheLimitInTheReason) {
    // The two tags add 7 bytes to a filling that is already as long as the limit, so the text is 7
    // bytes too long.
    std::string text = "<a>" + std::string(kMaxDocumentBytes, ' ') + "</a>";
    auto doc = DomDocument::create();
    // Loads something first, so that the check for an empty document after the refusal means
    // something.
    ASSERT_TRUE(doc->loadXML("<old/>"));
    EXPECT_FALSE(doc->loadXML(text));
    EXPECT_EQ(doc->parseError().errorCode, kParseTooLarge);
    // The message gives the limit in bytes: 64 * 1024 * 1024 = 67108864.
    EXPECT_NE(doc->parseError().reason.find("oltre il limite di 67108864 byte"), std::string::npos)
        << doc->parseError().reason;
    EXPECT_TRUE(doc->documentElement().isNothing());  // a failed load empties the document

    TempDir dir;
    fs::path p = dir.path() / "huge.xml";
    { std::ofstream(p) << "<a>"; }
    fs::resize_file(p, kMaxDocumentBytes + 1);  // sparse: cheap to make
    // One byte over the limit is enough to refuse a file, and parseError then names its path in
    // url.
    EXPECT_FALSE(doc->load(p.string()));
    EXPECT_EQ(doc->parseError().errorCode, kParseTooLarge);
    EXPECT_EQ(doc->parseError().url, p.string());
    // The file's size, not the bytes a read would stop at.
    fs::resize_file(p, kMaxDocumentBytes + 4096);
    // The reason must give 67108864 + 4096 = 67112960 bytes. A reader that stopped just past the
    // limit and reported what it had read would give a smaller number.
    EXPECT_FALSE(doc->load(p.string()));
    EXPECT_NE(doc->parseError().reason.find("il documento ha " + std::to_string(kMaxDocumentBytes + 4096) + " byte"),
              std::string::npos)
        << doc->parseError().reason;
}

// ---- parse errors ------------------------------------------------------------

TEST(DomLoad, MalformedInputLoadsFalseWithLineAndReason) {
    struct Case {
        std::string text;
        int line;
        const char* reason;  // part of the reason
        const char* src;     // the line quoted
    } cases[] = {
        {"<a>\n  <b>\n</a>", 3, "il tag di chiusura </a> non chiude l'elemento <b> aperto alla riga 2", "</a>"},
        {"<a>\n<b x='1' x='2'/></a>", 2, "l'attributo x è ripetuto", "<b x='1' x='2'/></a>"},
        {"<a>&nessuna;</a>", 1, "l'entità 'nessuna' non è dichiarata", "<a>&nessuna;</a>"},
        {"<a/>\n<b/>", 2, "dopo la fine dell'elemento radice", "<b/>"},
        {"<a>\xff\xfe</a>", 1, "il testo non è in UTF-8 valido", nullptr},
        {"", 0, "il documento è vuoto", ""},
        {"   ", 1, "", nullptr},
        {"<a b=\"1></a>", 1, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = DomDocument::create();
        // Gives the document a root that the failed load has to take away; the last two checks of
        // the loop look for that.
        ASSERT_TRUE(doc->loadXML("<previous/>"));
        EXPECT_FALSE(doc->loadXML(c.text));
        const ParseError& e = doc->parseError();
        EXPECT_NE(e.errorCode, 0);
        // The mask clears the low 12 bits, so any code from kParseErrorBase up to 4095 above it
        // passes; the exact code is left open here.
        EXPECT_EQ(e.errorCode & static_cast<int32_t>(0xFFFFF000), kParseErrorBase);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
        if (c.line > 0) {
            EXPECT_EQ(e.line, c.line);
        }
        if (c.src) {
            EXPECT_EQ(e.srcText, c.src);
        }
        EXPECT_TRUE(doc->documentElement().isNothing());
        EXPECT_EQ(doc->xml(), "");
    }
}

TEST(DomLoad, MissingFileLoadsFalse) {
    auto doc = DomDocument::create();
    // A file that is not there is reported like a parse error, by false and parseError, and does
    // not raise.
    EXPECT_FALSE(doc->load("/nonexistent/dir/file.xml"));
    EXPECT_EQ(doc->parseError().errorCode, kParseNoFile);
    EXPECT_EQ(doc->parseError().reason, "il file /nonexistent/dir/file.xml non si può leggere (non esiste)");
}

TEST(DomLoad, LongLineQuotesAWindowAroundTheError) {
    // The error lies behind more than 5000 characters on a single line. The quote is held to 400
    // bytes and must still show the place, so cutting from the start of the line would not do.
    std::string text = "<a x=\"" + std::string(5000, 'y') + "\"><b></c></a>";
    auto doc = DomDocument::create();
    EXPECT_FALSE(doc->loadXML(text));
    EXPECT_LE(doc->parseError().srcText.size(), 400u);
    EXPECT_NE(doc->parseError().srcText.find("<b></c>"), std::string::npos);
}

// ---- declaration, whitespace, encodings --------------------------------------

TEST(DomLoad, DeclarationIsTheFirstNodeAndBlankTextIsDropped) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n  <a> x </a>\n  <b/>\n"
                             "  <p xml:space=\"preserve\"> <q/> </p>\n</r>\n"));
    Node first = doc->firstChild();
    // The XML declaration counts as a child of the document, so code that wants the root must ask
    // for documentElement, not firstChild.
    EXPECT_EQ(first.nodeType(), NodeType::ProcessingInstruction);
    EXPECT_EQ(first.nodeName(), "xml");
    EXPECT_TRUE(first.firstChild().isNothing());  // what a save from XML would trip on
    Node root = doc->documentElement();
    // The elements a, b and p; the line breaks and indents between them made no nodes.
    EXPECT_EQ(root.childNodes().length(), 3);
    EXPECT_EQ(root.firstChild().nodeName(), "a");
    // Text that is not all blank keeps its outer spaces.
    EXPECT_EQ(root.firstChild().text(), " x ");
    // Under xml:space="preserve" the blanks on both sides of q stay as text nodes, which makes
    // three children.
    EXPECT_EQ(root.lastChild().childNodes().length(), 3);
    // The text comes out as UTF-8, so the declaration names that instead of ISO-8859-1. A CRLF
    // follows the declaration and the root, and none is put between elements.
    EXPECT_EQ(doc->xml(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<r><a> x </a><b/><p xml:space=\"preserve\"> <q/> </p></r>\r\n");

    auto plain = DomDocument::create();
    // Without a declaration none is made up, so the root itself is the first child.
    ASSERT_TRUE(plain->loadXML("<r/>"));
    EXPECT_EQ(plain->firstChild().nodeName(), "r");
}

TEST(DomLoad, FileEncodingIsHonouredAndTextIsUtf8) {
    TempDir dir;
    // In ISO-8859-1 the bytes e8 and e9 are è and é; read as UTF-8 they become c3 a8 and c3 a9, in
    // attributes as in text.
    fs::path p = dir.file("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe8\">perch\xe9</r>");
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->load(p.string())) << doc->parseError().reason;
    EXPECT_EQ(doc->documentElement().text(), "perch\xc3\xa9");
    EXPECT_EQ(doc->documentElement().getAttribute("a"), Variant("\xc3\xa8"));

    // A text handed over as a string is UTF-8 whatever its declaration says.
    ASSERT_TRUE(doc->loadXML("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe2\x82\xac</r>"));
    // The three bytes are one euro sign. Had the declaration been followed, they would have come
    // back as three separate characters.
    EXPECT_EQ(doc->documentElement().text(), "\xe2\x82\xac");
}

// ---- attributes and XPath ------------------------------------------------------

constexpr const char* kSettings =
    "<IMPOSTAZIONI xmlns:rs=\"urn:rowset\">"
    "<CLASSI_VISUALI>"
    "<txtcod_anagra Tipo=\"clsEdit\" Valore=\"000123\"/>"
    "<cmbtipo Tipo=\"clsCombo\" Valore=\"\"/>"
    "<chkattivo Tipo=\"clsCheck\" Valore=\"1\" rs:name=\"attivo\"/>"
    "</CLASSI_VISUALI>"
    "<CONTROLLI><grdPar Tipo=\"usrGrigliaParametri\"><p Formula=\"A\" Valore=\"1\"/><p Formula=\"B\" Valore=\"2\"/></grdPar></CONTROLLI>"
    "</IMPOSTAZIONI>";

TEST(DomAttributes, GetAttributeGivesNullWhenMissing) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML(kSettings));
    Node chk = doc->selectSingleNode("//chkattivo");
    ASSERT_FALSE(chk.isNothing());
    // A missing attribute gives Null, which differs from the empty string of one that is present
    // but empty. A prefixed name must be asked for with its prefix: rs:name is found, name is not.
    struct Case {
        const char* name;
        Variant expected;
    } cases[] = {
        {"Tipo", Variant("clsCheck")},
        {"Valore", Variant("1")},
        {"valore", Variant(Null{})},  // names are case-sensitive
        {"Assente", Variant(Null{})},
        {"rs:name", Variant("attivo")},
        {"name", Variant(Null{})},
    };
    for (const auto& c : cases) EXPECT_EQ(chk.getAttribute(c.name), c.expected) << c.name;
    EXPECT_EQ(doc->selectSingleNode("//cmbtipo").getAttribute("Valore"), Variant(""));
    // A namespace declaration can be read like an attribute, although libxml2 keeps it apart from
    // the element's attributes.
    EXPECT_EQ(doc->documentElement().getAttribute("xmlns:rs"), Variant("urn:rowset"));
    // The document node has no attributes and answers Null instead of raising.
    EXPECT_EQ(doc->node().getAttribute("Tipo"), Variant(Null{}));

    auto attrs = chk.attributes();
    ASSERT_EQ(attrs.length(), 3);
    EXPECT_EQ(attrs.item(2).nodeName(), "rs:name");
    EXPECT_EQ(attrs.item(2).nodeValue(), Variant("attivo"));
    EXPECT_EQ(attrs.item(0).nodeType(), NodeType::Attribute);
    // Indexes run from 0 to 2 here; one past the end gives Nothing, not an error.
    EXPECT_TRUE(attrs.item(3).isNothing());

    // Changing a present attribute keeps its place and a new one goes to the end, as the
    // serialised element shows below.
    chk.setAttribute("Valore", "0");
    chk.setAttribute("Nuovo", "a<b&\"c\"");
    chk.removeAttribute("Tipo");
    // Removing an attribute that is not there does nothing and does not raise.
    chk.removeAttribute("Assente");
    EXPECT_EQ(chk.getAttribute("Tipo"), Variant(Null{}));
    EXPECT_EQ(chk.getAttribute("Nuovo"), Variant("a<b&\"c\""));
    EXPECT_EQ(chk.xml(), "<chkattivo Valore=\"0\" rs:name=\"attivo\" Nuovo=\"a&lt;b&amp;&quot;c&quot;\"/>");
    // The list was taken before the edits and still holds Tipo at index 0, although the element no
    // longer has it.
    EXPECT_EQ(attrs.item(0).nodeValue(), Variant("clsCheck"));  // a removed attribute stays readable
    // An XML name may not begin with a digit.
    EXPECT_EQ(errorOf([&] { chk.setAttribute("1bad", "x"); }), kDomFail);
}

TEST(DomXPath, SelectsNodesInDocumentOrder) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML(kSettings));
    Node classi = doc->selectSingleNode("//CLASSI_VISUALI");
    ASSERT_FALSE(classi.isNothing());
    std::vector<std::string> names;
    for (auto n : classi.childNodes()) names.push_back(n.nodeName());
    EXPECT_EQ(names, (std::vector<std::string>{"txtcod_anagra", "cmbtipo", "chkattivo"}));

    // A relative path starts from the node in from, an absolute one from the top of the document.
    // //@Valore gives 5: one on each of the three controls under CLASSI_VISUALI and one on each of
    // the two p elements.
    struct Case {
        Node from;
        const char* xpath;
        int count;
        const char* firstName;
    } cases[] = {
        {doc->node(), "//CONTROLLI/*/p", 2, "p"},
        {doc->node(), "/IMPOSTAZIONI/CLASSI_VISUALI/*[@Tipo='clsCombo']", 1, "cmbtipo"},
        {classi, "*", 3, "txtcod_anagra"},
        {classi, "../CONTROLLI", 1, "CONTROLLI"},
        {doc->node(), "//@Valore", 5, "Valore"},
        {doc->node(), "//@rs:name", 1, "rs:name"},
        {doc->node(), "//NESSUNO", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xpath);
        auto list = c.from.selectNodes(c.xpath);
        EXPECT_EQ(list.length(), c.count);
        // selectSingleNode must give the same node as the first of the list, or Nothing where the
        // list is empty.
        Node single = c.from.selectSingleNode(c.xpath);
        if (c.firstName) {
            EXPECT_EQ(list.item(0).nodeName(), c.firstName);
            EXPECT_TRUE(single == list.item(0));
        } else {
            EXPECT_TRUE(single.isNothing());
        }
    }
    auto formulas = doc->selectNodes("//p/@Formula");
    EXPECT_EQ(formulas.item(1).text(), "B");
    // An attribute belongs to its element but has no parent node in the DOM.
    EXPECT_TRUE(formulas.item(1).parentNode().isNothing());
}

TEST(DomXPath, BadExpressionsRaiseWithTheReason) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML(kSettings));
    // A syntax error, a result that is a number and not a set of nodes, an undeclared prefix, an
    // unknown function and an empty text.
    for (const char* bad : {"//[", "count(//p)", "//zz:x", "nofunc()", ""}) {
        SCOPED_TRACE(bad);
        ComError e = test::expectError([&] { doc->selectNodes(bad); }, kDomFail, ::testing::HasSubstr(bad));
        // The message must hold the expression and more than two further characters, so quoting
        // the expression alone would not pass.
        EXPECT_GT(e.description().size(), std::string(bad).size() + 2);
    }
    // Finding nothing is no error; using the handle that comes back is.
    Node nothing = doc->selectSingleNode("//NESSUNO");
    EXPECT_EQ(errorOf([&] { nothing.getAttribute("x"); }), vberr::ObjectVariableNotSet);
    EXPECT_EQ(errorOf([&] { nothing.selectNodes("*"); }), vberr::ObjectVariableNotSet);
}

TEST(DomXPath, NodesInsideEntityDeclarationsAreNotHandedOut) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML("<!DOCTYPE r [<!ENTITY e \"<x>in</x>\">]><r><y/>&e;</r>"));
    // The element x is written just in the entity's declaration, so neither a wildcard nor its own
    // name may reach it.
    for (auto n : doc->selectNodes("//*")) EXPECT_NE(n.nodeName(), "x");
    EXPECT_EQ(doc->selectNodes("//x").length(), 0);
    EXPECT_EQ(doc->documentElement().text(), "in");  // an internal entity still gives its text
}

// ---- building and editing ------------------------------------------------------

TEST(DomEdit, BuildSerialiseAndRoundTripThroughTextAndFile) {
    auto doc = DomDocument::create();
    EXPECT_TRUE(doc->documentElement().isNothing());
    // A new document has no root until one is appended. appendChild returns the node as it now
    // stands in the tree, which lets the calls below build on each other.
    Node root = doc->appendChild(doc->createElement("IMPOSTAZIONI"));
    Node classi = root.appendChild(doc->createElement("CLASSI_VISUALI"));
    Node edit = classi.appendChild(doc->createElement("txtdes"));
    edit.setAttribute("Tipo", "clsEdit");
    edit.setAttribute("Valore", "Caff\xc3\xa8 & <t\xc3\xa8>");
    Node note = root.appendChild(doc->createElement("NOTE"));
    note.appendChild(doc->createTextNode("a<b>"));
    // In libxml2, xmlAddChild merges a text node into a text node right before it and frees the
    // one passed in. Here both have to stay, or the handle returned would have no node behind it.
    note.appendChild(doc->createTextNode(" & c"));
    EXPECT_EQ(note.childNodes().length(), 2);  // appended text nodes stay separate nodes
    // No declaration is written, as none was added to the document, and the text ends in a CRLF.
    // In the attribute value &, < and > are escaped.
    const std::string expected =
        "<IMPOSTAZIONI><CLASSI_VISUALI><txtdes Tipo=\"clsEdit\" Valore=\"Caff\xc3\xa8 &amp; &lt;t\xc3\xa8&gt;\"/>"
        "</CLASSI_VISUALI><NOTE>a&lt;b&gt; &amp; c</NOTE></IMPOSTAZIONI>\r\n";
    EXPECT_EQ(doc->xml(), expected);
    EXPECT_EQ(note.text(), "a<b> & c");

    auto again = DomDocument::create();
    ASSERT_TRUE(again->loadXML(doc->xml()));
    EXPECT_EQ(again->xml(), expected);
    EXPECT_EQ(again->selectSingleNode("//txtdes").getAttribute("Valore"), Variant("Caff\xc3\xa8 & <t\xc3\xa8>"));

    TempDir dir;
    fs::path p = dir.path() / "settings.xml";
    doc->save(p.string());
    // save writes the very bytes that xml() gives, so the two can stand in for each other in
    // comparisons.
    EXPECT_EQ(readFile(p), expected);
    auto fromFile = DomDocument::create();
    ASSERT_TRUE(fromFile->load(p.string()));
    EXPECT_EQ(fromFile->xml(), expected);

    // A second save replaces the file whole and leaves no temporary behind.
    edit.setAttribute("Valore", "2");
    doc->save(p.string());
    auto reread = DomDocument::create();
    ASSERT_TRUE(reread->load(p.string()));
    EXPECT_EQ(reread->selectSingleNode("//txtdes").getAttribute("Valore"), Variant("2"));
    // One entry, settings.xml itself, so nothing else was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // The folder no does not exist, and save raises instead of making it; the count after it shows
    // that the failure left no file behind either.
    EXPECT_EQ(errorOf([&] { doc->save((dir.path() / "no" / "such.xml").string()); }), kDomFail);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(DomEdit, TreeRulesAreEnforced) {
    auto doc = DomDocument::create();
    Node root = doc->appendChild(doc->createElement("r"));
    Node a = root.appendChild(doc->createElement("a"));
    Node b = a.appendChild(doc->createElement("b"));
    Node text = b.appendChild(doc->createTextNode("t"));
    // Gives the case that tries to append an attribute as a child something to take.
    root.setAttribute("k", "v");
    // The tree is r, a, b and the text t, each inside the one before. Every operation must raise
    // and leave it so, since the cases run one after another on the same nodes and the text is
    // compared at the end.
    struct Case {
        const char* name;
        std::function<void()> op;
        int32_t number;
    } cases[] = {
        {"ancestor into descendant", [&] { b.appendChild(a); }, kDomFail},
        {"node into itself", [&] { a.appendChild(a); }, kDomFail},
        {"second root", [&] { doc->appendChild(doc->createElement("s")); }, kDomFail},
        {"text at top level", [&] { doc->appendChild(doc->createTextNode("x")); }, kDomFail},
        {"child of a text node", [&] { text.appendChild(doc->createElement("c")); }, kDomFail},
        {"remove a grandchild", [&] { root.removeChild(b); }, kDomInvalidArg},
        {"attribute as child", [&] { root.appendChild(root.attributes().item(0)); }, kDomFail},
        {"bad element name", [&] { doc->createElement("a b"); }, kDomFail},
        {"empty element name", [&] { doc->createElement(""); }, kDomFail},
        {"NUL in text", [&] { doc->createTextNode(std::string("a\0b", 3)); }, kDomInvalidArg},
        {"value of an element", [&] { a.setNodeValue("x"); }, kDomFail},
        {"clone the document", [&] { doc->node().cloneNode(true); }, kDomFail},
    };
    // kDomInvalidArg is expected for a node that is not a direct child and for a NUL in the text,
    // kDomFail for the rest.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.op), c.number) << c.name;
    EXPECT_EQ(doc->xml(), "<r k=\"v\"><a><b>t</b></a></r>\r\n");  // nothing changed
}

TEST(DomEdit, MoveRemoveCloneAndSetText) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML("<r><a x=\"1\"><k>1</k></a><b/></r>"));
    Node r = doc->documentElement();
    Node a = r.firstChild(), b = r.lastChild();
    // a already has a parent; appending it elsewhere takes it out of r first, so no removeChild is
    // needed.
    b.appendChild(a);  // moves
    EXPECT_EQ(doc->xml(), "<r><b><a x=\"1\"><k>1</k></a></b></r>\r\n");
    EXPECT_TRUE(a.parentNode() == b);

    // Both copies carry the attributes, the deep one the children as well, and neither has a
    // parent until it is appended.
    Node shallow = a.cloneNode(false), deep = a.cloneNode(true);
    EXPECT_TRUE(shallow.parentNode().isNothing());
    EXPECT_EQ(shallow.xml(), "<a x=\"1\"/>");
    EXPECT_EQ(deep.xml(), "<a x=\"1\"><k>1</k></a>");
    r.appendChild(deep);
    // The copy shares nothing with its source: x becomes 2 here and stays 1 on a.
    deep.setAttribute("x", "2");
    EXPECT_EQ(a.getAttribute("x"), Variant("1"));

    Node k = a.firstChild();
    // Replaces all children of the element by one text node.
    a.setText("nuovo");
    EXPECT_EQ(a.xml(), "<a x=\"1\">nuovo</a>");
    EXPECT_TRUE(k.parentNode().isNothing());  // the old child is detached, still usable
    EXPECT_EQ(k.text(), "1");
    // An empty text leaves no child at all, not an empty text node.
    a.setText("");
    EXPECT_FALSE(a.hasChildNodes());

    Node removed = r.removeChild(b);
    // removeChild gives back the same node with its subtree, so it can be put in again further
    // down.
    EXPECT_TRUE(removed == b);
    EXPECT_EQ(doc->xml(), "<r><a x=\"2\"><k>1</k></a></r>\r\n");
    EXPECT_EQ(b.xml(), "<b><a x=\"1\"/></b>");
    r.appendChild(b);
    // The deep copy of a, appended earlier, and b, now back in.
    EXPECT_EQ(r.childNodes().length(), 2);

    Node t = doc->createTextNode("x");
    // On a text node setText changes the node's own value, as it has no children to replace.
    t.setText("y");
    EXPECT_EQ(t.nodeValue(), Variant("y"));
    EXPECT_EQ(doc->node().nodeValue(), Variant(Null{}));
    EXPECT_EQ(doc->node().nodeName(), "#document");
    EXPECT_EQ(doc->node().nodeType(), NodeType::Document);
}

TEST(DomEdit, NodeFromAnotherDocumentIsCopiedIn) {
    auto src = DomDocument::create();
    ASSERT_TRUE(src->loadXML("<s xmlns:z=\"#Rowset\"><z:row a=\"1\"/></s>"));
    auto dst = DomDocument::create();
    Node root = dst->appendChild(dst->createElement("d"));
    // The prefix z is declared on the parent s and not on the row, so a copy of the row alone
    // would lose its meaning.
    Node row = src->documentElement().firstChild();
    Node copy = root.appendChild(row);
    // Unlike a move inside one document, the caller's handle still stands for the source node; go
    // on with the one returned to change the copy.
    EXPECT_FALSE(copy == row);
    EXPECT_EQ(copy.nodeName(), "z:row");
    EXPECT_TRUE(row.parentNode() == src->documentElement());  // the source keeps its node
    auto reparsed = DomDocument::create();
    // Reading the output back shows that it stands on its own, without the source document.
    ASSERT_TRUE(reparsed->loadXML(dst->xml())) << dst->xml();
    Node again = reparsed->documentElement().firstChild();
    EXPECT_EQ(again.nodeName(), "z:row");
    EXPECT_EQ(again.getAttribute("xmlns:z"), Variant("#Rowset"));  // the prefix stays declared
    // The XPath finds the row by its prefix, so the prefix must be bound to a namespace and not
    // just be part of the name.
    EXPECT_EQ(again.selectNodes("self::z:row").length(), 1);
}

// ---- lifetime ------------------------------------------------------------------

TEST(DomLifetime, NodesOutliveTheirDocumentAndItsReloads) {
    // Declared outside the block so that these handles are still there when the document, their
    // maker, is destroyed at its end.
    Node root, child, detached;
    NodeList list;
    {
        auto doc = DomDocument::create();
        ASSERT_TRUE(doc->loadXML("<r><a>uno</a><b>due</b></r>"));
        root = doc->documentElement();
        child = root.firstChild();
        list = doc->selectNodes("//b");
        detached = doc->createElement("solo");
        ASSERT_TRUE(doc->loadXML("<altro/>"));  // the old tree lives on in the handles
        EXPECT_EQ(doc->documentElement().nodeName(), "altro");
        EXPECT_EQ(root.nodeName(), "r");
        // root belongs to the old tree, so it would come in as a copy, and the document already
        // has altro as its root.
        EXPECT_EQ(errorOf([&] { doc->appendChild(root); }), kDomFail);  // a second root, even as a copy
        // A failed load empties the document, but the handles to the first tree must not notice.
        EXPECT_FALSE(doc->loadXML("<rotto"));
    }
    EXPECT_EQ(child.text(), "uno");
    EXPECT_EQ(list.item(0).text(), "due");
    EXPECT_EQ(root.xml(), "<r><a>uno</a><b>due</b></r>");
    root.removeChild(child);
    // solo was made before the reload and so belongs to the same old tree as child. The append is
    // therefore a move, and child's own handle finds solo as its parent.
    detached.appendChild(child);
    EXPECT_EQ(detached.xml(), "<solo><a>uno</a></solo>");
    EXPECT_TRUE(child.parentNode() == detached);
    EXPECT_EQ(child.parentNode().parentNode().isNothing(), true);
}

TEST(DomLifetime, DocumentsOnSeveralThreadsAtOnce) {
    // Each thread works on documents of its own; libxml2 is set up once for all.
    std::vector<std::thread> threads;
    // One slot for each thread, written by that thread alone, so no lock is needed. With
    // vector<bool> neighbouring slots would share a byte and the writes would collide.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop goes on changing it; ok outlives the threads, which are
        // joined before it is read. A thread that meets a wrong result returns early and leaves
        // its slot at 0.
        threads.emplace_back([t, &ok] {
            for (int i = 0; i < 200; ++i) {
                auto doc = DomDocument::create();
                std::string text = "<r t=\"" + std::to_string(t) + "\"><c>" + std::to_string(i) + "</c></r>";
                // A good load and a failing one take turns on the same document, so error handling
                // runs on all threads at once too. The next line loads again, as the failure
                // emptied the document.
                if (!doc->loadXML(text) || doc->loadXML("<r><c></r>")) return;
                if (!doc->loadXML(text) || doc->selectSingleNode("/r/c").text() != std::to_string(i)) return;
                try {
                    // Must throw; getting as far as the return counts as a failure.
                    doc->selectNodes("//[");
                    return;
                } catch (const ComError&) {
                }
                if (doc->xml() != text + "\r\n") return;
            }
            ok[static_cast<size_t>(t)] = 1;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok, std::vector<int>(4, 1));
}

// ---- as an object ---------------------------------------------------------------

TEST(DomObject, TravelsInAVariant) {
    auto doc = DomDocument::create();
    ASSERT_TRUE(doc->loadXML("<r/>"));
    Variant v(doc);
    EXPECT_TRUE(v.isObject());
    auto back = DomDocument::fromObject(v);
    // The Variant carries the object itself, not a copy: both pointers are the same.
    EXPECT_EQ(back.get(), doc.get());
    EXPECT_TRUE(query<IDomDocument>(v.asUnknown()));
    // A Variant that holds Nothing and one that holds no object at all raise different errors; a
    // string is not parsed as XML here.
    EXPECT_EQ(errorOf([] { DomDocument::fromObject(Variant::nothing()); }), vberr::ObjectVariableNotSet);
    EXPECT_EQ(errorOf([] { DomDocument::fromObject(Variant("<r/>")); }), vberr::TypeMismatch);
}

}  // namespace
}  // namespace orv::xml
