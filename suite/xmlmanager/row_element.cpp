/*
 * Translates both ways between the columns of a row element and the values of recordset fields.
 * Reading takes two steps: columnValues or columnValue lifts the raw text, or Null, out of the
 * element, and valueFromText converts that text by the field's type. textOfValue goes the other
 * way, and formatDate and parseDate share one fixed date layout so that the two directions agree.
 * A malformed row raises kBadDocument and an unusable value kBadValue, while the small parsers
 * report failure by returning nothing. No state is kept between calls.
 */
#include "suite/xmlmanager/row_element.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/ado/data_type.h"
#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "suite/db/message_text.h"
#include "suite/interfaces/xml_manager.h"

namespace orv::xmlmanager {
namespace {

// Errors raised here carry the same source name as those of xml_utility.cpp.
constexpr const char* kRowSource = "ORVXmlManager.clsXmlUtility";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a view into the caller's text, which must outlive the result.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// An absent attribute and any mark other than "true" or "1" mean not null. Case and surrounding
// blanks are ignored, so " TRUE " counts. Callers drop the text of a marked column.
bool markedNull(const xml::Node& column) {
    Variant mark = column.getAttribute(kNullAttribute);
    if (mark.isNull()) return false;
    std::string m = vb::LCase(trimmed(mark.asString()));
    return m == "true" || m == "1";
}

// A column holds text only: elements, entity references and processing
// instructions inside it are no value.
bool holdsElements(const xml::Node& n) {
    // Comments are let through, so a column may carry a remark beside its text.
    for (const xml::Node& c : n.childNodes()) {
        xml::NodeType t = c.nodeType();
        if (t != xml::NodeType::Text && t != xml::NodeType::CDataSection && t != xml::NodeType::Comment) return true;
    }
    return false;
}

// Attributes in a namespace (xml:space, xmlns) are markup, never columns.
bool isColumnName(const std::string& name) { return name.find(':') == std::string::npos && name != "xmlns"; }

// A decimal number with "." as its point and an optional exponent; nothing otherwise.
std::optional<double> decimalNumber(std::string_view s) {
    // std::from_chars does not accept a leading plus sign, so it is taken off first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // The character check also keeps out "inf" and "nan", which std::from_chars would otherwise
    // read as numbers.
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Parsing must use up the whole text: "1.5e" stops before the "e" and is refused. "1e999"
    // fails through ec because no double can hold it.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int32_t> digits(std::string_view s, size_t at, size_t n) {
    // Asking beyond the end gives nothing, which lets parseDate probe short texts without checking
    // their length first.
    if (at + n > s.size()) return std::nullopt;
    int32_t v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool isIntegerType(ado::DataType t) {
    using ado::DataType;
    return t == DataType::SmallInt || t == DataType::Integer || t == DataType::TinyInt ||
           t == DataType::UnsignedTinyInt || t == DataType::BigInt;
}
bool isDecimalType(ado::DataType t) {
    using ado::DataType;
    return t == DataType::Single || t == DataType::Double || t == DataType::Currency || t == DataType::Decimal ||
           t == DataType::Numeric;
}
bool isDateType(ado::DataType t) {
    using ado::DataType;
    return t == DataType::Date || t == DataType::DBDate || t == DataType::DBTime || t == DataType::DBTimeStamp;
}

// A value the column cannot take, by the catalogue's message `why` (column, value).
[[noreturn]] void refuse(const std::string& text, const ado::FieldInfo& field, int32_t why) {
    throw ComError(kBadValue, db::messageText(why, {field.name, text}), kRowSource);
}

// The stored form of a value already of the right kind (ranges checked by the recordset's rules).
Variant stored(const Variant& v, const std::string& text, const ado::FieldInfo& field, int32_t why) {
    // A failure of the conversion is raised again as kBadValue, with the column and the original
    // text in the message.
    try {
        return ado::coerce(v, field.type);
    } catch (const ComError&) {
        refuse(text, field, why);
    }
}

}  // namespace

std::optional<int64_t> wholeNumber(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    // The caller trims: " 12" gives nothing, and neither does "12.0", where parsing stops at the
    // point. A number beyond 64 bits fails through ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::vector<ColumnValue> columnValues(const xml::Node& row) {
    std::vector<ColumnValue> out;
    // Elements and attributes both go through add, so a column given once as an element and once
    // as an attribute is also caught as a duplicate.
    auto add = [&](std::string name, Variant value) {
        for (const auto& c : out)
            if (sameName(c.name, name))
                throw ComError(kBadDocument, "La colonna " + name + " è data due volte nell'elemento " + row.nodeName(),
                               kRowSource);
        out.push_back(ColumnValue{std::move(name), std::move(value)});
    };
    for (const xml::Node& c : row.childNodes()) {
        if (c.nodeType() != xml::NodeType::Element) continue;
        if (holdsElements(c))
            throw ComError(kBadDocument,
                           "La colonna " + c.nodeName() + " dell'elemento " + row.nodeName() +
                               " contiene altri elementi, non un valore",
                           kRowSource);
        // Marked null and merely empty stay distinct here: an empty element yields "", which
        // valueFromText keeps for a text field and turns into Null for other types.
        add(c.nodeName(), markedNull(c) ? Variant(Null{}) : Variant(c.text()));
    }
    for (const xml::Node& a : row.attributes())
        if (isColumnName(a.nodeName())) add(a.nodeName(), Variant(a.text()));
    return out;
}

std::optional<Variant> columnValue(const xml::Node& row, std::string_view column) {
    // Unlike columnValues, this stops at the first match: a later duplicate is not noticed, and
    // only the matching child is checked for markup.
    for (const xml::Node& c : row.childNodes()) {
        if (c.nodeType() != xml::NodeType::Element || !sameName(c.nodeName(), column)) continue;
        if (holdsElements(c))
            throw ComError(kBadDocument,
                           "La colonna " + c.nodeName() + " dell'elemento " + row.nodeName() +
                               " contiene altri elementi, non un valore",
                           kRowSource);
        return markedNull(c) ? Variant(Null{}) : Variant(c.text());
    }
    for (const xml::Node& a : row.attributes())
        if (isColumnName(a.nodeName()) && sameName(a.nodeName(), column)) return Variant(a.text());
    return std::nullopt;
}

Variant valueFromText(const std::string& text, const ado::FieldInfo& field) {
    const ado::DataType t = field.type;
    if (ado::isTextType(t)) {
        // A defined size of zero or less means no limit. Text is stored as it stands, blanks
        // included.
        if (field.definedSize > 0 && vb::Len(text) > field.definedSize)
            throw ComError(kBadValue,
                           db::messageText(db::msg::TooLong, {field.name, std::to_string(field.definedSize)}),
                           kRowSource);
        return Variant(text);
    }
    const std::string_view s = trimmed(text);
    if (s.empty()) return Variant(Null{});
    if (isIntegerType(t)) {
        // Parsing in 64 bits separates two errors: "3000000000" is a whole number but out of
        // range, while "12.5" is not whole. The 32-bit limit holds for every integer type, BigInt
        // included; narrower types are left to the coercion in stored.
        auto v = wholeNumber(s);
        if (!v) refuse(text, field, db::msg::NotAWhole);
        if (*v < INT32_MIN || *v > INT32_MAX) refuse(text, field, db::msg::OutOfRange);
        return stored(Variant(static_cast<int32_t>(*v)), text, field, db::msg::OutOfRange);
    }
    if (isDecimalType(t)) {
        if (t == ado::DataType::Currency) {
            // For currency the parse only checks the spelling. The text itself is coerced, so its
            // digits do not pass through a double and lose precision.
            if (!decimalNumber(s)) refuse(text, field, db::msg::NotANumber);
            return stored(Variant(std::string(s)), text, field, db::msg::OutOfRange);
        }
        auto v = decimalNumber(s);
        if (!v) refuse(text, field, db::msg::NotANumber);
        return stored(Variant(*v), text, field, db::msg::OutOfRange);
    }
    if (isDateType(t)) {
        auto d = parseDate(s);
        if (!d) refuse(text, field, db::msg::NotADate);
        return Variant(*d);
    }
    if (t == ado::DataType::Boolean) {
        std::string l = vb::LCase(s);
        // "-1" is accepted because that is the numeric value of True in Visual Basic.
        if (l == "true" || l == "1" || l == "-1") return Variant(true);
        if (l == "false" || l == "0") return Variant(false);
        refuse(text, field, db::msg::NotABoolean);
    }
    // Types not handled above get the original text, untrimmed, and ado::coerce decides.
    return stored(Variant(text), text, field, db::msg::OutOfRange);
}

std::optional<std::string> textOfValue(const Variant& value) {
    const Variant& v = value.deref();
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return std::nullopt;
    case VarType::Boolean: return std::string(v.asBool() ? "true" : "false");
    case VarType::Date: return formatDate(v.asDate());
    case VarType::String: return v.asString();
    case VarType::Object:
    case VarType::Array:
    case VarType::Error: throw vbError(vberr::TypeMismatch, "a " + v.typeName() + " has no text form", kRowSource);
    case VarType::Double: {
        // The shortest text that reads back as the same double, without an exponent.
        char buf[400];
        // Fixed notation of the smallest doubles takes over 320 characters, so the buffer must
        // stay well above that.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.asDouble(), std::chars_format::fixed);
        if (ec != std::errc()) return vb::fixedText(v);
        return std::string(buf, end);
    }
    default: return vb::fixedText(v);  // integers, currency: "." as decimal point
    }
}

// In this format "nn" stands for minutes, since "mm" is the month.
std::string formatDate(Date d) { return vb::Format(Variant(d), "yyyy-mm-dd hh:nn:ss"); }

// Fields sit at fixed positions: in "2024-03-05 14:07:09" the year starts at 0, month at 5, day at
// 8, hour at 11, minutes at 14 and seconds at 17. "2024-3-05" therefore fails.
std::optional<Date> parseDate(std::string_view s) {
    auto y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    // The order matters: once the day is read, the text has at least 10 characters, so s[4] and
    // s[7] exist. Years below 100 are refused because DateSerial reads them as short forms of
    // later years.
    if (!y || !m || !d || s[4] != '-' || s[7] != '-' || *y < 100) return std::nullopt;
    int32_t hh = 0, nn = 0, ss = 0;
    if (s.size() > 10) {
        if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
        auto h = digits(s, 11, 2), n = digits(s, 14, 2);
        if (!h || !n || s.size() < 16 || s[13] != ':') return std::nullopt;
        hh = *h;
        nn = *n;
        if (s.size() > 16) {
            auto sec = digits(s, 17, 2);
            // Exactly 19 characters are required, so fractions of a second or a time zone make the
            // text invalid.
            if (s[16] != ':' || !sec || s.size() != 19) return std::nullopt;
            ss = *sec;
        }
        if (hh > 23 || nn > 59 || ss > 59) return std::nullopt;
    }
    if (*m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    Date day = vb::DateSerial(*y, *m, *d);
    if (vb::Day(Variant(day)) != *d) return std::nullopt;  // 31/04 and the like roll over: refused
    double time = vb::TimeSerial(hh, nn, ss).serial;
    // In an OLE date the fraction counts away from zero, even for days before 30 December 1899.
    // Day -1 at 06:00 is thus -1.25, not -0.75.
    return Date{day.serial >= 0 ? day.serial + time : day.serial - time};
}

}  // namespace orv::xmlmanager
