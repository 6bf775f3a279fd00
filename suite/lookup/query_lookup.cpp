/*
 * Runs a stored query for a form, lets the user pick a row from a numbered list and sends the key
 * of that row back to the form. Avvia does the work in order: it reads the definition, runs its
 * SQL, finds which result columns make up the key, asks, and calls the form. It relies on the
 * form, transaction and query number that Inizializza and ImpostaQuery have stored, so both come
 * before it. The result travels only through that call back, since Avvia itself returns nothing.
 */
#include "suite/lookup/query_lookup.h"

#include <algorithm>

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "suite/interfaces/service_query.h"
#include "suite/schema/catalogue.h"

namespace orv::lookup {

using VT = VarType;
using namespace orv::vb;

namespace {

constexpr const char* kSource = "ORVLookUp.clsLookUp";

// The first table a query reads: the word after its FROM.
std::string tableOf(const std::string& sql) {
    // The search runs on an upper-case copy, and the position found there cuts the name from the
    // original text, which keeps its spelling.
    const std::string up = UCase(sql);
    size_t at = 0;
    for (; (at = up.find("FROM", at)) != std::string::npos; at += 4) {
        // FROM must stand between white space, so the end of a column such as DATE_FROM is passed
        // over and the search goes on after it.
        const bool before = at == 0 || std::isspace(static_cast<unsigned char>(up[at - 1]));
        const bool after = at + 4 < up.size() && std::isspace(static_cast<unsigned char>(up[at + 4]));
        if (before && after) break;
    }
    if (at == std::string::npos) return {};
    size_t from = up.find_first_not_of(" \t\r\n", at + 4);
    if (from == std::string::npos) return {};
    // The name ends at white space, a comma, a semicolon or a bracket: "FROM T1, T2" gives T1. For
    // "FROM (SELECT ..." the bracket is the first character, so the result is empty.
    size_t end = up.find_first_of(" \t\r\n,;()", from);
    return sql.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

void clsLookUp::Avvia() {
    if (query_ == 0) throw ComError(vberr::InvalidCall, "Nessuna query scelta fra le query disponibili", kSource);
    auto def = fieldrules::readRows(transazione_, "SELECT des_query, txt_querydef FROM SY_QUERY_VOCE WHERE cdn_query = ?",
                                    {Variant(query_)});
    // A query number without a row and a row with a blank definition both end as empty text, so
    // the one test below refuses both.
    const std::string sql = fieldrules::hasRow(def) ? Trim(textOf(def->Fields(Variant("txt_querydef")).Value())) : std::string();
    if (sql.empty())
        throw ComError(vberr::InvalidCall, "La query " + std::to_string(query_) + " non ha una definizione (SY_QUERY_VOCE)", kSource);
    // Must be read before the recordset is released on the next line.
    const std::string title = textOf(def->Fields(Variant("des_query")).Value());
    def.reset();
    auto rs = fieldrules::readRows(transazione_, sql, {});
    std::vector<std::string> columns;
    for (const auto& f : rs->fieldInfos()) columns.push_back(f.name);
    // The positions of the key columns in the rows; the first column when the query lacks one.
    std::vector<size_t> key;
    if (const schema::Table* t = schema::findTable(tableOf(sql)))
        for (const std::string& k : t->keys) {
            auto it = std::find_if(columns.begin(), columns.end(), [&](const std::string& c) { return StrComp(c, k, Compare::Text) == 0; });
            // The key is taken whole or not at all. If the table's keys are A and B and the query
            // lists only A, the position already found is dropped, because half a key could stand
            // for several rows.
            if (it == columns.end()) {
                key.clear();
                break;
            }
            key.push_back(static_cast<size_t>(it - columns.begin()));
        }
    // Also reached when the table is not in the catalogue or no table name was found. A result
    // without columns leaves the list empty.
    if (key.empty() && !columns.empty()) key.push_back(0);
    std::vector<std::vector<Variant>> rows;
    std::string list;
    for (; fieldrules::hasRow(rs) && !rs->Eof(); rs->MoveNext()) {
        std::vector<Variant> row;
        std::string line = std::to_string(rows.size() + 1) + ": ";
        for (size_t i = 0; i < columns.size(); ++i) {
            row.push_back(rs->Fields(Variant(static_cast<int32_t>(i))).Value());
            line += (i ? " - " : "") + (row.back().isNull() ? std::string() : CStr(row.back()));
        }
        list += (list.empty() ? "" : "\n") + line;
        rows.push_back(std::move(row));
    }
    // The rows are already copied, so the recordset is let go before the question, which may wait
    // on a person.
    rs.reset();
    forms::Question q;
    q.kind = "lookup";
    q.title = title.empty() ? "Query " + std::to_string(query_) : title;
    q.text = rows.empty() ? std::string("Nessuna riga") : list;
    const Variant answer = forms::answers().ask(q);
    const int32_t n = answer.isEmpty() || answer.isNull() || (answer.isString() && answer.asString().empty()) ? 0 : CLng(answer);
    // Checked before the number is used as an index: row n sits at position n - 1.
    if (n < 0 || n > static_cast<int32_t>(rows.size()))
        throw ComError(vberr::InvalidCall, "La ricerca non ha la riga " + std::to_string(n), kSource);
    // Stays Empty when no row was chosen; the form is called all the same.
    Variant keys;
    if (n > 0) {
        // A zero-based array with one element for each key column, in the order of the catalogue's
        // keys and not that of the query's columns. Two key columns give the bounds 0 to 1.
        SafeArray k(0, static_cast<int32_t>(key.size()) - 1);
        for (size_t i = 0; i < key.size(); ++i) k.set(static_cast<int32_t>(i), rows[static_cast<size_t>(n - 1)][key[i]]);
        keys = Variant(std::move(k));
    }
    Variant form = form_;
    // The first argument is 1 for a chosen row and 0 for none. The second refers to the local keys
    // variable, which has to live until the call returns.
    std::vector<Variant> args{Variant(int16_t(n > 0 ? 1 : 0)), Variant::byRef(keys)};
    call(form, "LanciaQueryComboToolbarPost", args);
}

const ClassInfo& clsLookUp::classInfo() {
    using T = clsLookUp;
    // Builds n optional by-reference parameters named a1 to an, so a caller may leave out trailing
    // ones and can receive the ok flag. The handlers below find the ones they use by position,
    // counted from 0.
    auto any = [](int n) {
        std::vector<ParamInfo> p;
        for (int i = 1; i <= n; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
        return p;
    };
    static const ClassInfo info =
        Members<T>("clsLookUp", "ORVLookUp.clsLookUp", guid("{460BC2C4-2237-485E-9B50-0F273DC1E67A}"), Guid{})
            // (text wrapper, form, Libraries, -, -, -, -, -, -, ok out)
            .method("Inizializza", any(10), VT::Boolean,
                    [](T& o, CallArgs& a) {
                        o.form_ = a[1].deref();
                        o.libraries_ = a[2].deref();
                        // The flag is written through the caller's variable, and only when the
                        // caller passed one.
                        if (a.given(9)) a[9].assign(Variant(true));
                        return Variant(true);
                    })
            // (query number, transaction, -, name, ok out)
            .method("ImpostaQuery", any(5), VT::Boolean,
                    [](T& o, CallArgs& a) {
                        // An Empty number becomes 0, the value Avvia refuses as no query chosen.
                        o.query_ = a[0].deref().isEmpty() ? 0 : CLng(a[0]);
                        o.transazione_ = a[1].deref();
                        if (a.given(4)) a[4].assign(Variant(true));
                        return Variant(true);
                    })
            // (-, Libraries, -, ok out)
            .method("ImpostaLibraries", any(4), VT::Boolean,
                    [](T& o, CallArgs& a) {
                        if (a.given(1)) o.libraries_ = a[1].deref();
                        if (a.given(3)) a[3].assign(Variant(true));
                        return Variant(true);
                    })
            .method("Avvia", any(5), VT::Boolean,
                    [](T& o, CallArgs& a) {
                        o.Avvia();
                        if (a.given(4)) a[4].assign(Variant(true));
                        return Variant(true);
                    })
            .build();
    return info;
}

}  // namespace orv::lookup
