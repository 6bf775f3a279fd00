#include "platform/forms/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/com/com_error.h"

namespace orv::forms {

namespace {

// Bounds the recursion of value() and so the stack it uses. The outermost value has depth 0 and
// depth 64 is still accepted: 65 nested arrays pass if the innermost is empty, but an element
// inside it fails.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxText = 1 << 20;

// Marked noreturn because asInt ends in this call without a return value.
[[noreturn]] void kindError(const char* want) { throw vbError(vberr::TypeMismatch, std::string("JSON value is not ") + want); }

void quote(std::string& out, std::string_view s) {
    out += '"';
    // The bytes are read as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be
    // negative and fall under the c < 0x20 test. They are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Keeps a view and not a copy, so the text must outlive the parser. p_ never passes the end of the
// text, which the substr in word() relies on.
class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}
    Json document() {
        Json v = value(0);
        skip();
        // Blanks may follow the value, but "1 2" is refused at offset 2.
        if (p_ != t_.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw vbError(vberr::InvalidCall, "JSON: " + what + " at offset " + std::to_string(p_));
    }
    void skip() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
    }
    // Skips blanks even when the character does not match, so the caller then stands on the next
    // token or at the end.
    bool take(char c) {
        skip();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("'") + c + "' expected");
    }
    // Does not look at what follows the word: "truex" first yields true, and the caller then
    // refuses the x.
    bool word(std::string_view w) {
        if (t_.substr(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }
    Json value(int depth) {
        if (depth > kMaxDepth) fail("nesting too deep");
        skip();
        if (p_ >= t_.size()) fail("value expected");
        char c = t_[p_];
        if (c == '{') {
            ++p_;
            Json o = Json::object();
            if (take('}')) return o;
            do {
                skip();
                // Also refuses a comma before the closing brace, since a key must follow each
                // comma.
                if (p_ >= t_.size() || t_[p_] != '"') fail("key expected");
                std::string k = string();
                expect(':');
                // Checked here because set() would silently replace the first value.
                if (o.get(k)) fail("key \"" + k + "\" twice");
                o.set(std::move(k), value(depth + 1));
            } while (take(','));
            expect('}');
            return o;
        }
        if (c == '[') {
            ++p_;
            Json a = Json::array();
            if (take(']')) return a;
            do a.push(value(depth + 1));
            while (take(','));
            expect(']');
            return a;
        }
        if (c == '"') return Json(string());
        if (word("true")) return Json(true);
        if (word("false")) return Json(false);
        if (word("null")) return Json();
        // Anything not recognised above ends here, so a stray ']' as in "[1,]" is reported as a
        // missing value.
        return number();
    }
    // Expects p_ on the opening quote; both callers have checked that.
    std::string string() {
        ++p_;  // opening quote
        std::string s;
        while (true) {
            if (p_ >= t_.size()) fail("unterminated string");
            char c = t_[p_++];
            if (c == '"') return s;
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                s += c;
                continue;
            }
            if (p_ >= t_.size()) fail("unterminated escape");
            char e = t_[p_++];
            switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': utf8(s, hex4()); break;
            default: fail("bad escape");
            }
        }
    }
    uint32_t hex4() {
        if (p_ + 4 > t_.size()) fail("bad \\u escape");
        uint32_t v = 0;
        auto r = std::from_chars(t_.data() + p_, t_.data() + p_ + 4, v, 16);
        // Comparing the end pointer requires all four characters to be hex digits: "12G4" stops
        // after two and is refused.
        if (r.ptr != t_.data() + p_ + 4) fail("bad \\u escape");
        p_ += 4;
        return v;
    }
    // Joins a surrogate pair into one code point before encoding it. For D83D and DE00: 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80. The second escape must follow at
    // once, and half a pair is an error.
    void utf8(std::string& s, uint32_t cp) {
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!word("\\u")) fail("lone surrogate");
            uint32_t lo = hex4();
            if (lo < 0xDC00 || lo > 0xDFFF) fail("lone surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("lone surrogate");
        }
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // The loop only gathers characters that can occur in a number; from_chars then judges their
    // order. "1-2" is gathered whole, but the conversion stops at the minus and the text is
    // refused.
    Json number() {
        size_t start = p_;
        if (p_ < t_.size() && t_[p_] == '-') ++p_;
        bool frac = false;
        while (p_ < t_.size()) {
            char c = t_[p_];
            if (c >= '0' && c <= '9') {
                ++p_;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                frac = true;
                ++p_;
            } else {
                break;
            }
        }
        std::string_view n = t_.substr(start, p_ - start);
        if (n.empty() || n == "-") fail("value expected");
        if (!frac) {
            int64_t v = 0;
            auto r = std::from_chars(n.data(), n.data() + n.size(), v);
            // A whole number too large for int64_t, such as 9223372036854775808, falls through and
            // is kept as a double.
            if (r.ec == std::errc() && r.ptr == n.data() + n.size()) return Json(v);
        }
        double d = 0;
        auto r = std::from_chars(n.data(), n.data() + n.size(), d);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size() || !std::isfinite(d)) fail("bad number");
        return Json(d);
    }

    std::string_view t_;
    size_t p_ = 0;
};

}  // namespace

