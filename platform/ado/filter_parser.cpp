#include "filter_parser.h"

#include <charconv>

#include "ado_error.h"
#include "platform/com/vb.h"

namespace orv::ado {

namespace {

bool isNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    Criteria run() {
        skip();
        if (at_end()) fail("empty criteria");
        Criteria c;
        c.text = std::string(s_);
        c.groups = parseOr();
        skip();
        if (!at_end()) fail("unexpected text");
        return c;
    }

private:
    using Groups = std::vector<std::vector<Clause>>;

    Groups parseOr() {
        Groups all = parseAnd();
        while (keyword("OR")) {
            Groups more = parseAnd();
            for (auto& g : more) all.push_back(std::move(g));
        }
        return all;
    }

    Groups parseAnd() {
        size_t start = i_;
        std::vector<Groups> factors;
        factors.push_back(parsePrimary());
        while (keyword("AND")) factors.push_back(parsePrimary());
        if (factors.size() == 1) return std::move(factors.front());
        std::vector<Clause> group;
        for (auto& f : factors) {
            if (f.size() != 1) {
                i_ = start;
                fail("a group joined by OR cannot be joined to another clause with AND");
            }
            for (auto& c : f.front()) group.push_back(std::move(c));
        }
        return Groups{std::move(group)};
    }

    Groups parsePrimary() {
        skip();
        if (peek() == '(') {
            ++i_;
            Groups g = parseOr();
            skip();
            if (peek() != ')') fail("')' expected");
            ++i_;
            return g;
        }
        return Groups{{parseClause()}};
    }

    Clause parseClause() {
        Clause c;
        c.field = parseName();
        skip();
        c.op = parseOp();
        skip();
        parseValue(c);
        if (c.kind == Clause::Kind::Null && c.op != CompareOp::Eq && c.op != CompareOp::Ne)
            fail("Null can only be compared with = or <>");
        if (c.op == CompareOp::Like && c.kind != Clause::Kind::Text) fail("LIKE needs a quoted text");
        return c;
    }

    std::string parseName() {
        skip();
        if (peek() == '[') {
            size_t close = s_.find(']', i_ + 1);
            if (close == std::string_view::npos) fail("']' expected");
            std::string name(s_.substr(i_ + 1, close - i_ - 1));
            if (name.empty()) fail("empty field name");
            i_ = close + 1;
            return name;
        }
        size_t b = i_;
        while (!at_end() && isNameChar(s_[i_])) ++i_;
        if (b == i_) fail("field name expected");
        std::string_view w = s_.substr(b, i_ - b);
        if (sameWord(w, "AND") || sameWord(w, "OR") || sameWord(w, "LIKE") || sameWord(w, "NULL")) {
            i_ = b;
            fail("field name expected");
        }
        return std::string(w);
    }

    CompareOp parseOp() {
        char c = peek();
        if (c == '=') { ++i_; return CompareOp::Eq; }
        if (c == '<') {
            ++i_;
            if (peek() == '>') { ++i_; return CompareOp::Ne; }
            if (peek() == '=') { ++i_; return CompareOp::Le; }
            return CompareOp::Lt;
        }
        if (c == '>') {
            ++i_;
            if (peek() == '=') { ++i_; return CompareOp::Ge; }
            return CompareOp::Gt;
        }
        if (keyword("LIKE")) return CompareOp::Like;
        fail("comparison operator expected");
    }

