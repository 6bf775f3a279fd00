// Builds the catalogue from its data blocks and answers lookups.
#include "suite/schema/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/com/com_error.h"
#include "platform/com/names.h"

namespace orv::schema {
namespace data {
// The blocks of catalogue text, read by build() in this order. A table cannot continue from one
// block into the next.
extern const std::vector<std::string_view> kAll;
}

namespace {

// Kind, width and default of a column from its name when the data gives no kind.
struct Rule {
    std::string_view name;  // a prefix, or a whole name when `exact`
    bool exact;
    Kind kind;
    int32_t width, precision, scale;
    // Null means the column has no default, which differs from a default of "0".
    const char* def;
};

// Whole names first, then prefixes, longest first where one prefix starts another.
constexpr Rule kRules[] = {
    {"ExtensionId", true, Kind::Text, 38, 0, 0, nullptr},
    {"prg_net", true, Kind::Integer, 0, 0, 0, "0"},            // row version kept by the database service
    {"ind_stato_onoff", true, Kind::Text, 1, 0, 0, "1"},       // "1": the row is active
    {"sig_iban", true, Kind::Text, 34, 0, 0, nullptr},         // IBAN part + BBAN part hold 60 characters
    {"sig_iban1", true, Kind::Text, 34, 0, 0, nullptr},
    {"sig_iban2", true, Kind::Text, 34, 0, 0, nullptr},
    {"sig_bban", true, Kind::Text, 26, 0, 0, nullptr},
    {"sig_bban1", true, Kind::Text, 26, 0, 0, nullptr},
    {"sig_bban2", true, Kind::Text, 26, 0, 0, nullptr},
    {"data_", false, Kind::Date, 0, 0, 0, nullptr},
    {"dat_", false, Kind::Date, 0, 0, 0, nullptr},
    {"cod_", false, Kind::Text, 20, 0, 0, nullptr},
    {"des_", false, Kind::Text, 255, 0, 0, nullptr},
    {"flg_", false, Kind::Text, 1, 0, 0, "0"},
    {"ind_", false, Kind::Text, 1, 0, 0, nullptr},
    {"sig_", false, Kind::Text, 35, 0, 0, nullptr},
    {"guid_", false, Kind::Text, 38, 0, 0, nullptr},
    {"txt_", false, Kind::Text, 0, 0, 0, nullptr},
    {"prc_", false, Kind::Decimal, 0, 9, 4, nullptr},
    {"val_", false, Kind::Decimal, 0, 15, 4, nullptr},
    {"num_", false, Kind::Integer, 0, 0, 0, nullptr},
    {"cdn_", false, Kind::Integer, 0, 0, 0, nullptr},
    {"prg_", false, Kind::Integer, 0, 0, 0, nullptr},
};

// Added by finish() to each table not marked noaudit, where the table does not name them itself.
// Their kinds come from the prefix rules: cod_ gives text of 20, dat_ a date.
constexpr std::string_view kAudit[] = {"cod_utente_cre", "dat_utente_cre", "cod_utente_mod", "dat_utente_mod"};

// Builds the error without raising it, so callers write "throw bad(...)".
ComError bad(const std::string& what) { return ComError(vberr::InvalidCall, "catalogue: " + what, "orv.schema"); }

// The casts to unsigned char matter: the character tests are undefined for negative values, which
// a plain char can hold.
bool isIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The first matching rule wins, so the order of kRules is part of its meaning: "prg_net" meets its
// whole-name rule and gets the default "0", while another "prg_" name falls through to the prefix
// and gets none. Matching respects letter case, so "COD_X" fits no rule and is refused.
Column fromRules(std::string_view name) {
    for (const auto& r : kRules) {
        bool hit = r.exact ? name == r.name : name.starts_with(r.name);
        if (!hit) continue;
        Column c;
        c.name = std::string(name);
        c.kind = r.kind;
        c.width = r.width;
        c.precision = r.precision;
        c.scale = r.scale;
        if (r.def) c.def = r.def;
        return c;
    }
    throw bad("no kind for column " + std::string(name));
}

// "name" or "name:kind" with kind date, int, int64, memo, identity, text(N), dec(P,S).
Column parseColumn(std::string_view token) {
    auto colon = token.find(':');
    std::string_view name = token.substr(0, colon);
    if (!isIdentifier(name)) throw bad("bad column name " + std::string(token));
    if (colon == std::string_view::npos) return fromRules(name);
    // An explicit kind replaces the rules altogether, default included: "flg_x" defaults to "0",
    // but "flg_x:text(1)" does not take that default.
    std::string_view k = token.substr(colon + 1);
    Column c;
    c.name = std::string(name);
    // Sizes read from text(N) and dec(P,S). text(0) is refused, dec(15,4) is accepted, and
    // dec(4,5) is refused because the scale exceeds the precision. The kind is copied to a string
    // for sscanf, which needs the terminating zero that a string_view does not promise.
    int a = 0, b = 0;
    if (k == "date") c.kind = Kind::Date;
    else if (k == "int") c.kind = Kind::Integer;
    else if (k == "int64") { c.kind = Kind::Integer; c.wide = true; }
    else if (k == "identity") { c.kind = Kind::Integer; c.identity = true; }
    else if (k == "memo") c.kind = Kind::Text;
    else if (std::sscanf(std::string(k).c_str(), "text(%d)", &a) == 1 && a > 0) { c.kind = Kind::Text; c.width = a; }
    else if (std::sscanf(std::string(k).c_str(), "dec(%d,%d)", &a, &b) == 2 && a > 0 && b >= 0 && b <= a) {
        c.kind = Kind::Decimal; c.precision = a; c.scale = b;
    } else throw bad("bad kind in " + std::string(token));
    return c;
}

// Words of a line; "..." keeps blanks inside one word (without the quotes).
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    const char* p = line.data();
    const char* const end = p + line.size();
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (p != end) {
        while (p != end && blank(*p)) ++p;
        if (p == end) break;
        const char* start = p;
        bool quoted = false, quotes = false;
        // A blank ends the word only outside quotes, and quotes may open in mid-word: des_x="due
        // parole" is the single word des_x=due parole, and des_x="" gives des_x= with an empty
        // value.
        for (; p != end && (quoted || !blank(*p)); ++p)
            if (*p == '"') quoted = !quoted, quotes = true;
        if (quoted) throw bad("unclosed quote in: " + std::string(line));
        std::string& w = out.emplace_back(start, p);
        if (quotes) std::erase(w, '"');
    }
    return out;
}

// Empty parts are kept: "a,,b" gives three parts, "a," gives "a" and an empty one, and an empty
// text gives one empty part. A stray comma in a column list therefore ends in an unknown column
// error and is not skipped.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        auto end = s.find(sep, start);
        if (end == std::string_view::npos) end = s.size();
        out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The catalogue under construction, and later the finished one. byName holds positions and not
// pointers, since the table vector moves its elements as it grows.
struct Built {
    std::vector<Table> tables;
    std::vector<Reference> references;
    // Names without regard to letter case: table -> index, column -> its one spelling.
    std::unordered_map<std::string, size_t, NameHash, NameEqual> byName;
    // Shared by all tables, so a column name has one spelling across the whole catalogue.
    std::unordered_map<std::string, std::string, NameHash, NameEqual> columns;
};

// A table whose lines are still being read; the audit choice is needed only until finish() has
// added the columns.
struct Pending {
    Table t;
    bool audit = true;
};

// Completes a table, checks it and moves it into the catalogue. Implied columns are added first,
// so that the key marking and the duplicate checks cover them too. A view gets no implied columns
// and needs no key, but must have its SQL.
void finish(Pending& p, Built& b) {
    Table& t = p.t;
    if (t.columns.empty()) throw bad(t.name + " has no columns");
    if (!t.view) {
        // The lookup ignores letter case, so a table that names this column itself keeps its own
        // definition and position. Otherwise it goes in front and stays out of listedColumns().
        if (!t.column("ExtensionId")) {
            Column c = fromRules("ExtensionId");
            c.listed = false;
            t.columns.insert(t.columns.begin(), c);
        }
        if (p.audit)
            for (auto a : kAudit)
                if (!t.column(a)) {
                    Column c = fromRules(a);
                    c.listed = false;
                    t.columns.push_back(c);
                }
        if (t.keys.empty()) throw bad(t.name + " has no key");
    } else if (t.viewSql.empty()) {
        throw bad("view " + t.name + " has no definition");
    }
    for (auto& c : t.columns) {
        // The row version stays out of listedColumns() even when the data names it explicitly.
        if (c.name == "prg_net") c.listed = false;
        if (t.isKey(c.name)) c.nullable = false;
    }
    // The set holds views into the names in t.columns, so no column may be added from here on.
    std::unordered_set<std::string_view, NameHash, NameEqual> seen;  // each column's first spelling
    for (const auto& c : t.columns)
        if (auto [it, fresh] = seen.insert(c.name); !fresh) throw bad(t.name + " names " + std::string(*it) + " twice");
    for (const auto& k : t.keys)
        if (!t.column(k)) throw bad(t.name + ": key column " + k + " is not a column");
    // A column written cod_Cliente in one table and cod_cliente in another is refused;
    // canonicalColumn() relies on there being a single spelling.
    for (const auto& c : t.columns) {
        auto [it, fresh] = b.columns.emplace(c.name, c.name);
        if (!fresh && it->second != c.name) throw bad("column spelled " + it->second + " and " + c.name);
    }
    // The current size is the position the table takes at the push_back below, so nothing may be
    // added to b.tables in between.
    auto [it, fresh] = b.byName.emplace(t.name, b.tables.size());
    if (!fresh) throw bad("table " + t.name + " given twice");
    b.tables.push_back(std::move(t));
}

// Reads "seed TABLE column=value ..." into a row of that table. Each value must name a known
// column, and the key must be complete.
void addSeed(Built& b, const std::vector<std::string>& w) {
    if (w.size() < 3) throw bad("seed without values");
    auto it = b.byName.find(w[1]);
    if (it == b.byName.end()) throw bad("seed for unknown table " + w[1]);
    Table& t = b.tables[it->second];
    SeedRow row;
    for (size_t i = 2; i < w.size(); ++i) {
        // Only the first "=" separates, so a value may contain more of them: des_x=a=b stores
        // "a=b".
        auto eq = w[i].find('=');
        if (eq == std::string::npos) throw bad("seed value without '=': " + w[i]);
        const Column* c = t.column(w[i].substr(0, eq));
        if (!c) throw bad("seed for unknown column " + w[i]);
        // Stores the catalogue's spelling of the column, not the one on the seed line.
        row.values.emplace_back(c->name, w[i].substr(eq + 1));
    }
    for (const auto& k : t.keys) {
        bool has = std::any_of(row.values.begin(), row.values.end(), [&](auto& v) { return v.first == k; });
        if (!has) throw bad("seed of " + t.name + " lacks key " + k);
    }
    t.seeds.push_back(std::move(row));
}

// Reads "index TABLE columns", with the columns in one word separated by commas.
// "cod_a,dat_b:desc" becomes the entries "cod_a" and "dat_b DESC".
void addIndex(Built& b, const std::vector<std::string>& w) {
    if (w.size() != 3) throw bad("index needs a table and its columns");
    auto it = b.byName.find(w[1]);
    if (it == b.byName.end()) throw bad("index of unknown table " + w[1]);
    Table& t = b.tables[it->second];
    if (t.view) throw bad("index of view " + t.name);
    std::vector<std::string> columns;
    for (const auto& token : split(w[2], ',')) {
        const bool descending = token.ends_with(":desc");
        // 5 is the length of ":desc", which has to come off before the column is looked up.
        const std::string name = descending ? token.substr(0, token.size() - 5) : token;
        const Column* c = t.column(name);
        if (!c) throw bad("index of " + t.name + " names unknown column " + name);
        columns.push_back(descending ? c->name + " DESC" : c->name);
    }
    t.indexes.push_back(std::move(columns));
}

// Reads "ref TABLE columns PARENT". The columns may have names other than those of the parent's
// key, but there must be as many: a parent with a two-column key needs two here.
void addReference(Built& b, const std::vector<std::string>& w) {
    if (w.size() != 4) throw bad("ref needs a table, its columns and the table they refer to");
    auto it = b.byName.find(w[1]);
    auto parent = b.byName.find(w[3]);
    if (it == b.byName.end() || parent == b.byName.end()) throw bad("ref between unknown tables " + w[1] + ", " + w[3]);
    const Table& t = b.tables[it->second];
    const Table& p = b.tables[parent->second];
    if (t.view || p.view) throw bad("ref of a view: " + w[1] + ", " + w[3]);
    Reference r;
    r.table = t.name;
    r.parent = p.name;
    for (const auto& name : split(w[2], ',')) {
        const Column* c = t.column(name);
        if (!c) throw bad("ref of " + t.name + " names unknown column " + name);
        r.columns.push_back(c->name);
    }
    if (r.columns.size() != p.keys.size()) throw bad("ref of " + t.name + " does not give the whole key of " + p.name);
    // References are numbered per table in the order of their lines, so the third one of table T
    // is T_FK3. A line put in before others of the same table renames those after it.
    const auto n = std::count_if(b.references.begin(), b.references.end(),
                                 [&](const Reference& o) { return o.table == r.table; });
    r.name = t.name + "_FK" + std::to_string(n + 1);
    b.references.push_back(std::move(r));
}

// Reads all blocks in one pass, closing each table as the next unindented line or the end of its
// block is reached. Seeds, indexes and references are only collected on the way, so they may stand
// before the tables they name, even in an earlier block.
Built build() {
    Built b;
    std::vector<std::vector<std::string>> seeds, indexes, refs;  // applied once every table is known
    for (auto block : data::kAll) {
        std::optional<Pending> cur;
        for (std::string_view rest = block; !rest.empty();) {
            const size_t nl = rest.find('\n');
            const std::string_view line = rest.substr(0, nl);
            // The last line of a block may lack its newline; the rest is then set to empty, which
            // ends the loop.
            rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
            // The line is split before the test for "#", so a comment line in the data must also
            // have its double quotes in pairs.
            auto w = words(line);
            if (w.empty() || w[0].starts_with("#")) continue;
            // A leading blank is what ties a line to the open table. Reading line[0] is valid here
            // because a line with at least one word is not empty.
            bool indented = std::isspace(static_cast<unsigned char>(line[0]));
            if (indented) {
                if (!cur) throw bad("columns outside a table: " + std::string(line));
                if (w[0] == "as") {
                    // The SQL is cut from the raw line, since words() would lose its double quotes
                    // and spacing. It has to fit on this one line: a second "as" line replaces the
                    // first.
                    auto pos = line.find("as ");
                    cur->t.viewSql = std::string(line.substr(pos + 3));
                    continue;
                }
                for (const auto& tok : w) cur->t.columns.push_back(parseColumn(tok));
                continue;
            }
            // Any unindented line closes the open table, a seed or index line included, so columns
            // cannot follow it. Blank lines and comments were skipped above and do not close it.
            if (cur) finish(*cur, b), cur.reset();
            if (w[0] == "seed") {
                seeds.push_back(w);
            } else if (w[0] == "index") {
                indexes.push_back(w);
            } else if (w[0] == "ref") {
                refs.push_back(w);
            } else if (w[0] == "table" || w[0] == "view") {
                if (w.size() < 2 || !isIdentifier(w[1])) throw bad("bad header: " + std::string(line));
                Pending p;
                p.t.name = w[1];
                p.t.view = w[0] == "view";
                for (size_t i = 2; i < w.size(); ++i) {
                    // The word after "key" is the whole key, as in "table T key cod_a,cod_b
                    // noaudit"; blanks between the key columns would make them unknown header
                    // words.
                    if (w[i] == "key" && i + 1 < w.size()) p.t.keys = split(w[++i], ',');
                    else if (w[i] == "noaudit") p.audit = false;
                    else throw bad("bad header word " + w[i]);
                }
                cur = std::move(p);
            } else {
                throw bad("bad line: " + std::string(line));
            }
        }
        // The last table of a block has no following header to close it.
        if (cur) finish(*cur, b);
    }
    for (const auto& s : seeds) addSeed(b, s);
    for (const auto& i : indexes) addIndex(b, i);
    // Key columns in the catalogue's spelling.
    for (auto& t : b.tables)
        for (auto& k : t.keys) k = t.column(k)->name;
    for (const auto& r : refs) addReference(b, r);
    return b;
}

// The catalogue is built on first use, and C++ makes that initialisation thread-safe. Since kAll
// is itself a global that needs initialising, this should not be reached from another global's
// initialiser. If build() raises, the next call tries again.
const Built& built() {
    static const Built b = build();
    return b;
}

}  // namespace

