/*
 * Turns the columns and filter values a form has set into one parameterised SELECT on a catalogue
 * table, shows the rows as a numbered list and keeps the one the user picks. Filter text goes
 * through filterCondition twice: when it is given, to refuse a bad operator early, and again in
 * query(), which builds the SQL. Esegui runs that query, asks the question and stores the row and
 * its column names, from which ValoreColSel then reads. So the table, columns and filters must be
 * set before Esegui, and ValoreColSel works only after an Esegui that returned 1.
 */
#include "suite/lookup/field_lookup.h"

#include <algorithm>
#include <sstream>

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "suite/interfaces/service_query.h"
#include "suite/schema/catalogue.h"

namespace orv::lookup {

using VT = VarType;
using namespace orv::vb;

namespace {

[[noreturn]] void refuse(const std::string& why) { throw ComError(vberr::InvalidCall, why, "ORVLookUp.clsLookUpCampo"); }

// The catalogue spelling of a column of the table; refused when the table has none of that name.
std::string checkedColumn(const schema::Table& t, const std::string& name) {
    // Column names are joined into the SQL as text, since a name cannot be a bound parameter. What
    // is returned is therefore the catalogue's own string and not the caller's.
    const schema::Column* c = t.column(name);
    if (!c) refuse("La tabella " + t.name + " non ha la colonna \"" + name + "\"");
    return c->name;
}

// The value a plain filter binds: the text the column begins with (a search
// text's closing "*" dropped), LIKE's own characters escaped.
std::string prefixPattern(std::string text) {
    // Only one closing star goes. "10_A*" becomes "10\_A%", so the underscore matches itself and
    // not any character; "*" alone becomes "%".
    if (text.ends_with('*')) text.pop_back();
    std::string out;
    for (char ch : text) {
        if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "%";
}

// The text of "='text' Or <column> Is Null" (quotes inside the text doubled); nullopt for any other value.
std::optional<std::string> orNullText(std::string_view s, std::string_view column) {
    // Without a column name the form cannot be checked, so it is not recognised and the caller
    // goes on to treat the value as an ordinary one.
    if (column.empty() || !s.starts_with('=')) return std::nullopt;
    std::string rest = Trim(std::string(s.substr(1)));
    if (!rest.starts_with('\'')) return std::nullopt;
    std::string text;
    // Position 0 is the opening quote. In "'O''Neil' Or des_area Is Null" the doubled quote adds
    // one quote and is stepped over, and the next single one ends the text, which gives O'Neil.
    size_t i = 1;
    for (;; ++i) {
        // The text ended before its closing quote, so this is not the form looked for.
        if (i >= rest.size()) return std::nullopt;
        if (rest[i] != '\'') {
            text += rest[i];
        } else if (i + 1 < rest.size() && rest[i + 1] == '\'') {
            text += '\'';
            ++i;
        } else {
            break;
        }
    }
    // The rest is split on white space, so the amount of spacing does not matter. It must be
    // exactly the four expected words, compared without regard to case; a further word after Null
    // makes the whole value something else.
    std::istringstream resto(rest.substr(i + 1));
    std::vector<std::string> parole;
    for (std::string w; resto >> w;) parole.push_back(w);
    const std::string_view attese[] = {"Or", column, "Is", "Null"};
    if (parole.size() != std::size(attese)) return std::nullopt;
    for (size_t k = 0; k < parole.size(); ++k)
        if (StrComp(parole[k], attese[k], Compare::Text) != 0) return std::nullopt;
    return text;
}

// The tables a field looks its code up in, as the person reads them: the
// list's title and the column that describes each code.
struct Shown {
    std::string_view table;
    const char* caption;
    const char* description;
};
constexpr Shown kShown[] = {
    {"CA_IVA", "Codici IVA", "des_iva"},
    {"CA_TIPO_MERCE_RSM", "Tipi merce San Marino", "des_tipo_merce"},
    {"SY_AZIENDE", "Aziende", "des_azienda"},
    {"CA_ANAGRAFICHE", "Anagrafiche", "des_ragsoc"},
    {"CO_ATTIVITA", "Attività", "des_attivita"},
    {"CO_AREE_EXTRA_CONT", "Aree extracontabili", "des_area"},
};
// The pointer leads into the constant table above, so it stays valid and nobody frees it; nullptr
// means the table has no title or description here.
const Shown* shownOf(std::string_view table) {
    for (const Shown& s : kShown)
        if (StrComp(s.table, table, Compare::Text) == 0) return &s;
    return nullptr;
}

}  // namespace

// The tests run from the most specific form to the least: blank, not a string, the "Or Is Null"
// form, a leading operator, and last the plain text that becomes a LIKE prefix.
std::optional<FilterCondition> filterCondition(const Variant& value, std::string_view column) {
    const Variant& v = value.deref();
    if (v.isBlank()) return std::nullopt;
    // A number, date or other typed value is compared for equality as it is; prefixes and
    // operators exist only in text.
    if (!v.isString()) return FilterCondition{"=", v};
    std::string s = Trim(v.asString());
    if (s.empty()) return std::nullopt;
    // This must come before the operators: otherwise "='A' Or des_area Is Null" would match "="
    // and the whole tail would be bound as the value sought.
    if (auto text = orNullText(s, column)) return FilterCondition{"=", Variant(*text), true};
    // The two-character operators stand first because the first match wins: with "<" ahead of
    // "<=", the value "<=5" would be read as "<" with the rest "=5".
    static constexpr std::string_view kOperators[] = {"<>", "<=", ">=", "=", "<", ">"};
    for (std::string_view op : kOperators)
        if (s.starts_with(op)) {
            std::string rest = Trim(s.substr(op.size()));
            if (rest.empty()) refuse("Il filtro \"" + s + "\" ha un operatore senza valore");
            // The rest may not begin with another operator character. "=>5" matches "=" and leaves
            // ">5", which is refused instead of being searched as text.
            if (std::string_view("<>=!~").find(rest.front()) != std::string_view::npos)
                refuse("Il filtro \"" + s + "\" ha un operatore diverso da =, <>, <, >, <=, >=");
            // A rest that reads as a number is bound as a Double, so ">=10" compares with the
            // number 10; any other rest is bound as text.
            return FilterCondition{std::string(op), IsNumeric(Variant(rest)) ? Variant(CDbl(Variant(rest))) : Variant(rest)};
        }
    if (std::string_view("!~^|&").find(s.front()) != std::string_view::npos)
        refuse("Il filtro \"" + s + "\" ha un operatore diverso da =, <>, <, >, <=, >=");
    return FilterCondition{"LIKE", Variant(prefixPattern(s))};
}

// Builds the statement and its values without running anything or changing the object. The order
// of the values follows the order of the question marks.
std::pair<std::string, std::vector<Variant>> clsLookUpCampo::query() const {
    const schema::Table* t = schema::findTable(tabella);
    if (!t || t->view) refuse("La ricerca non ha la tabella \"" + tabella + "\"");
    std::vector<std::string> cols;
    auto add = [&](const std::string& name) {
        // A column named twice, say as return and filter column, is listed once at its first
        // place. Exact comparison is enough because the names added are already in the catalogue's
        // spelling.
        if (std::find(cols.begin(), cols.end(), name) == cols.end()) cols.push_back(name);
    };
    for (const auto& c : ritorno) add(checkedColumn(*t, c));
    // The codes are listed with their description.
    if (const Shown* shown = shownOf(t->name); shown && !cols.empty())
        if (const schema::Column* d = t->column(shown->description)) add(d->name);
    // Filter columns come after the return columns, and one the table lacks is passed over here,
    // while a missing return column was refused above.
    for (const auto* filtri : {&filtro, &obbligatori})
        for (const auto& c : *filtri)
            if (const schema::Column* col = t->column(c)) add(col->name);
    if (cols.empty()) refuse("La ricerca non ha colonne da restituire");
    std::string sql = "SELECT ";
    for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i];
    sql += " FROM " + t->name;
    std::vector<Variant> values;
    std::string where;
    // Conditions are joined with AND, so two values for the same column must both hold.
    for (const auto& [c, v] : valori) {
        auto cond = filterCondition(v, c);
        if (!cond) continue;
        // A row of a table without the column holds nothing there.
        if (cond->orNull && !t->column(c)) continue;
        const std::string name = checkedColumn(*t, c);
        where += (where.empty() ? " WHERE " : " AND ");
        // The brackets are needed because AND binds tighter than OR: without them a row with
        // nothing in this column would pass whatever the other conditions say.
        if (cond->orNull)
            where += "(" + name + " = ? OR " + name + " IS NULL)";
        else
            where += name + " " + cond->op + " ?";
        // Declares the backslash that prefixPattern puts before the wildcard characters.
        if (cond->op == "LIKE") where += " ESCAPE '\\'";
        values.push_back(cond->value);
    }
    // The first return column gives the order of the list; without return columns it is the first
    // listed one.
    std::string order = checkedColumn(*t, ritorno.empty() ? cols.front() : ritorno.front());
    return {sql + where + " ORDER BY " + order, values};
}

namespace {
constexpr const char* kNessunaRiga = "Nessuna riga corrisponde alla ricerca: correggere il testo cercato oppure svuotarlo.";
}

int16_t clsLookUpCampo::Esegui() {
    // The earlier choice is dropped before anything can fail, so ValoreColSel cannot give a row of
    // a previous search after a refused or cancelled one.
    chosen_.reset();
    auto [sql, values] = query();
    auto rs = fieldrules::readRows(transazione, sql, values);
    columns_.clear();
    for (const auto& f : rs->fieldInfos()) columns_.push_back(f.name);
    std::vector<std::vector<Variant>> rows;
    std::string list;
    for (; fieldrules::hasRow(rs) && !rs->Eof(); rs->MoveNext()) {
        std::vector<Variant> row;
        // The row is stored only after its line is written, so the size plus one is its number,
        // counted from 1.
        std::string line = std::to_string(rows.size() + 1) + ": ";
        for (size_t i = 0; i < columns_.size(); ++i) {
            row.push_back(rs->Fields(Variant(static_cast<int32_t>(i))).Value());
            // A Null shows as empty text but keeps its separator, so the columns stay in their
            // places in the line.
            line += (i ? " - " : "") + (row.back().isNull() ? std::string() : CStr(row.back()));
        }
        list += (list.empty() ? "" : "\n") + line;
        rows.push_back(std::move(row));
    }
    // A search that finds nothing still opens, and says so: the person changes the text searched.
    forms::Question q;
    q.kind = "lookup";
    const Shown* shown = shownOf(tabella);
    q.title = shown ? shown->caption : tabella;
    q.text = rows.empty() ? std::string(kNessunaRiga) : list;
    const Variant answer = forms::answers().ask(q);
    // An Empty, Null or zero-length answer counts as 0, no choice; anything else must convert to a
    // number.
    const int32_t n = answer.isEmpty() || answer.isNull() || (answer.isString() && answer.asString().empty()) ? 0 : CLng(answer);
    // With three rows 0 to 3 are accepted, and with no rows only 0.
    if (n < 0 || n > static_cast<int32_t>(rows.size())) refuse("La ricerca non ha la riga " + std::to_string(n));
    if (n == 0) return 0;
    // The row is kept as a copy, so its values can be read after the recordset is gone.
    chosen_ = rows[static_cast<size_t>(n - 1)];
    return 1;
}

Variant clsLookUpCampo::ValoreColSel(const std::string& colonna) const {
    if (!chosen_) refuse("Nessuna riga della ricerca e' stata scelta");
    for (size_t i = 0; i < columns_.size(); ++i)
        if (StrComp(columns_[i], colonna, Compare::Text) == 0) return (*chosen_)[i];
    refuse("La ricerca non restituisce la colonna \"" + colonna + "\"");
}

const ClassInfo& clsLookUpCampo::classInfo() {
    using T = clsLookUpCampo;
    auto none = [] { return Variant(); };
    auto column = [](CallArgs& a) { return CStr(a[0]); };
    static const ClassInfo info =
        Members<T>("clsLookUpCampo", "ORVLookUp.clsLookUpCampo", guid("{7A2C5E18-94B3-4F6D-8C21-E5D0A7B39F46}"), Guid{})
            .let("Tabella", {param("v", VT::String)}, [none](T& o, CallArgs& a) { o.tabella = CStr(a[0]); return none(); })
            .get("Tabella", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.tabella); })
            .set("Transazione", {param("v", VT::Object)}, [none](T& o, CallArgs& a) { o.transazione = a[0].deref(); return none(); })
            .method("ClearColonneRitorno", {}, VT::Empty, [none](T& o, CallArgs&) { o.ritorno.clear(); return none(); })
            .method("ImpostaColRitorno", {param("a_strColonna", VT::String)}, VT::Empty,
                    [none, column](T& o, CallArgs& a) { o.ritorno.push_back(column(a)); return none(); })
            .method("ClearColonneFiltro", {}, VT::Empty, [none](T& o, CallArgs&) { o.filtro.clear(); o.obbligatori.clear(); return none(); })
            .method("ImpostaColFiltro", {param("a_strColonna", VT::String)}, VT::Empty,
                    [none, column](T& o, CallArgs& a) { o.filtro.push_back(column(a)); return none(); })
            .method("ImpostaFiltroObbligatorio", {param("a_strColonna", VT::String)}, VT::Empty,
                    [none, column](T& o, CallArgs& a) { o.obbligatori.push_back(column(a)); return none(); })
            .method("ClearValoriColonneFiltro", {}, VT::Empty, [none](T& o, CallArgs&) { o.valori.clear(); return none(); })
            .method("ImpostaValoreColFiltro", {param("a_strColonna", VT::String), param("a_vntValore")}, VT::Empty,
                    [none](T& o, CallArgs& a) {
                        // Called only for its refusals; the result is dropped. The column goes
                        // along so that the "Or Is Null" form is recognised.
                        filterCondition(a[1], CStr(a[0]));  // an operator outside the set is refused when it is given
                        // The value is stored as given and appended, never replaced: a second
                        // search needs ClearValoriColonneFiltro first, or the old conditions stay
                        // in force.
                        o.valori.emplace_back(CStr(a[0]), a[1].deref());
                        return none();
                    })
            .method("Esegui", {}, VT::Integer, [](T& o, CallArgs&) { return Variant(o.Esegui()); })
            .get("ValoreColSel", {param("a_strColonna", VT::String)}, VT::Variant,
                 [column](T& o, CallArgs& a) { return o.ValoreColSel(column(a)); })
            .build();
    return info;
}

}  // namespace orv::lookup
