/*
 * Loads XML text or files into a libxml2 tree, builds new nodes for it and saves it back to disk.
 * Both load paths meet in parse(), which checks size, character layout and markup bounds before
 * libxml2 sees the text, then applies the same bounds to entities and attribute defaults through
 * its own declaration handlers. A LoadState reached through the parser context carries the first
 * error or the broken bound back to parse(). Success installs a new tree, while failure leaves an
 * empty one and fills error_, so a load reports by its return value, whereas save() and the create
 * methods throw.
 */
#include "platform/xml/dom_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/encoding.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/xml/dom_tree.h"
#include "platform/xml/parse_reason.h"

namespace orv::xml {

using detail::Access;
using detail::Tree;

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// No DTD loading, no entity substitution, no network; errors are collected,
// not printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Frees the context on every way out of parse(). The document that the parser builds is not freed
// with it, so the failure paths there free it themselves.
struct ParserContext {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    ~ParserContext() {
        if (ctxt) xmlFreeParserCtxt(ctxt);
    }
};

struct FirstError {
    bool seen = false;
    int code = 0;
    std::string message;
    int line = 0;
    int column = 0;
};

// What a load keeps beside the parser: the first error, and the bounds that
// the document's own declarations are held to (the markup outside them was
// counted before the parse).
struct LoadState {
    FirstError first;
    // Borrowed from the caller of parse(), which outlives the parse.
    const ParseLimits* limits = nullptr;
    std::optional<LimitBreach> breach;
    std::map<std::string, int, std::less<>> defaults;  // attribute defaults declared per element
    // The parser's own handlers, which the replacements below call once a declaration is within
    // bounds.
    entityDeclSAXFunc entityDecl = nullptr;
    attributeDeclSAXFunc attributeDecl = nullptr;
};

// libxml2 hands its callbacks the parser context as user data by default, and `_private` is the
// field it leaves to the application.
LoadState* stateOf(void* user) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(user);
    return ctxt ? static_cast<LoadState*>(ctxt->_private) : nullptr;
}

// The parser goes on after its first error and may report consequences of
// it; the first one is the one that explains the failure.
void collect(void* user, xmlErrorPtr err) {
    // Warnings rank below XML_ERR_ERROR and are passed over, so they cannot take the place of the
    // error that made the load fail.
    LoadState* state = stateOf(user);
    if (!state || state->first.seen || !err || err->level < XML_ERR_ERROR) return;
    FirstError& first = state->first;
    first.seen = true;
    first.code = err->code;
    first.message = detail::parseReason(*err);
    first.line = err->line;
    // For parser errors libxml2 keeps the column in int2.
    first.column = err->int2;
}

void stopAt(void* user, LoadState& state, std::string reason) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(user);
    // The position is read before the parser is stopped, since stopping alters its input. Setting
    // `breach` is what lets parse() tell this stop from a syntax error.
    state.breach = LimitBreach{std::move(reason), ctxt->input ? ctxt->input->line : 0,
                               ctxt->input ? ctxt->input->col : 0};
    xmlStopParser(ctxt);
}

// An internal entity's text becomes markup where it is referenced: its
// elements are held to the same bounds as the document's.
void entityDeclared(void* user, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                    xmlChar* content) {
    LoadState* state = stateOf(user);
    // The check runs at the declaration, so an entity is refused even if nothing refers to it. Its
    // levels count from 1: with a depth limit of 32, content nested 33 deep is refused. The
    // default one-byte layout fits because libxml2 holds its strings in UTF-8.
    if (type == XML_INTERNAL_GENERAL_ENTITY && content) {
        if (auto breach = pastLimits(reinterpret_cast<const char*>(content), *state->limits)) {
            stopAt(user, *state, "l'entità '" + std::string(reinterpret_cast<const char*>(name)) +
                                     "' contiene un elemento oltre i limiti: " + breach->reason);
            return;
        }
    }
    state->entityDecl(user, name, type, publicId, systemId, content);
}