// Ignores letter case. The pointer leads into the column vector, so it holds only while no column
// is added, which is why finish() and the seed code use it at once.
const Column* Table::column(std::string_view n) const {
    for (const auto& c : columns)
        if (sameName(c.name, n)) return &c;
    return nullptr;
}

// Leaves out the columns finish() marked as unlisted: the row version and the implied columns.
std::vector<std::string> Table::listedColumns() const {
    std::vector<std::string> out;
    for (const auto& c : columns)
        if (c.listed) out.push_back(c.name);
    return out;
}

bool Table::isKey(std::string_view n) const {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return sameName(k, n); });
}

// This and the lookups below hand out references and pointers into the one static catalogue, which
// does not change once built, so callers may keep them.
const std::vector<Table>& tables() { return built().tables; }

const std::vector<Reference>& references() { return built().references; }

// Looks for the generated name, such as T_FK1, without regard to letter case; null when there is
// none.
const Reference* findReference(std::string_view name) {
    for (const auto& r : built().references)
        if (sameName(r.name, name)) return &r;
    return nullptr;
}

// Both the mark by which isReferenceRefusal() recognises a message and the start of each message
// referenceRefused() makes, so the two stay in step only through this constant.
constexpr std::string_view kReferenceRefused = "Riferimento non valido: ";

