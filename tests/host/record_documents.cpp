/*
 * Turns a plan and a seed into a record held in memory, and that record into an XML document. The
 * generator walks the descriptor's tables in order and builds each row in two passes: a value for
 * each column that is not skipped, then the plan's own values over them. One number stream runs
 * through the whole record, so an added, removed or reordered draw changes the values after it.
 * Tables are stored as they are finished, which lets a later table copy from an earlier one. The
 * document is then written from the stored rows and draws nothing more.
 */
#include "tests/host/record_documents.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "suite/schema/catalogue.h"

namespace orv::test {

PlanValue text(std::string value) { return {PlanValue::Text, std::move(value)}; }
PlanValue null() { return {PlanValue::Null, {}}; }
// The text is kept unsplit here; generate() cuts it at the dot and looks the value up while it
// builds the row.
PlanValue copy(std::string tableDotColumn) { return {PlanValue::Copy, std::move(tableDotColumn)}; }
PlanValue full() { return {PlanValue::Full, {}}; }

bool writtenBySave(const std::string& column) {
    return column == "cod_utente_cre" || column == "dat_utente_cre" || column == "cod_utente_mod" ||
           column == "dat_utente_mod" || column == "prg_net";
}

// The pointer leads into the vector `tables`, so it holds only until that vector grows. Null means
// the record has no table of that name.
const GeneratedTable* GeneratedRecord::table(const std::string& name) const {
    for (const GeneratedTable& t : tables)
        if (t.name == name) return &t;
    return nullptr;
}

namespace {

// splitmix64: the same numbers from the same seed on every machine.
class Numbers {
public:
    explicit Numbers(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        // The state moves on by a fixed step and wraps as unsigned arithmetic; the mixing below
        // works on a copy, so it never feeds back into the state.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. `n` must not be zero, as the remainder would divide by it.
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }

private:
    uint64_t state_;
};

// The letters of the generated texts: accented ones, the characters the XML
// text must escape, blanks, tabs and line ends (a text may start or end with
// any of them).
constexpr std::array<std::string_view, 27> kLetters = {"a", "à", "b", "è", "é", "c", "ì", "d", "ò",
                                                       "ù", "À", "É", "ç", "Ñ", "€", "&", "<", ">",
                                                       "\"", "'", "z", "Z", "7", " ", "\t", "\n", "\r"};

// Dates at the edges of the calendar a date value holds and of the one the
// suite's records use, and a leap day.
constexpr std::array<std::string_view, 5> kDates = {"0100-01-01 00:00:00", "9999-12-31 23:59:59", "1900-01-01 00:00:00",
                                                    "2999-12-31 23:59:59", "2000-02-29 12:34:56"};

std::string guidText(Numbers& n) {
    const uint64_t a = n.next(), b = n.next();
    // The text takes 38 characters, 36 of digits and dashes and two braces, plus the closing zero.
    char out[40];
    std::snprintf(out, sizeof out, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return out;
}

// A text of exactly `width` characters, neither starting nor ending blank.
std::string fullText(Numbers& n, size_t width) {
    std::string s;
    for (size_t i = 0; i < width; ++i) {
        // One pick is one character but up to three bytes, as with the euro sign, so the width
        // counts characters and s.size() can exceed it.
        std::string_view letter = kLetters[n.below(kLetters.size())];
        s += letter;
    }
    return s;
}

// A key text of the row: short, plain, the row's place in it.
std::string keyText(const schema::Column& c, size_t row) {
    // Row 0 gives "K0", row 1 "L1", row 12 "M12"; the letter starts over every ten rows.
    std::string s = std::string(1, static_cast<char>('K' + row % 10)) + std::to_string(row);
    // The cut keeps the end, where the digits that tell rows apart stand: "M12" in a column of
    // width 2 becomes "12".
    if (c.width > 0 && s.size() > static_cast<size_t>(c.width)) s = s.substr(s.size() - static_cast<size_t>(c.width));
    return s;
}

// The same `row` gives the same value again, which is how rows are made to agree in a key column.
// A guid column is the exception: it ignores `row` and draws a new value each time.
std::optional<std::string> keyValue(Numbers& n, const schema::Column& c, size_t row) {
    if (c.name.starts_with("guid_")) return guidText(n);
    switch (c.kind) {
    case schema::Kind::Text: return keyText(c, row);
    case schema::Kind::Integer: return std::to_string(row + 1);
    case schema::Kind::Decimal: return std::to_string(row + 1);
    case schema::Kind::Date: return std::string(kDates[row % kDates.size()]);
    }
    return std::nullopt;
}

// Fills every digit the column has, each from 1 to 9, so no zero at either end can be dropped
// unnoticed. Precision 5 and scale 2 give a text such as "-482.17".
std::string amount(Numbers& n, const schema::Column& c) {
    std::string s = n.below(2) == 0 ? "-" : "";
    const int32_t whole = std::max(c.precision - c.scale, 1);
    for (int32_t i = 0; i < whole; ++i) s += static_cast<char>('1' + n.below(9));
    // With precision equal to scale there is no room for a whole digit, so the one drawn above is
    // replaced by zero: precision 2 and scale 2 give "0.37".
    if (c.precision - c.scale <= 0) s = s.substr(0, s.size() - 1) + "0";
    if (c.scale > 0) {
        s += '.';
        for (int32_t i = 0; i < c.scale; ++i) s += static_cast<char>('1' + n.below(9));
    }
    return s;
}

std::optional<std::string> anyValue(Numbers& n, const schema::Column& c) {
    // About one column in six is Null where the column takes it; a column
    // with a default takes its default for Null.
    if (c.nullable && !c.def && n.below(6) == 0) return std::nullopt;
    if (c.name.starts_with("guid_")) return guidText(n);
    switch (c.kind) {
    case schema::Kind::Text: {
        if (c.name.starts_with("flg_")) return std::string(n.below(2) == 0 ? "0" : "1");
        if (c.width == 1) return std::string(1, static_cast<char>('A' + n.below(26)));
        // Empty is a value apart from Null, and the document writes the two differently.
        if (n.below(5) == 0) return std::string();
        return fullText(n, c.width > 0 ? static_cast<size_t>(c.width) : 300);
    }
    case schema::Kind::Integer: {
        static constexpr std::array<std::string_view, 5> narrow = {"0", "1", "-1", "2147483647", "-2147483648"};
        static constexpr std::array<std::string_view, 2> wide = {"9223372036854775807", "-9223372036854775808"};
        if (c.wide && n.below(2) == 0) return std::string(wide[n.below(wide.size())]);
        return std::string(narrow[n.below(narrow.size())]);
    }
    case schema::Kind::Decimal: return amount(n, c);
    case schema::Kind::Date: return std::string(kDates[n.below(kDates.size())]);
    }
    return std::nullopt;
}

// Works byte by byte in a single pass, so the ampersands it adds are not escaped again, and the
// bytes of accented letters go through unchanged.
std::string escaped(std::string_view s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;  // a line end the parse would make a line feed
        default: out += ch;
        }
    }
    return out;
}

}  // namespace