// An attribute with a default is added to every element of its name that
// does not carry it.
void attributeDeclared(void* user, const xmlChar* element, const xmlChar* name, int type, int def,
                       const xmlChar* defaultValue, xmlEnumerationPtr tree) {
    LoadState* state = stateOf(user);
    // #IMPLIED and #REQUIRED attributes have no default, so they add nothing to elements and are
    // not counted.
    if (defaultValue && def != XML_ATTRIBUTE_IMPLIED && def != XML_ATTRIBUTE_REQUIRED && element) {
        const std::string e(reinterpret_cast<const char*>(element));
        // The count goes up before the comparison: with a limit of 256, the 257th default for one
        // element stops the parse.
        if (++state->defaults[e] > state->limits->attributes) {
            // The handler owns the enumeration. libxml2's own handler would take it over, but it
            // is not called on this path.
            if (tree) xmlFreeEnumeration(tree);
            stopAt(user, *state, tooManyDefaultsReason(e, *state->limits));
            return;
        }
    }
    state->attributeDecl(user, element, name, type, def, defaultValue, tree);
}

// The layout of a file's characters, from its byte-order mark or its first
// characters, as the parser tells them apart; nothing for a layout whose
// markup characters are not ASCII (EBCDIC, and UCS-4 in the mixed byte orders).
std::optional<TextUnits> unitsOf(std::string_view bytes) {
    // Detection needs four bytes. The shortest well-formed document, "<a/>", has exactly four, so
    // shorter input fails in the parser whatever the layout.
    if (bytes.size() < 4) return TextUnits{};
    switch (xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), 4)) {
        case XML_CHAR_ENCODING_UTF16LE: return TextUnits{2, false};
        case XML_CHAR_ENCODING_UTF16BE: return TextUnits{2, true};
        case XML_CHAR_ENCODING_UCS4LE: return TextUnits{4, false};
        case XML_CHAR_ENCODING_UCS4BE: return TextUnits{4, true};
        case XML_CHAR_ENCODING_EBCDIC:
        case XML_CHAR_ENCODING_UCS4_2143:
        case XML_CHAR_ENCODING_UCS4_3412: return std::nullopt;
        default: return TextUnits{};
    }
}

// Why a file cannot be read, for its reader.
std::string systemReason(int err) {
    // The phrases complete the parenthesis in load()'s message, so they begin in lower case and
    // have no full stop.
    switch (err) {
        case ENOENT: return "non esiste";
        case EACCES:
        case EPERM: return "accesso negato";
        case EISDIR: return "è una cartella";
        case ENOTDIR: return "una parte del percorso non è una cartella";
        case ENAMETOOLONG: return "il percorso è troppo lungo";
        case ELOOP: return "troppi collegamenti simbolici";
        case EIO: return "errore di lettura del disco";
        default: return "errore " + std::to_string(err) + " del sistema";
    }
}

