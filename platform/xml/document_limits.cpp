#include "platform/xml/document_limits.h"

#include <vector>

namespace orv::xml {
namespace {

// The code units of a text, read as numbers; only ASCII ones matter to markup.
struct Units {
    std::string_view bytes;
    TextUnits layout;

    size_t size() const { return bytes.size() / static_cast<size_t>(layout.width); }
    uint32_t operator[](size_t i) const {
        if (layout.width == 1) return static_cast<unsigned char>(bytes[i]);
        const size_t w = static_cast<size_t>(layout.width);
        uint32_t v = 0;
        for (size_t k = 0; k < w; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i * w + (layout.bigEndian ? k : w - 1 - k)]);
            v = (v << 8) | b;
        }
        return v;
    }
};

bool blank(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One pass over the markup: comments, character data sections, processing
// instructions and declarations are stepped over; every start tag has its
// attributes and namespace declarations counted, every end tag closes a level.
class Pass {
public:
    Pass(const Units& u, const ParseLimits& l) : u_(u), limits_(l), n_(u.size()) {}

    std::optional<LimitBreach> run() {
        while (i_ < n_) {
            if (u_[i_] != '<') {
                step();
                continue;
            }
            if (startsWith("<!--")) {
                skipPast("-->", 4);
            } else if (startsWith("<![CDATA[")) {
                skipPast("]]>", 9);
            } else if (startsWith("<?")) {
                skipPast("?>", 2);
            } else if (startsWith("<!")) {
                skipDeclaration();
            } else if (startsWith("</")) {
                skipPast(">", 2);
                if (!open_.empty()) {
                    inForce_ -= open_.back();
                    open_.pop_back();
                }
            } else if (auto breach = startTag()) {
                return breach;
            }
        }
        return std::nullopt;
    }

private:
    void step() {
        if (u_[i_] == '\n') {
            ++line_;
            lineStart_ = i_ + 1;
        }
        ++i_;
    }
    bool startsWith(std::string_view lit) const {
        if (n_ - i_ < lit.size()) return false;
        for (size_t k = 0; k < lit.size(); ++k)
            if (u_[i_ + k] != static_cast<unsigned char>(lit[k])) return false;
        return true;
    }
    // Past the first `end` after the `skip` units of the opening, or to the end of the text.
    void skipPast(std::string_view end, size_t skip) {
        i_ += skip;
        while (i_ < n_ && !startsWith(end)) step();
        i_ = std::min(n_, i_ + end.size());
    }
    // A declaration (<!DOCTYPE … [ … ]>): quoted literals, comments and
    // processing instructions inside its internal subset may hold '>'.
    void skipDeclaration() {
        i_ += 2;
        uint32_t quote = 0;
        int brackets = 0;
        while (i_ < n_) {
            const uint32_t c = u_[i_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (startsWith("<!--")) {
                skipPast("-->", 4);
                continue;
            } else if (startsWith("<?")) {
                skipPast("?>", 2);
                continue;
            } else if (c == '>' && brackets <= 0) {
                ++i_;
                return;
            }
            step();
        }
    }
    // A start tag: its name, then up to '>' every '=' outside a quoted value
    // is one attribute, whose name (the word before it) says whether it
    // declares a namespace. A '<' ends the tag as it ends the parser's reading
    // of it.
    std::optional<LimitBreach> startTag() {
        const int32_t line = line_;
        const int32_t column = static_cast<int32_t>(i_ - lineStart_ + 1);
        const size_t nameFrom = ++i_;
        while (i_ < n_ && !blank(u_[i_]) && u_[i_] != '>' && u_[i_] != '/' && u_[i_] != '<') ++i_;
        const std::string name = ascii(nameFrom, i_);
        int attributes = 0, declarations = 0;
        size_t wordFrom = i_, wordTo = i_;
        bool empty = false;
        uint32_t quote = 0;
        while (i_ < n_) {
            const uint32_t c = u_[i_];
            if (quote) {
                if (c == '<') break;
                if (c == quote) quote = 0;
                step();
                continue;
            }
            if (c == '>' || c == '<') {
                empty = i_ > 0 && u_[i_ - 1] == '/';
                if (c == '>') ++i_;
                break;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
                if (isDeclaration(wordFrom, wordTo)) ++declarations;
                if (attributes > limits_.attributes)
                    return LimitBreach{"l'elemento <" + name + "> ha più di " + std::to_string(limits_.attributes) +
                                           " attributi, il limite di questo documento",
                                       line, column};
            } else if (!blank(c)) {
                if (wordTo != i_) wordFrom = i_;
                wordTo = i_ + 1;
            }
            step();
        }
        if (static_cast<int>(open_.size()) + 1 > limits_.depth)
            return LimitBreach{"l'elemento <" + name + "> è annidato oltre " + std::to_string(limits_.depth) +
                                   " livelli, il limite di questo documento",
                               line, column};
        if (inForce_ + declarations > limits_.namespaces)
            return LimitBreach{"all'elemento <" + name + "> valgono più di " + std::to_string(limits_.namespaces) +
                                   " dichiarazioni di namespace (sue e dei suoi antenati), il limite di questo "
                                   "documento",
                               line, column};
        if (!empty) {
            open_.push_back(declarations);
            inForce_ += declarations;
        }
        return std::nullopt;
    }
    // "xmlns" or "xmlns:…", the word of [from, to).
    bool isDeclaration(size_t from, size_t to) const {
        constexpr std::string_view x = "xmlns";
        if (to - from < x.size()) return false;
        for (size_t k = 0; k < x.size(); ++k)
            if (u_[from + k] != static_cast<unsigned char>(x[k])) return false;
        return to - from == x.size() || u_[from + x.size()] == ':';
    }
    // The name as far as it is ASCII, for the refusal's text; at most 64 characters.
    std::string ascii(size_t from, size_t to) const {
        std::string s;
        for (size_t k = from; k < to && s.size() < 64; ++k) {
            const uint32_t c = u_[k];
            s += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return s;
    }

    const Units& u_;
    const ParseLimits& limits_;
    const size_t n_;
    size_t i_ = 0;
    int32_t line_ = 1;
    size_t lineStart_ = 0;
    std::vector<int> open_;  // the declarations of each open element
    int inForce_ = 0;
};

}  // namespace

std::optional<LimitBreach> pastLimits(std::string_view text, const ParseLimits& limits, TextUnits units) {
    if (text.size() > kMaxDocumentBytes) return LimitBreach{tooLargeReason(text.size()), 0, 0};
    const Units u{text, units};
    return Pass(u, limits).run();
}

std::string tooLargeReason(size_t bytes) {
    return "il documento ha " + std::to_string(bytes) + " byte, oltre il limite di " +
           std::to_string(kMaxDocumentBytes) + " byte (" + std::to_string(kMaxDocumentBytes >> 20) + " MiB)";
}

std::string tooManyDefaultsReason(std::string_view element, const ParseLimits& limits) {
    return "le dichiarazioni del documento danno all'elemento <" + std::string(element.substr(0, 64)) +
           "> più di " + std::to_string(limits.attributes) + " attributi predefiniti, il limite di questo documento";
}

}  // namespace orv::xml
