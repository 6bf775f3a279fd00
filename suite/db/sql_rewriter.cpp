// Tokenizer and rule table of the SQL dialect rewriter.
#include "suite/db/sql_rewriter.h"

#include <algorithm>
#include <cctype>

namespace orv::db {
namespace {

bool wordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Index of the next token that is not space or comment, or tokens.size().
size_t nextSolid(const std::vector<Token>& t, size_t i) {
    while (i < t.size() && (t[i].kind == TokenKind::Space || t[i].kind == TokenKind::Comment)) ++i;
    return i;
}

struct Context {
    Engine engine;
    std::span<const Variant> params;
    int markers = 0;
};

// ISNULL(a, b) is COALESCE(a, b); the postfix operator "x ISNULL" is left alone.
void isnullCall(std::vector<Token>& t, Context&) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Word || !same(t[i].text, "ISNULL")) continue;
        size_t j = nextSolid(t, i + 1);
        if (j < t.size() && t[j].text == "(") t[i].text = "COALESCE";
    }
}

// PostgreSQL cannot infer the type of a bare parameter in a select list: give
// it the type of the value bound there.
void selectListCasts(std::vector<Token>& t, Context& cx) {
    std::vector<bool> inList{false};
    int marker = 0;
    for (auto& tok : t) {
        if (tok.kind == TokenKind::Punct && tok.text == "(") {
            inList.push_back(inList.back());
        } else if (tok.kind == TokenKind::Punct && tok.text == ")") {
            if (inList.size() > 1) inList.pop_back();
        } else if (tok.kind == TokenKind::Word) {
            if (same(tok.text, "SELECT")) inList.back() = true;
            else if (inList.back()) {
                static constexpr std::string_view kEnds[] = {"FROM",  "WHERE",     "GROUP",     "ORDER", "HAVING",
                                                             "UNION", "INTERSECT", "EXCEPT",    "LIMIT", "INTO",
                                                             "OFFSET", "WINDOW",   "RETURNING"};
                for (auto e : kEnds)
                    if (same(tok.text, e)) inList.back() = false;
            }
        } else if (tok.kind == TokenKind::Marker) {
            size_t k = static_cast<size_t>(marker++);
            if (!inList.back()) continue;
            const char* type = "text";
            if (k < cx.params.size()) {
                switch (cx.params[k].type()) {
                    case VarType::Integer: case VarType::Long: case VarType::Boolean: case VarType::Byte:
                        type = "integer"; break;
                    case VarType::Double: case VarType::Single: type = "double precision"; break;
                    case VarType::Currency: case VarType::Decimal: type = "numeric"; break;
                    case VarType::Date: type = "timestamp"; break;
                    default: break;
                }
            }
            tok.text = std::string("CAST(") + tok.text + " AS " + type + ")";
        }
    }
}

// Positional markers: "?" stays on SQLite; PostgreSQL numbers them $1, $2, ...
// A word or number written against a marker ("?1", "a?") is kept apart from
// the $n that replaces it, so the two never read as one token.
void numberMarkers(std::vector<Token>& t, Context& cx) {
    auto solid = [&](size_t i) { return i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::Number); };
    for (size_t i = 0; i < t.size(); ++i) {
        auto& tok = t[i];
        if (tok.kind != TokenKind::Marker) continue;
        ++cx.markers;
        if (cx.engine != Engine::PostgreSQL) continue;
        auto pos = tok.text.find('?');
        tok.text.replace(pos, 1, "$" + std::to_string(cx.markers));
        if (i > 0 && solid(i - 1)) tok.text.insert(0, " ");
        if (solid(i + 1)) tok.text += " ";
    }
}