// libxml2 messages usually end in a line break, which would show in the reason.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// The text of line `line` (1-based), cut to a window around `column` when
// long; the cut falls on UTF-8 character boundaries.
std::string sourceLine(std::string_view bytes, int line, int column) {
    if (line <= 0) return {};
    size_t start = 0;
    for (int l = 1; l < line; ++l) {
        size_t nl = bytes.find('\n', start);
        if (nl == std::string_view::npos) return {};
        start = nl + 1;
    }
    size_t end = bytes.find('\n', start);
    std::string_view s = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    constexpr size_t kHalf = 160;
    // With a 1000-byte line and column 501, col is 500 and the window is bytes 340 to 660; with
    // column 1 it is 0 to 320. A column far beyond the end moves `from` to the end and gives an
    // empty string.
    if (s.size() > 2 * kHalf) {
        size_t col = column > 0 ? static_cast<size_t>(column - 1) : 0;
        size_t from = col > kHalf ? col - kHalf : 0;
        if (from > s.size()) from = s.size();
        size_t to = std::min(s.size(), from + 2 * kHalf);
        // UTF-8 continuation bytes have the form 10xxxxxx. The start moves forward and the end
        // moves back, so the window can only shrink and no character is split.
        auto cont = [&](size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
        while (cont(from)) ++from;
        while (to > from && cont(to)) --to;
        s = s.substr(from, to - from);
    }
    return std::string(s);
}

// Whitespace-only text between elements is not kept (xml:space="preserve"
// keeps it for the element and its descendants).
void dropBlankText(xmlDocPtr doc) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root) return;
    // An explicit stack keeps deep trees off the call stack. Each entry carries the setting
    // inherited from its parent.
    std::vector<std::pair<xmlNodePtr, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [e, preserve] = stack.back();
        stack.pop_back();
        // An element's own xml:space replaces the inherited setting, so "default" inside a
        // "preserve" element drops blanks again. The returned string is a copy that has to be
        // freed.
        if (xmlChar* sp = xmlGetNsProp(e, X("space"), XML_XML_NAMESPACE)) {
            preserve = xmlStrEqual(sp, X("preserve"));
            xmlFree(sp);
        }
        for (xmlNodePtr c = e->children, next; c; c = next) {
            // Read before the child may be freed below.
            next = c->next;
            if (c->type == XML_ELEMENT_NODE) {
                stack.emplace_back(c, preserve);
            } else if (!preserve && c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
                // xmlFreeNode does not detach a node, so without the unlink its siblings would
                // still point at freed memory. CDATA sections have another node type and stay.
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
        }
    }
}

// The XML declaration of the input, as a processing instruction in front of
// the document's nodes. The text is UTF-8 from here on, whatever it was read as.
void keepDeclaration(xmlDocPtr doc, std::string_view bytes) {
    if (doc->standalone == -1) return;  // the input had no declaration
    std::string decl = "version=\"";
    decl += doc->version ? reinterpret_cast<const char*>(doc->version) : "1.0";
    decl += "\"";
    // Only the text before the first "?>" is searched, so the word "encoding" later in the
    // document does not count.
    std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 256));
    size_t close = head.find("?>");
    if (close != std::string_view::npos && head.substr(0, close).find("encoding") != std::string_view::npos)
        decl += " encoding=\"UTF-8\"";
    // libxml2 uses 1 for yes, 0 for no and -2 for a declaration without the attribute, in which
    // case nothing is added.
    if (doc->standalone >= 0) decl += doc->standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
    xmlNodePtr pi = xmlNewDocPI(doc, X("xml"), X(decl.c_str()));
    if (!pi) return;
    if (doc->children) xmlAddPrevSibling(doc->children, pi);
    else xmlAddChild(reinterpret_cast<xmlNodePtr>(doc), pi);
}

}  // namespace

// node() and the create methods use tree_ without a null check, so there has to be a tree before
// the first load.
DomDocument::DomDocument() : tree_(Tree::empty()) {}

Ref<DomDocument> DomDocument::fromObject(const Variant& v) {
    // The downcast below is unchecked: a second class implementing IDomDocument would make it
    // undefined behaviour.
    auto d = v.requiredObject<IDomDocument>();
    // DomDocument is the only class that answers IDomDocument.
    return Ref<DomDocument>(static_cast<DomDocument*>(d.get()));
}

// For load(), which can refuse a file before there is text to parse; line, column and source text
// keep their defaults.
void DomDocument::refuseTooLarge(const std::string& reason, const std::string& url) {
    error_ = ParseError{};
    error_.url = url;
    error_.errorCode = kParseTooLarge;
    error_.reason = reason;
    tree_ = Tree::empty();
}

