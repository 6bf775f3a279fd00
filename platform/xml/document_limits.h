// The bounds a document's text must keep before it is parsed: its size, the
// depth of its elements, the attributes of one element and the namespace
// declarations in force at one element. The parser's cost per element grows
// with the square of its attributes and with attributes times declarations in
// force, so within these bounds a load costs time and memory in proportion to
// the text. They are checked by one pass over the text's markup, which builds
// nothing; the refusal names the bound in Italian, with the line and column
// of the element that passes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::xml {

inline constexpr size_t kMaxDocumentBytes = size_t{64} << 20;

struct ParseLimits {
    int depth = 256;        // levels of elements, the root being level 1
    int attributes = 1024;  // attributes of one element (namespace declarations among them)
    int namespaces = 64;    // namespace declarations in force at one element (its own and its ancestors')
};
// A record document of the suite's XML form holds one record: its master row
// and detail rows with their columns, three levels, the key on the root. Its
// column attributes, where a document gives them so, stay below the widest
// table's column count.
inline constexpr ParseLimits kRecordDocumentLimits{32, 256, 16};

// Where and why a text passes its bounds.
struct LimitBreach {
    std::string reason;
    int32_t line = 0;    // 1-based, 0 when the text as a whole passes
    int32_t column = 0;  // 1-based, in characters of the text's encoding unit
};

// How the text's characters are laid out, for the pass over its markup.
struct TextUnits {
    int width = 1;  // bytes per code unit: 1 (UTF-8 and the 8-bit encodings), 2 (UTF-16) or 4 (UCS-4)
    bool bigEndian = false;
};

// The first bound `text` passes, or nothing. A fault of syntax is the parser's
// to report: the pass reads past it and goes on counting, so that no element
// the parser could still reach escapes the count.
std::optional<LimitBreach> pastLimits(std::string_view text, const ParseLimits& limits, TextUnits units = {});

// The refusal of a text larger than kMaxDocumentBytes.
std::string tooLargeReason(size_t bytes);
// The refusal of more attribute defaults for one element, in a document's own
// declarations, than `limits` lets an element carry.
std::string tooManyDefaultsReason(std::string_view element, const ParseLimits& limits);

}  // namespace orv::xml