bool Json::asBool() const {
    if (!isBool()) kindError("a Boolean");
    return std::get<bool>(v_);
}
int64_t Json::asInt() const {
    if (isInt()) return std::get<int64_t>(v_);
    if (std::holds_alternative<double>(v_)) {
        double d = std::get<double>(v_);
        // Accepts 3.0 as 3 and refuses 3.5. The bound lies just under 2^53, up to which a double
        // holds every whole number exactly.
        if (d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
    }
    kindError("a whole number");
}
double Json::asDouble() const {
    if (isInt()) return static_cast<double>(std::get<int64_t>(v_));
    if (!isNumber()) kindError("a number");
    return std::get<double>(v_);
}
const std::string& Json::asString() const {
    if (!isString()) kindError("a string");
    return std::get<std::string>(v_);
}
const Json::Array& Json::asArray() const {
    if (!isArray()) kindError("an array");
    return std::get<Array>(v_);
}
const Json::Object& Json::asObject() const {
    if (!isObject()) kindError("an object");
    return std::get<Object>(v_);
}

// A value that is not an object also gives nullptr. The pointer leads into the object's own
// vector, so a later set() that appends a key can invalidate it.
const Json* Json::get(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const auto& [k, v] : std::get<Object>(v_))
        if (k == key) return &v;
    return nullptr;
}

// A replaced key keeps its old place in the order. The returned reference lasts until the vector
// grows, as with push().
Json& Json::set(std::string key, Json value) {
    if (!isObject()) kindError("an object");
    auto& o = std::get<Object>(v_);
    for (auto& [k, v] : o)
        if (k == key) return v = std::move(value);
    o.emplace_back(std::move(key), std::move(value));
    return o.back().second;
}

Json& Json::push(Json value) {
    if (!isArray()) kindError("an array");
    auto& a = std::get<Array>(v_);
    a.push_back(std::move(value));
    return a.back();
}

void Json::dumpTo(std::string& out) const {
    // The case numbers are positions in the variant declared in the header; reordering its types
    // means renumbering these cases.
    switch (v_.index()) {
    case 0: out += "null"; break;
    case 1: out += std::get<bool>(v_) ? "true" : "false"; break;
    case 2: out += std::to_string(std::get<int64_t>(v_)); break;
    case 3: {
        char buf[32];
        // Writes the shortest digits that read back as the same double, at most 24 characters. 2.0
        // becomes "2", which parses as an integer.
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
        out.append(buf, r.ptr);
        break;
    }
    case 4: quote(out, std::get<std::string>(v_)); break;
    case 5: {
        out += '[';
        bool first = true;
        for (const Json& e : std::get<Array>(v_)) {
            if (!first) out += ',';
            first = false;
            e.dumpTo(out);
        }
        out += ']';
        break;
    }
    default: {
        out += '{';
        bool first = true;
        for (const auto& [k, e] : std::get<Object>(v_)) {
            if (!first) out += ',';
            first = false;
            quote(out, k);
            out += ':';
            e.dumpTo(out);
        }
        out += '}';
    }
    }
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

Json Json::parse(std::string_view text) {
    if (text.size() > kMaxText) throw vbError(vberr::InvalidCall, "JSON: text too long");
    return Parser(text).document();
}

}  // namespace orv::forms
