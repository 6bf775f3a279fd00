// DomDocument: an XML DOM document that loads, navigates, edits and saves
// UTF-8 XML. A load never reads an external DTD or entity and never touches
// the network: a reference to an external entity stays an unexpanded
// entity-reference node, and a reference to an entity that only an unread
// declaration would define fails the load. Internal entities are expanded
// in text. Input past the bounds of document_limits.h (64 MiB, the depth, the
// attributes and namespace declarations of an element) is refused before it
// is parsed. A failed load leaves the document empty and answers False with
// parseError() set; its reason is in Italian.
//
// As the DOM does by default, whitespace-only text between elements is dropped
// on load (unless xml:space="preserve"), and an XML declaration in the input
// becomes the document's first child, a processing instruction named "xml".
// The document is a COM-style object (IDomDocument), so it can travel in a
// Variant; fromObject() gets it back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"
#include "platform/xml/document_limits.h"
#include "platform/xml/dom_node.h"

namespace orv::xml {

// Error numbers of a failed load. A syntax error gives kParseErrorBase plus
// the parser's own error number (below 0x1000).
inline constexpr int32_t kParseErrorBase = static_cast<int32_t>(0xC00CE000);
inline constexpr int32_t kParseTooLarge = static_cast<int32_t>(0xC00CEFFE);
inline constexpr int32_t kParseTooComplex = static_cast<int32_t>(0xC00CEFFD);  // past ParseLimits, or unreadable
inline constexpr int32_t kParseNoFile = static_cast<int32_t>(0x800C0006);

// Why the last load failed; errorCode 0 after a successful load.
struct ParseError {
    int32_t errorCode = 0;
    std::string reason;
    int32_t line = 0;     // 1-based; 0 when the error is not at a position
    int32_t linepos = 0;  // 1-based column on that line
    std::string srcText;  // the text of that line (at most a few hundred bytes around linepos)
    std::string url;      // the path given to load(), empty for loadXML
};

// The interface a DOM document answers in a Variant.
struct IDomDocument : IUnknown {
    static constexpr Guid iid = guid("{2933BF81-7B36-11D2-B20E-00C04F983E60}");
    using Base = IUnknown;

protected:
    ~IDomDocument() = default;
};

class DomDocument final : public ComObject<IDomDocument> {
public:
    DomDocument();

    static Ref<DomDocument> create() { return make<DomDocument>(); }
    // The document held by an object Variant: 91 for Nothing, 13 for another object.
    static Ref<DomDocument> fromObject(const Variant& v);

    // Parse a UTF-8 text (an encoding named in its declaration is ignored).
    bool loadXML(std::string_view text, const ParseLimits& limits = {});
    // Read and parse a file; its declaration or byte-order mark gives the encoding.
    bool load(const std::string& path, const ParseLimits& limits = {});
    const ParseError& parseError() const noexcept { return error_; }

    // Every top-level node serialised, each followed by "\r\n".
    std::string xml() const;
    // Writes xml() to `path` atomically (temporary file then rename); ComError on failure.
    void save(const std::string& path) const;

    Node node() const;  // the document node itself
    Node documentElement() const;
    Node firstChild() const { return node().firstChild(); }
    NodeList childNodes() const { return node().childNodes(); }
    Node appendChild(const Node& child) { return node().appendChild(child); }
    Node removeChild(const Node& child) { return node().removeChild(child); }
    Node selectSingleNode(std::string_view xpath) const { return node().selectSingleNode(xpath); }
    NodeList selectNodes(std::string_view xpath) const { return node().selectNodes(xpath); }

    // New unattached nodes of this document. A name that is not an XML
    // name raises kDomFail.
    Node createElement(std::string_view tagName);
    Node createTextNode(std::string_view data);

private:
    bool parse(std::string_view bytes, bool utf8, const std::string& url, const ParseLimits& limits);
    // Refuses a document over the size limit; `reason` says how large it is.
    void refuseTooLarge(const std::string& reason, const std::string& url);

    std::shared_ptr<detail::Tree> tree_;
    ParseError error_;
};

}  // namespace orv::xml