    void parseValue(Clause& c) {
        char ch = peek();
        if (ch == '\'') {
            ++i_;
            std::string text;
            for (;;) {
                if (at_end()) fail("unterminated text");
                char x = s_[i_++];
                if (x == '\'') {
                    if (peek() == '\'') { text += '\''; ++i_; continue; }
                    break;
                }
                text += x;
            }
            c.kind = Clause::Kind::Text;
            c.value = Variant(std::move(text));
            return;
        }
        if (ch == '#') {
            size_t close = s_.find('#', i_ + 1);
            if (close == std::string_view::npos) fail("unterminated #");
            std::string_view inner = s_.substr(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            Date d;
            if (parseHashDate(inner, d)) {
                c.kind = Clause::Kind::Date;
                c.value = Variant(d);
            } else {
                c.kind = Clause::Kind::Text;  // #'1'# stands for the text '1'
                c.value = Variant(std::string(inner));
            }
            return;
        }
        if (ch == '+' || ch == '-' || ch == '$' || ch == '.' || (ch >= '0' && ch <= '9')) {
            size_t b = i_;
            std::string digits;
            if (ch == '+' || ch == '-') { digits += ch; ++i_; }
            if (peek() == '$') ++i_;
            while (!at_end() && (isNameChar(s_[i_]) || s_[i_] == '.' ||
                                 ((s_[i_] == '+' || s_[i_] == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
                digits += s_[i_++];
            double d = 0;
            auto [p, ec] = std::from_chars(digits.data() + (digits[0] == '+' ? 1 : 0), digits.data() + digits.size(), d);
            if (ec != std::errc() || p != digits.data() + digits.size() || digits == "+" || digits == "-") {
                i_ = b;
                fail("malformed number");
            }
            c.kind = Clause::Kind::Number;
            c.value = Variant(d);
            return;
        }
        if (keyword("NULL")) {
            c.kind = Clause::Kind::Null;
            c.value = Variant(Null{});
            return;
        }
        fail("value expected");
    }

    bool keyword(std::string_view w) {
        skip();
        if (s_.size() - i_ < w.size() || !sameWord(s_.substr(i_, w.size()), w)) return false;
        if (i_ + w.size() < s_.size() && isNameChar(s_[i_ + w.size()])) return false;
        i_ += w.size();
        return true;
    }

    void skip() {
        while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    bool at_end() const { return i_ >= s_.size(); }
    char peek() const { return at_end() ? '\0' : s_[i_]; }

    [[noreturn]] void fail(const std::string& why) const {
        std::string near = at_end() ? std::string("end of text") : "\"" + std::string(s_.substr(i_, 40)) + "\"";
        throw adoError(err::BadArgument, "filter \"" + std::string(s_) + "\": " + why + " at " + near);
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Up to `max` numbers separated by `sep`; false on anything else.
bool numbers(std::string_view s, char sep, int (&out)[3], int count) {
    int k = 0;
    size_t i = 0;
    while (k < count) {
        size_t b = i;
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - b < 5) v = v * 10 + (s[i++] - '0');
        if (i == b) return false;
        out[k++] = v;
        if (k < count) {
            if (i >= s.size() || s[i] != sep) return false;
            ++i;
        }
    }
    return i == s.size();
}

bool validDay(int y, int m, int d) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

bool parseHashDate(std::string_view s, Date& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    std::string_view datePart = s, timePart;
    if (size_t sp = s.find_first_of(" T"); sp != std::string_view::npos) {
        datePart = s.substr(0, sp);
        timePart = s.substr(sp + 1);
        while (!timePart.empty() && timePart.front() == ' ') timePart.remove_prefix(1);
    }
    int n[3] = {0, 0, 0};
    int y, m, d;
    if (numbers(datePart, '-', n, 3)) {
        y = n[0], m = n[1], d = n[2];
    } else if (numbers(datePart, '/', n, 3)) {
        m = n[0], d = n[1], y = n[2];
        if (m > 12 && d <= 12) std::swap(m, d);
    } else {
        return false;
    }
    if (!validDay(y, m, d)) return false;
    int hh = 0, mi = 0, ss = 0;
    if (!timePart.empty()) {
        int t[3] = {0, 0, 0};
        if (numbers(timePart, ':', t, 3)) hh = t[0], mi = t[1], ss = t[2];
        else if (numbers(timePart, ':', t, 2)) hh = t[0], mi = t[1];
        else return false;
        if (hh > 23 || mi > 59 || ss > 59) return false;
    }
    out = Date{vb::DateSerial(y, m, d).serial + (hh * 3600 + mi * 60 + ss) / 86400.0};
    return true;
}

Criteria parseCriteria(std::string_view text) { return Parser(text).run(); }

BoundCriteria::BoundCriteria(const Criteria& c, const FieldResolver& resolve) {
    for (const auto& group : c.groups) {
        std::vector<Test> tests;
        for (const Clause& cl : group) {
            FieldRef f = resolve(cl.field);
            Test t;
            t.field = f.index;
            t.op = cl.op;
            if (cl.kind == Clause::Kind::Null) {
                t.nullTest = true;
            } else if (cl.op == CompareOp::Like) {
                std::string p = cl.value.asString();
                bool lead = !p.empty() && (p.front() == '*' || p.front() == '%');
                if (lead) p.erase(0, 1);
                bool trail = !p.empty() && (p.back() == '*' || p.back() == '%');
                if (trail) p.pop_back();
                if (p.find_first_of("*%") != std::string::npos || (lead && !trail))
                    throw adoError(err::BadArgument, "filter \"" + c.text +
                                                         "\": LIKE takes * or % only at the end, or at the start "
                                                         "and the end");
                t.like = lead ? Like::Contains : (trail ? Like::Prefix : Like::Exact);
                t.pattern = lower(p);
            } else {
                try {
                    Variant v = cl.value;
                    // A bare number against text compares with the number's text.
                    if (cl.kind == Clause::Kind::Number && isTextType(f.type)) v = Variant(vb::fixedText(v));
                    else if (cl.kind == Clause::Kind::Date && isTextType(f.type)) v = Variant(vb::CStr(v));
                    t.value = f.type == DataType::Variant ? v : coerce(v, f.type);
                } catch (const ComError&) {
                    throw adoError(err::BadArgument, "filter \"" + c.text + "\": the value " +
                                                         cl.value.debugString() + " does not suit the field " +
                                                         cl.field);
                }
            }
            tests.push_back(std::move(t));
        }
        groups_.push_back(std::move(tests));
    }
}

namespace {
bool ordered(CompareOp op, int c) {
    switch (op) {
    case CompareOp::Eq: return c == 0;
    case CompareOp::Ne: return c != 0;
    case CompareOp::Lt: return c < 0;
    case CompareOp::Gt: return c > 0;
    case CompareOp::Le: return c <= 0;
    case CompareOp::Ge: return c >= 0;
    default: return false;
    }
}
}  // namespace

bool BoundCriteria::like(const Test& t, std::string_view s) {
    const std::string& p = t.pattern;  // already lower case
    auto at = [&](size_t from) {
        for (size_t k = 0; k < p.size(); ++k) {
            char c = s[from + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != p[k]) return false;
        }
        return true;
    };
    switch (t.like) {
    case Like::Exact: return s.size() == p.size() && at(0);
    case Like::Prefix: return s.size() >= p.size() && at(0);
    default:
        for (size_t i = 0; i + p.size() <= s.size(); ++i)
            if (at(i)) return true;
        return false;
    }
}

bool BoundCriteria::test(const Test& t, const Variant& raw) {
    const Variant& v = raw.deref();
    bool isNull = v.isNull() || v.isEmpty();
    if (t.nullTest) return (t.op == CompareOp::Eq) == isNull;
    if (isNull) return false;
    if (t.like != Like::None) {
        if (v.isString()) return like(t, v.asString());
        try {
            return like(t, vb::fixedText(v));
        } catch (const ComError&) {
            return false;
        }
    }
    return ordered(t.op, compareValues(v, t.value));
}

bool BoundCriteria::test(const Test& t, const Cell& c) {
    if (c.kind() == Cell::Kind::Boxed) return test(t, *c.box());
    bool isNull = c.isNullish();
    if (t.nullTest) return (t.op == CompareOp::Eq) == isNull;
    if (isNull) return false;
    if (t.like != Like::None) return c.isText() ? like(t, c.text()) : test(t, c.value());
    return ordered(t.op, compareValues(c, t.value));
}

template <class Row>
bool BoundCriteria::matchesRow(const Row& row) const {
    for (const auto& group : groups_) {
        bool all = true;
        for (const Test& t : group) {
            if (!test(t, row[static_cast<size_t>(t.field)])) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

bool BoundCriteria::matches(const std::vector<Variant>& row) const { return matchesRow(row); }

bool BoundCriteria::matches(std::span<const Cell> row) const { return matchesRow(row); }

}  // namespace orv::ado
