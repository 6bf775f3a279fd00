/*
 * Answers repeated reads from recordsets kept earlier. keep sorts a result by its statement's
 * text: a read that can return no row goes to empty_, a plain read of a configuration table to
 * configuration_. find looks in the same order and hands out copies, so the kept recordset stays
 * with the cache. wrote, wroteTable and closed remove what has gone out of date. The text tests
 * work on a rough split into tokens and refuse forms they do not recognise, which costs only
 * another trip to the engine.
 */
#include "suite/db/read_cache.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/com/names.h"
#include "platform/com/vb.h"

namespace orv::db {
namespace {

constexpr std::array<std::string_view, 2> kConfigurationTables{"SY_EVENTI", "SY_REGOLE_VALIDAZIONE"};
// The reads of the configuration tables are short; longer texts are not looked into.
constexpr size_t kShortRead = 512;
// mayNameConfiguration turns away texts without this prefix, so a table named otherwise would
// never be recognised.
static_assert(kConfigurationTables[0].starts_with("SY_") && kConfigurationTables[1].starts_with("SY_"));

// The words and signs of a statement, as views of its text; a quoted
// literal or name is one token. Words compare without regard to case (is).
std::vector<std::string_view> tokens(std::string_view sql) {
    std::vector<std::string_view> out;
    out.reserve(sql.size() / 6);
    auto word = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
    for (size_t i = 0; i < sql.size();) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '\'' || c == '"') {
            size_t j = i + 1;
            // A doubled quote is skipped as a pair: 'it''s' (7 characters) ends at index 6 and
            // stays one token. An unclosed quote runs to the end of the text, where substr clips
            // the length.
            while (j < sql.size() && !(sql[j] == static_cast<char>(c) && (j + 1 >= sql.size() || sql[j + 1] != static_cast<char>(c))))
                j += sql[j] == static_cast<char>(c) ? 2 : 1;
            out.push_back(sql.substr(i, j + 1 - i));
            i = j + 1;
        } else if (word(c)) {
            size_t j = i;
            while (j < sql.size() && (word(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
            out.push_back(sql.substr(i, j - i));
            i = j;
        } else {
            out.push_back(sql.substr(i, 1));
            ++i;
        }
    }
    return out;
}

bool is(std::string_view token, std::string_view word) { return sameName(token, word); }

bool anyOf(const std::vector<std::string_view>& t, std::initializer_list<std::string_view> words) {
    for (const auto& w : t)
        for (auto x : words)
            if (is(w, x)) return true;
    return false;
}

// Case-insensitive: whether `text` holds `word`.
bool mentions(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (sameName(text.substr(i, word.size()), word)) return true;
    return false;
}

// Appends to the text, for each value, a NUL, its type name, a colon and its text; the type keeps
// a number 1 apart from a string "1". Without values the key is the statement itself.
std::string keyOf(std::string_view sql, std::span<const Variant> params) {
    std::string key(sql);
    for (const auto& v : params) {
        key += '\0';
        key += v.typeName();
        key += ':';
        key += vb::textOf(v);
    }
    return key;
}

}  // namespace

namespace {
// Texts judged by readsNothing, kept per thread: the same few come back on every save.
constexpr size_t kJudgedTexts = 256;

bool judgedReadsNothing(std::string_view sql) {
    const auto t = tokens(sql);
    if (t.empty() || !is(t.front(), "SELECT") || anyOf(t, {"UNION", "INTERSECT", "EXCEPT"})) return false;
    size_t where = t.size();
    for (size_t i = t.size(); i-- > 0;)
        if (is(t[i], "WHERE")) {
            where = i;
            break;
        }
    // "SELECT * FROM T WHERE 1=2" gives 8 tokens with where at 4, so where + 3 is 7 and rest
    // becomes 8: true. With "OR x = 1" behind it, rest finds OR instead of ORDER and the answer is
    // false.
    if (where + 3 >= t.size()) return false;
    if (t[where + 1] != "1" || t[where + 2] != "=" || t[where + 3] != "2") return false;
    size_t rest = where + 4;
    if (rest == t.size()) return true;
    if (rest + 1 >= t.size() || !is(t[rest], "ORDER") || !is(t[rest + 1], "BY")) return false;
    for (size_t i = rest + 2; i < t.size(); ++i)
        if (t[i] == "(" || t[i] == ")" || is(t[i], "WHERE") || is(t[i], "FROM") || is(t[i], "SELECT")) return false;
    return true;
}
}  // namespace

bool readsNothing(std::string_view sql) {
    if (sql.find("1 = 2") == std::string_view::npos && sql.find("1=2") == std::string_view::npos) return false;
    thread_local std::unordered_map<std::string, bool, SqlTextHash, std::equal_to<>> judged;
    if (auto it = judged.find(sql); it != judged.end()) return it->second;
    const bool nothing = judgedReadsNothing(sql);
    // Emptying the map at 256 entries bounds its memory; a text judged again gets the same answer.
    if (judged.size() >= kJudgedTexts) judged.clear();
    judged.emplace(std::string(sql), nothing);
    return nothing;
}

namespace {
// Whether the text holds "SY_" in any case, as every configuration table's
// name begins: each underscore (found a word at a time) is looked behind.
bool mayNameConfiguration(std::string_view sql) {
    // Starting at index 2 keeps sql[i - 2] inside the text.
    for (size_t i = sql.find('_', 2); i != std::string_view::npos; i = sql.find('_', i + 1))
        if ((sql[i - 1] == 'Y' || sql[i - 1] == 'y') && (sql[i - 2] == 'S' || sql[i - 2] == 's')) return true;
    return false;
}
}  // namespace

std::string_view configurationTableOf(std::string_view sql) {
    if (sql.size() > kShortRead || !mayNameConfiguration(sql)) return {};
    const auto t = tokens(sql);
    if (t.empty() || !is(t.front(), "SELECT") || anyOf(t, {"UNION", "INTERSECT", "EXCEPT", "JOIN"})) return {};
    size_t from = t.size(), froms = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (is(t[i], "FROM")) from = i, ++froms;
    // A second FROM means a subquery or the like, and the token after the table must be WHERE or
    // ORDER, so a comma or an alias is refused too.
    if (froms != 1 || from + 1 >= t.size()) return {};
    if (from + 2 < t.size() && !is(t[from + 2], "WHERE") && !is(t[from + 2], "ORDER")) return {};
    for (auto table : kConfigurationTables)
        if (is(t[from + 1], table)) return table;
    return {};
}

Ref<ado::Recordset> ReadCache::find(std::string_view sql, std::span<const Variant> params) {
    if (params.empty() && !empty_.empty())
        if (auto it = empty_.find(sql); it != empty_.end()) return it->second->copy();
    if (!configuration_.empty() && sql.size() <= kShortRead) {
        // Without values the key is the text itself: no key to build. With
        // values a key is built only when a kept read has the same text.
        if (params.empty()) {
            if (auto it = configuration_.find(sql); it != configuration_.end()) return it->second.rs->copy();
            return {};
        }
        const bool textKept = std::any_of(configuration_.begin(), configuration_.end(), [&](const auto& kept) {
            const std::string& key = kept.first;
            return key.size() > sql.size() && key[sql.size()] == '\0' && key.starts_with(sql);
        });
        if (!textKept) return {};
        if (auto it = configuration_.find(keyOf(sql, params)); it != configuration_.end()) return it->second.rs->copy();
    }
    return {};
}

void ReadCache::keep(std::string_view sql, std::span<const Variant> params, ReadScope scope, ado::Recordset& rs) {
    // The row count is checked besides the text because an aggregate such as COUNT(*) returns one
    // row even under 1 = 2, and that result is no empty shape.
    if (params.empty() && rs.RecordCount() == 0 && readsNothing(sql)) {
        empty_.emplace(std::string(sql), rs.copy());
        return;
    }
    // emplace leaves an existing entry alone, so the first result kept stays. Inside a transaction
    // the level is stored as 0, so closing opens of the connection does not remove it.
    if (scope.keepsConfiguration() && !configurationTableOf(sql).empty())
        configuration_.emplace(keyOf(sql, params), Configuration{rs.copy(), scope.inTransaction ? 0 : scope.level});
}

void ReadCache::closed(int32_t level) {
    // With reads kept at levels 1 and 2, closed(1) drops the one at 2, and closed(0) also the one
    // at 1.
    std::erase_if(configuration_, [level](const auto& kept) { return kept.second.level > level; });
}

void ReadCache::wrote(std::string_view sql) {
    if (empty_.empty() && configuration_.empty()) return;
    size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    const auto first = sql.substr(i, 6);
    if (sameName(first, "CREATE") || sameName(first.substr(0, 5), "ALTER") || sameName(first.substr(0, 4), "DROP")) {
        clear();
        return;
    }
    // The name matches anywhere, even inside a literal: forgetting too much costs a read,
    // forgetting too little would serve old rows. Empty shapes stay, since writing rows does not
    // change them.
    for (auto table : kConfigurationTables)
        if (mentions(sql, table)) {
            configuration_.clear();
            return;
        }
}

void ReadCache::wroteTable(std::string_view table) {
    for (auto t : kConfigurationTables)
        if (sameName(t, table)) configuration_.clear();
}

}  // namespace orv::db