GeneratedRecord generate(const RecordPlan& plan, uint64_t seed) {
    Numbers n(seed);
    GeneratedRecord out;
    // The record keeps the descriptor's address, not a copy, so the descriptor must outlive it;
    // the plan itself need not.
    out.kind = &plan.kind;
    for (const framework::RecordTable& rt : plan.kind.record) {
        if ((rt.roads & framework::kImport) == 0) continue;
        const schema::Table& t = schema::table(rt.name);
        const bool master = out.tables.empty();
        // The key columns the record leaves free; a table with none holds one
        // row of the record. Else the first row takes each its first value,
        // and each next one differs from it in one key column only, so that
        // rows are told apart by every column of their key.
        const auto shared = plan.shared.find(t.name);
        std::vector<std::string> free;
        // A shared column takes the same value in each row, so it cannot tell rows apart and is
        // left out of the free ones, just like a fixed one.
        for (const std::string& k : t.keys)
            if (!plan.fixed.contains(k) &&
                (shared == plan.shared.end() || std::none_of(shared->second.begin(), shared->second.end(),
                                                             [&](const auto& v) { return v.first == k; })))
                free.push_back(k);
        const auto planned = plan.rows.find(t.name);
        // Planned rows set the count, even for the master. Otherwise two free key columns give
        // three rows: the first, and one more for each column.
        const size_t count = planned != plan.rows.end() ? planned->second.size()
                             : master || free.empty()  ? 1
                                                       : std::max<size_t>(free.size() + 1, 2);
        GeneratedTable g{t.name, {}};
        for (size_t r = 0; r < count; ++r) {
            RowValues row;
            for (const schema::Column& c : t.columns) {
                if (writtenBySave(c.name) || c.identity) continue;
                // With free columns A and B, both whole numbers, rows 0, 1 and 2 get (1,1), (2,1)
                // and (1,2). Planned rows past those use their own number in each free column, so
                // row 3 gets (4,4).
                const auto place = std::find(free.begin(), free.end(), c.name);
                if (auto f = plan.fixed.find(c.name); f != plan.fixed.end())
                    row[c.name] = f->second;
                else if (place != free.end())
                    row[c.name] = keyValue(n, c,
                                           r > free.size() ? r : r == static_cast<size_t>(place - free.begin()) + 1);
                else
                    row[c.name] = anyValue(n, c);
            }
            // Shared values go in first and the planned row's after them, so the planned row wins
            // where both name a column. Either also replaces a fixed value.
            PlanRow own;
            if (shared != plan.shared.end()) own = shared->second;
            if (planned != plan.rows.end()) own.insert(own.end(), planned->second[r].begin(), planned->second[r].end());
            for (const auto& [column, v] : own) {
                if (v.kind == PlanValue::Null) {
                    row[column] = std::nullopt;
                } else if (v.kind == PlanValue::Text) {
                    row[column] = v.text;
                } else if (v.kind == PlanValue::Full) {
                    const schema::Column& c = *t.column(column);
                    row[column] = fullText(n, c.width > 0 ? static_cast<size_t>(c.width) : 300);
                } else {
                    const size_t dot = v.text.find('.');
                    const std::string table = v.text.substr(0, dot);
                    // A table can copy from itself, but `g` holds only its finished rows, so its
                    // first row finds none and gets Null. So does a copy from a table that comes
                    // later in the list. A column that the source row does not carry makes at()
                    // throw.
                    const GeneratedTable* from = table == t.name ? &g : out.table(table);
                    row[column] = from && !from->rows.empty() ? from->rows.front().at(v.text.substr(dot + 1))
                                                              : std::nullopt;
                }
            }
            g.rows.push_back(std::move(row));
        }
        out.tables.push_back(std::move(g));
    }
    return out;
}

std::string GeneratedRecord::document(const std::string& operation) const {
    std::string doc = "<Record operation=\"" + operation + "\">";
    for (const GeneratedTable& t : tables)
        for (const RowValues& row : t.rows) {
            doc += "<" + t.name + ">";
            for (const schema::Column& c : schema::table(t.name).columns) {
                const auto v = row.find(c.name);
                // Columns that generate() skipped have no entry and are left out altogether, which
                // is not the same as Null: that is written as an element with null="true".
                if (v == row.end()) continue;
                doc += v->second ? "<" + c.name + ">" + escaped(*v->second) + "</" + c.name + ">"
                                 : "<" + c.name + " null=\"true\"/>";
            }
            doc += "</" + t.name + ">";
        }
    return doc + "</Record>";
}

}  // namespace orv::test
