/*
 * Walks a record document and reports it to connected sinks as events. Sinks attach through Advise
 * before Parse is called; Parse then fires its events synchronously, and a sink can answer one by
 * calling AddError. What ties the two together is the lists_ stack, through which AddError finds
 * the error list of the parse in progress. The two class descriptions at the end declare the
 * events raised and the methods callable by name.
 */
#include "suite/xmlmanager/xml_parser.h"

#include "platform/xml/dom_document.h"
#include "suite/interfaces/xml_node.h"
#include "suite/utilities/error_list.h"

namespace orv::xmlmanager {
namespace {

constexpr const char* kParserSource = "ORVXmlManager.XmlParser";

// An entry as the components append theirs: empty field, True, row 0.
utilities::ListEntry errorEntry(int32_t number, const std::string& text, const std::string& source) {
    return {Variant(number), Variant(text), Variant(source), Variant(std::string()), Variant(true),
            Variant(int32_t{0})};
}

// Supplies the a_bolElementChanged argument of ParseElement. An attribute or a child element is
// enough, so <T ID="5"/> gives true, while <T/> or a row holding only text gives false.
bool carriesValues(const xml::Node& row) {
    if (row.attributes().length() > 0) return true;
    for (const xml::Node& c : row.childNodes())
        if (c.nodeType() == xml::NodeType::Element) return true;
    return false;
}

}  // namespace

clsXmlParser::clsXmlParser() : events_(&eventInfo()) {}

void clsXmlParser::Setup(Variant&, const Variant&, const std::string& a_strProgId) { owner_ = a_strProgId; }

void clsXmlParser::Parse(const Variant& a_objDomDocument, Variant& a_vntErrori, Variant&) {
    Ref<xml::DomDocument> doc = xml::DomDocument::fromObject(a_objDomDocument.deref());
    xml::Node root = doc->documentElement();
    // A document without a root is reported in the list, not thrown, and no event is raised for
    // it, not even EndParse.
    if (root.isNothing()) {
        utilities::appendEntry(a_vntErrori, errorEntry(kBadDocument, "The XML document has no root element", kParserSource));
        return;
    }
    // AddError reaches this parse's list until it returns, on every way out.
    struct Current {
        // The stack holds a pointer to the caller's Variant, valid only while Parse runs, so the
        // destructor must remove it even when an exception passes. If a sink starts another Parse
        // from an event, the inner list goes on top and the outer one is current again afterwards.
        std::vector<Variant*>& lists;
        Current(std::vector<Variant*>& l, Variant* list) : lists(l) { lists.push_back(list); }
        ~Current() { lists.pop_back(); }
    } current(lists_, &a_vntErrori);

    std::vector<Variant> begin{Variant(doc)};
    events_.raise(kBeginParse, begin);
    for (const xml::Node& row : root.childNodes()) {
        // Whitespace text and comments between the rows raise no event.
        if (row.nodeType() != xml::NodeType::Element) continue;
        // The arguments are built anew for each row, so nothing carries over from one event to the
        // next. An exception leaving raise skips the remaining rows and EndParse.
        std::vector<Variant> args{Variant(row.nodeName()), xml::nodeVariant(row), Variant(carriesValues(row))};
        events_.raise(kParseElement, args);
    }
    events_.raise(kEndParse, {});
}

void clsXmlParser::AddError(int32_t a_lngNumero, const std::string& a_strDescrizione,
                            const std::string& a_strSorgente) {
    // Outside a parse there is no list to write to, so the call fails instead of losing the entry.
    if (lists_.empty()) throw vbError(vberr::InvalidCall, "AddError is called while a document is parsed", kParserSource);
    utilities::appendEntry(*lists_.back(), errorEntry(a_lngNumero, a_strDescrizione, a_strSorgente));
}

// The cookie is the connection number cast to a signed Long; Unadvise casts it back, so callers
// must return it unchanged.
int32_t clsXmlParser::Advise(const Ref<IUnknown>& a_objSink) { return static_cast<int32_t>(events_.connect(a_objSink)); }

void clsXmlParser::Unadvise(int32_t a_lngCookie) { events_.disconnect(static_cast<uint32_t>(a_lngCookie)); }

const ClassInfo& clsXmlParser::eventInfo() {
    // Static because events_ keeps the address of this description from construction on. The
    // handlers are null since the parser raises these events and does not implement them, and the
    // ids must be the ones Parse passes to raise.
    static const ClassInfo info =
        Members<clsXmlParser>("__XmlParser", {}, Guid{}, guid("{3F6A1D82-C95B-4E07-8B24-D1E07A5C9F68}"))
            .method("BeginParse", {param("a_xmlDocument", VarType::Object)}, VarType::Empty, nullptr, kBeginParse)
            .method("ParseElement",
                    {param("a_strTagName", VarType::String), param("a_xmlDataRowElement", VarType::Object),
                     param("a_bolElementChanged", VarType::Boolean)},
                    VarType::Empty, nullptr, kParseElement)
            .method("EndParse", {}, VarType::Empty, nullptr, kEndParse)
            .build();
    return info;
}

const ClassInfo& clsXmlParser::classInfo() {
    using T = clsXmlParser;
    // Each lambda unpacks the arguments of a call by name in the order declared beside it, so the
    // two must change together. The error list is passed by reference because entries are appended
    // to the caller's own Variant.
    static const ClassInfo info =
        Members<T>("XmlParser", kParserProgId, guid("{9A4C07E3-6D18-4F52-B3A9-7E05C2D18B46}"), IXmlParser::iid)
            .method("Setup",
                    {byRefParam("a_objTransazione"), param("a_objInfoSystem"), param("a_strProgId", VarType::String)},
                    VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.Setup(a[0], a[1], a[2].asString());
                        return Variant();
                    })
            .method("Parse", {param("a_objDomDocument", VarType::Object), byRefParam("a_vntErrori"),
                              byRefParam("a_vntWarning")},
                    VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.Parse(a[0], a[1], a[2]);
                        return Variant();
                    })
            .method("AddError",
                    {param("a_lngNumero", VarType::Long), param("a_strDescrizione", VarType::String),
                     param("a_strSorgente", VarType::String)},
                    VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.AddError(a[0].asLong(), a[1].asString(), a[2].asString());
                        return Variant();
                    })
            .method("Advise", {param("a_objSink", VarType::Object)}, VarType::Long,
                    [](T& o, CallArgs& a) { return Variant(o.Advise(a[0].asUnknown())); })
            .method("Unadvise", {param("a_lngCookie", VarType::Long)}, VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.Unadvise(a[0].asLong());
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace orv::xmlmanager
