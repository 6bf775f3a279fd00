#include "host/value_text.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/com/safe_array.h"
#include "platform/com/vb.h"

namespace orv::host {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

[[noreturn]] void bad(std::string_view text, const char* why) {
    throw vbError(vberr::InvalidCall, std::string(why) + " in argument " + std::string(text), "orvhost");
}

bool isNumberText(std::string_view s, bool& integral) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    integral = true;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        integral = false;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == s.size();
}

std::string unquote(std::string_view s) {
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Splits the inside of [...] at the commas that stand outside quotes and brackets.
std::vector<std::string_view> splitElements(std::string_view whole, std::string_view inner) {
    std::vector<std::string_view> out;
    int depth = 0;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth < 0) bad(whole, "unbalanced ]");
        } else if (c == ',' && depth == 0) {
            out.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted) bad(whole, "unterminated quote");
    if (depth != 0) bad(whole, "unbalanced [");
    out.push_back(inner.substr(start));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

Variant parseValue(std::string_view text) {
    std::string key = lower(text);
    if (key == "null") return Variant(Null{});
    if (key == "empty") return Variant();
    if (key == "missing") return Variant::missing();
    if (key == "nothing") return Variant::nothing();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return Variant(unquote(text));
    if (!text.empty() && text.front() == '"') bad(text, "unterminated quote");
    if (!text.empty() && text.front() == '[') {
        if (text.back() != ']') bad(text, "unbalanced [");
        std::string_view inner = trim(text.substr(1, text.size() - 2));
        std::vector<Variant> items;
        if (!inner.empty())
            for (std::string_view e : splitElements(text, inner)) items.push_back(parseValue(trim(e)));
        SafeArray a(0, static_cast<int32_t>(items.size()) - 1);
        for (size_t i = 0; i < items.size(); ++i) a.at(static_cast<int32_t>(i)) = std::move(items[i]);
        return Variant(std::move(a));
    }
    bool integral = false;
    if (isNumberText(text, integral)) {
        std::string s(text);
        if (integral) {
            errno = 0;
            long long n = std::strtoll(s.c_str(), nullptr, 10);
            if (errno == 0 && n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
        }
        return Variant(std::strtod(s.c_str(), nullptr));
    }
    return Variant(std::string(text));
}

std::string formatValue(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::String: return quote(v.asString());
    case VarType::Error:
        if (v.isMissing()) return "Missing";
        return "Error " + hexNumber(v.asError().scode);
    case VarType::Object: return v.isNothing() ? "Nothing" : "<" + v.typeName() + ">";
    case VarType::Array: {
        const SafeArray& a = v.asArray();
        if (!a.allocated()) return "[]";
        std::string out = "[";
        if (a.dims() == 1) {
            for (int32_t i = a.lbound(); i <= a.ubound(); ++i) out += (i > a.lbound() ? "," : "") + formatValue(a.at(i));
        } else {
            for (int32_t i = a.lbound(1); i <= a.ubound(1); ++i) {
                out += i > a.lbound(1) ? ",[" : "[";
                for (int32_t j = a.lbound(2); j <= a.ubound(2); ++j)
                    out += (j > a.lbound(2) ? "," : "") + formatValue(a.at(i, j));
                out += "]";
            }
        }
        return out + "]";
    }
    default: return vb::fixedText(v);  // read back by parseValue: "." as decimal point
    }
}

std::string typeName(VarType t) {
    // A declared type of IUnknown reads as such in a member listing.
    return t == VarType::Unknown ? "IUnknown" : varTypeName(t);
}

}  // namespace orv::host