bool DomDocument::parse(std::string_view bytes, bool utf8, const std::string& url, const ParseLimits& limits) {
    error_ = ParseError{};
    error_.url = url;
    // The previous tree is dropped before any check, so a failed load does not leave the old
    // document in place.
    tree_ = Tree::empty();
    auto refuse = [&](int32_t code, const LimitBreach& why) {
        error_.errorCode = code;
        error_.reason = why.reason;
        error_.line = why.line;
        error_.linepos = why.column;
        error_.srcText = sourceLine(bytes, why.line, why.column);
        return false;
    };
    // This bound also keeps the later cast of the size to int in range: 64 MiB is 67108864, well
    // below the int limit.
    if (bytes.size() > kMaxDocumentBytes) return refuse(kParseTooLarge, {tooLargeReason(bytes.size())});
    // Text from loadXML() is taken as UTF-8 and the parser is told so, whatever its declaration
    // says. For a file the layout is detected and the parser picks the encoding.
    const std::optional<TextUnits> units = utf8 ? TextUnits{} : unitsOf(bytes);
    if (!units)
        return refuse(kParseTooComplex, {"il documento è in una codifica dei caratteri che non si legge (EBCDIC o "
                                         "UCS-4 in un ordine misto di byte)"});
    if (auto why = pastLimits(bytes, limits, *units)) return refuse(kParseTooComplex, *why);
    detail::initLibrary();
    ParserContext pc;
    if (!pc.ctxt) return refuse(kParseErrorBase | XML_ERR_NO_MEMORY, {"memoria esaurita"});
    detail::GenericErrorsOff off;
    LoadState state;
    state.limits = &limits;
    // The original handlers are saved before they are replaced; taken afterwards, the replacements
    // would call themselves without end.
    state.entityDecl = pc.ctxt->sax->entityDecl;
    state.attributeDecl = pc.ctxt->sax->attributeDecl;
    pc.ctxt->_private = &state;
    pc.ctxt->sax->serror = collect;
    pc.ctxt->sax->entityDecl = entityDeclared;
    pc.ctxt->sax->attributeDecl = attributeDeclared;
    xmlDocPtr doc = xmlCtxtReadMemory(pc.ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      utf8 ? "UTF-8" : nullptr, kParseOptions);
    // Tested before well-formedness, because a stopped parse also fails that test and the broken
    // bound would be reported as a syntax error.
    if (state.breach) {
        if (doc) xmlFreeDoc(doc);
        return refuse(kParseTooComplex, *state.breach);
    }
    if (!doc || !pc.ctxt->wellFormed || !xmlDocGetRootElement(doc)) {
        if (doc) xmlFreeDoc(doc);
        FirstError& first = state.first;
        // When no error reached collect(), the context's last error is handed to it; without one,
        // the document counts as empty.
        if (!first.seen) {
            if (xmlErrorPtr last = xmlCtxtGetLastError(pc.ctxt); last && last->code != XML_ERR_OK) {
                collect(pc.ctxt, last);
            } else {
                first = {true, XML_ERR_DOCUMENT_EMPTY, "il documento è vuoto", 0, 0};
            }
        }
        // The mask keeps the libxml2 code to its low twelve bits, so it cannot disturb the higher
        // bits of the base. XML_ERR_DOCUMENT_EMPTY, 4, gives kParseErrorBase | 4.
        return refuse(kParseErrorBase | (first.code & 0xFFF), {trimmed(first.message), first.line, first.column});
    }
    dropBlankText(doc);
    keepDeclaration(doc, bytes);
    tree_ = std::make_shared<Tree>(doc);
    return true;
}

bool DomDocument::loadXML(std::string_view text, const ParseLimits& limits) {
    return parse(text, true, {}, limits);
}

bool DomDocument::load(const std::string& path, const ParseLimits& limits) {
    auto cannot = [&](const std::string& why) {
        error_ = ParseError{};
        error_.url = path;
        error_.errorCode = kParseNoFile;
        error_.reason = "il file " + path + " non si può leggere (" + why + ")";
        tree_ = Tree::empty();
        return false;
    };
    // On Linux a folder opens for reading without error; the first read() then fails with EISDIR,
    // which systemReason() puts into words.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot(systemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Read at most one byte beyond the limit: enough to know the file is too large. A file
    // whose size says so is refused unread, with its size.
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<size_t>(st.st_size);
        if (size > kMaxDocumentBytes) {
            refuseTooLarge(tooLargeReason(size), path);
            return false;
        }
        // The size is only a hint for the buffer. The loop reads to the end of the file, so one
        // that grows or shrinks meanwhile is still read as it is found.
        bytes.reserve(size + 1);
    }
    char buf[1 << 16];
    // The test is "<=" because a file of exactly the limit needs one more read, returning 0, to
    // tell it from a larger one.
    while (bytes.size() <= kMaxDocumentBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return cannot(systemReason(errno));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    // A stream of unknown size was read as far as the limit allows.
    if (bytes.size() > kMaxDocumentBytes) {
        refuseTooLarge("il documento ha più di " + std::to_string(kMaxDocumentBytes) + " byte, oltre il limite di " +
                           std::to_string(kMaxDocumentBytes) + " byte (" + std::to_string(kMaxDocumentBytes >> 20) + " MiB)",
                       path);
        return false;
    }
    return parse(bytes, false, path, limits);
}