bool isReferenceRefusal(std::string_view text) { return text.starts_with(kReferenceRefused); }

// The end of the message depends on what is known. Key "cod_a=1" and values "cod_b=2" give ": la
// riga T (cod_a=1) ha cod_b=2"; values alone give ": una riga ha cod_b=2"; with neither, it stops
// after "non esiste".
std::string referenceRefused(std::string_view table, std::string_view parent, std::string_view values,
                             std::string_view key) {
    std::string text = std::string(kReferenceRefused) + "la tabella " + std::string(table) +
                       " ha righe che rimandano a un record di " + std::string(parent) + " che non esiste";
    if (!key.empty()) text += ": la riga " + std::string(table) + " (" + std::string(key) + ")";
    else if (!values.empty()) text += ": una riga";
    if (!values.empty()) text += " ha " + std::string(values);
    return text;
}

// Pairs names and values by position, as in "cod_a=1, cod_b=2". Where the lists differ in length,
// the surplus of the longer one is ignored.
std::string namedValues(const std::vector<std::string>& columns, const std::vector<std::string>& values) {
    std::string text;
    for (size_t i = 0; i < columns.size() && i < values.size(); ++i)
        text += (text.empty() ? "" : ", ") + columns[i] + "=" + values[i];
    return text;
}

// Returns null for an unknown name; table() is the variant that raises an error instead.
const Table* findTable(std::string_view name) {
    const auto& b = built();
    auto it = b.byName.find(name);
    return it == b.byName.end() ? nullptr : &b.tables[it->second];
}

const Table& table(std::string_view name) {
    if (const Table* t = findTable(name)) return *t;
    throw ComError(vberr::InvalidCall, "The catalogue has no table " + std::string(name), "orv.schema");
}

// Gives the catalogue's spelling of a column whatever the case of the name passed in, or nothing
// when no table or view has it.
std::optional<std::string> canonicalColumn(std::string_view name) {
    const auto& b = built();
    auto it = b.columns.find(name);
    if (it == b.columns.end()) return std::nullopt;
    return it->second;
}

// Pairs of column and default as text, for those columns that have one. Unlisted columns are
// included, so a table with prg_net under its rule yields "0" for it. An unknown table raises an
// error through table().
std::vector<std::pair<std::string, std::string>> defaults(std::string_view name) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : table(name).columns)
        if (c.def) out.emplace_back(c.name, *c.def);
    return out;
}

}  // namespace orv::schema