// "FOR UPDATE" at the end of a select locks its rows on PostgreSQL; SQLite
// has no row locks (a transaction holds the database's write lock already)
// and no such clause, so there it goes.
void forUpdateLock(std::vector<Token>& t, Context&) {
    size_t last = t.size();
    auto previousSolid = [&](size_t i) {
        while (i > 0 && (t[i - 1].kind == TokenKind::Space || t[i - 1].kind == TokenKind::Comment ||
                         (t[i - 1].kind == TokenKind::Punct && t[i - 1].text == ";")))
            --i;
        return i;  // one past the solid token, 0 when none
    };
    const size_t update = previousSolid(last);
    if (update == 0 || t[update - 1].kind != TokenKind::Word || !same(t[update - 1].text, "UPDATE")) return;
    const size_t forWord = previousSolid(update - 1);
    if (forWord == 0 || t[forWord - 1].kind != TokenKind::Word || !same(t[forWord - 1].text, "FOR")) return;
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(forWord - 1), t.begin() + static_cast<std::ptrdiff_t>(update));
}

struct Rule {
    const char* name;
    bool sqlite, postgres;
    void (*apply)(std::vector<Token>&, Context&);
};

// The rules, in the order they run; each later dialect need is one more row.
constexpr Rule kRules[] = {
    {"ISNULL(a,b) -> COALESCE(a,b)", true, true, isnullCall},
    {"select-list parameter cast", false, true, selectListCasts},
    {"FOR UPDATE row lock (SQLite: none)", true, false, forUpdateLock},
    {"positional markers", true, true, numberMarkers},
};

bool applies(const Rule& r, Engine e) { return e == Engine::SQLite ? r.sqlite : r.postgres; }

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0, n = s.size();
    auto push = [&](TokenKind k, size_t end) {
        out.push_back({k, std::string(s.substr(i, end - i))});
        i = end;
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t j = i + 1;
        if (std::isspace(c)) {
            while (j < n && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            push(TokenKind::Space, j);
        } else if (c == '-' && j < n && s[j] == '-') {
            while (j < n && s[j] != '\n') ++j;
            push(TokenKind::Comment, j);
        } else if (c == '/' && j < n && s[j] == '*') {
            auto e = s.find("*/", j + 1);
            push(TokenKind::Comment, e == std::string_view::npos ? n : e + 2);
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            // A doubled closing quote inside stays part of the literal.
            while (j < n) {
                if (s[j] == close) {
                    if (close != ']' && j + 1 < n && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            push(c == '\'' ? TokenKind::String : TokenKind::QuotedName, j);
        } else if (wordStart(c)) {
            while (j < n && wordChar(static_cast<unsigned char>(s[j]))) ++j;
            push(TokenKind::Word, j);
        } else if (std::isdigit(c) || (c == '.' && j < n && std::isdigit(static_cast<unsigned char>(s[j])))) {
            while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            push(TokenKind::Number, j);
        } else if (c == '?') {
            push(TokenKind::Marker, j);
        } else {
            push(TokenKind::Punct, j);
        }
    }
    return out;
}

RewrittenSql rewriteSql(std::string_view sql, Engine engine, std::span<const Variant> params) {
    auto tokens = tokenize(sql);
    Context cx{engine, params};
    for (const auto& r : kRules)
        if (applies(r, engine)) r.apply(tokens, cx);
    RewrittenSql out;
    out.sql.reserve(sql.size() + 16);
    for (const auto& t : tokens) out.sql += t.text;
    out.markers = cx.markers;
    return out;
}

std::vector<std::string> rewriteRules(Engine engine) {
    std::vector<std::string> names;
    for (const auto& r : kRules)
        if (applies(r, engine)) names.emplace_back(r.name);
    return names;
}

std::vector<std::string> spelledNames(std::string_view sql) {
    std::vector<std::string> names;
    for (auto& t : tokenize(sql))
        if (t.kind == TokenKind::Word) names.push_back(std::move(t.text));
        else if (t.kind == TokenKind::QuotedName && t.text.size() >= 2)
            names.push_back(t.text.substr(1, t.text.size() - 2));
    return names;
}

}  // namespace orv::db