std::string DomDocument::xml() const {
    return node().xml();
}

// Writes a temporary file beside the target and renames it over the target. Being in the same
// folder makes the rename a single atomic step, so a reader finds the old document or the new one,
// and a failure before the rename leaves the old one untouched.
void DomDocument::save(const std::string& path) const {
    std::string text = xml();
    auto failed = [&](const std::string& what) {
        return ComError(kDomFail, "The document cannot be saved to " + path + ": " + what, kDomSource);
    };
    // mkstemp() replaces the six X characters in place, so it needs a writable, NUL-terminated
    // buffer: "a.xml" becomes "a.xml.XXXXXX".
    std::vector<char> tmp(path.begin(), path.end());
    for (char c : std::string_view(".XXXXXX")) tmp.push_back(c);
    tmp.push_back('\0');
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw failed(std::strerror(errno));
    // mkstemp() creates the file readable by its owner alone. The permissions of the file being
    // replaced are carried over, or 0644 is used when there is none.
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    const char* p = text.data();
    size_t left = text.size();
    int err = 0;
    // write() may take only part of the data, so the loop advances by what was written and retries
    // when a signal interrupts it.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. Each later step keeps the first error, and close() runs even after one.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.data(), path.c_str()) != 0) err = errno;
    // The cause is held in `err` because unlink() may overwrite errno.
    if (err) {
        ::unlink(tmp.data());
        throw failed(std::strerror(err));
    }
}

Node DomDocument::node() const {
    // The cast works because libxml2 gives xmlDoc and xmlNode the same leading fields.
    return Access::wrap(tree_, reinterpret_cast<xmlNodePtr>(tree_->doc));
}

Node DomDocument::documentElement() const {
    return Access::wrap(tree_, xmlDocGetRootElement(tree_->doc));
}

Node DomDocument::createElement(std::string_view tagName) {
    std::string name(tagName);
    // NUL is ruled out first because libxml2 stops reading there and would check only the part
    // before it. xmlValidateQName() returns 0 for a valid name: "p:row" passes, "1row" does not.
    if (name.find('\0') != std::string::npos || xmlValidateQName(X(name.c_str()), 0) != 0)
        throw ComError(kDomFail, "Not a valid element name: '" + name + "'", kDomSource);
    xmlNodePtr n = xmlNewDocNode(tree_->doc, nullptr, X(name.c_str()), nullptr);
    if (!n) throw ComError(kDomFail, "Out of memory.", kDomSource);
    // A node not yet attached is not reached when the document is freed, so the tree keeps a
    // record of it.
    tree_->loose.push_back(n);
    return Access::wrap(tree_, n);
}

Node DomDocument::createTextNode(std::string_view data) {
    std::string s(data);
    if (s.find('\0') != std::string::npos)
        throw ComError(kDomInvalidArg, "XML text cannot contain a NUL character.", kDomSource);
    // The text is stored as it is: "a<b" needs no escaping by the caller, since that belongs to
    // writing the tree out.
    xmlNodePtr n = xmlNewDocText(tree_->doc, X(s.c_str()));
    if (!n) throw ComError(kDomFail, "Out of memory.", kDomSource);
    tree_->loose.push_back(n);
    return Access::wrap(tree_, n);
}

}  // namespace orv::xml
