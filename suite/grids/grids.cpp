/*
 * Gives four grid controls their late-bound members: report parameters, selections that become a
 * WHERE text, a list of selectable elements, and a detail grid over recordsets. GridControl looks
 * a name or id up in the table the concrete grid returns from own(), whose handlers convert the
 * arguments and call the C++ method; what is not found there goes to forms::Control. The parameter
 * grid needs Inizializza to give it its libraries before CaricaParametriReport, whose values and
 * lists then feed validation, formulas and report parameters. The selection grid gathers rows
 * first and checks them only on request or when the WHERE text is built. Typed numbers and dates
 * are read in the session's locale and kept or written in a fixed form, so the two forms must not
 * be mixed.
 */
#include "suite/grids/grids.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/com/class_registry.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/closing_log.h"
#include "suite/schema/catalogue.h"

namespace orv::grids {
namespace {

// The grids' own members are numbered apart from the members every control answers.
constexpr DispId kFirst = 0x6000;

Variant none() { return Variant(); }

// The bounds run from 0 to the count less one: three values give 0 to 2, and an empty vector gives
// an upper bound of -1.
SafeArray arrayOf(const std::vector<Variant>& values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = values[i];
    return a;
}

// Checks the shape only, not the length or the lower bound, so callers test size() and count from
// lbound() where the position matters. The result is a reference into the array that v holds, so v
// must outlive its use.
const SafeArray& oneDimension(const Variant& v, const char* what) {
    if (!v.deref().isArray() || v.deref().asArray().dims() != 1)
        throw vbError(vberr::InvalidCall, std::string(what) + ": e' attesa una matrice di una dimensione");
    return v.deref().asArray();
}

// Takes the arguments by value so that a braced list can be passed; the span looks at this local
// vector, which lives until the call returns. To let the callee write to a caller's variable, pass
// Variant::byRef.
Variant call(const Variant& obj, std::string_view name, std::vector<Variant> args) {
    return orv::call(obj, name, std::span<Variant>(args));
}

// The pieces of a "|"-separated list; none for an empty text.
std::vector<std::string> pieces(const std::string& t) {
    std::vector<std::string> out;
    if (t.empty()) return out;
    size_t start = 0;
    // The loop has no condition of its own: it ends once the piece after the last bar is stored.
    // Empty pieces are kept, so "a||b" gives "a", "" and "b", and "a|" gives "a" and "". That
    // keeps values and descriptions matched by position.
    for (size_t bar = t.find('|'); ; bar = t.find('|', start)) {
        out.push_back(t.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

// A report parameter of a run: its formula's name, the value and the value's description.
class clsParametroReport final : public DispatchObject<clsParametroReport, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsParametroReport;
        static const ClassInfo info = [] {
            Members<T> m("clsParametroReport", "", Guid{}, guid("{877E5B41-9898-4706-AEDE-7C95F5C90973}"));
            // Registers a getter and a setter for each of the three texts. The handlers capture
            // the member pointer by value because they outlive the loop variable.
            for (auto field : {&T::nome, &T::valore, &T::descrizione}) {
                const char* name = field == &T::nome ? "Nome" : field == &T::valore ? "Valore" : "Descrizione";
                m.get(name, {}, VarType::String, [field](T& o, CallArgs&) { return Variant(o.*field); });
                m.let(name, {param("v")}, [field](T& o, CallArgs& a) {
                    o.*field = vb::textOf(a[0].deref());
                    return none();
                });
            }
            return m.build();
        }();
        return info;
    }
    std::string nome, valore, descrizione;
};

// Whether a parameter's value is the listed value `stored`: the same text, or
// the same number, the listed one in the fixed form ("0.5") and the value
// as the person types it in the session's locale ("0,5").
bool sameValue(const std::string& stored, const std::string& value) {
    // Equal texts match before any number is parsed, so codes that are not numeric can match too.
    if (stored == value) return true;
    const Variant s(vb::Trim(stored)), v(vb::Trim(value));
    // Tested here in the session's locale, outside the scope of the fixed form below.
    if (!vb::IsNumeric(v)) return false;
    const std::optional<double> listed = [&]() -> std::optional<double> {
        // The fixed form holds only while this object lives, so the lambda limits it to reading
        // the listed text. With a decimal comma in the session, the listed "0.5" is read as 0.5
        // here and the typed "0,5" as 0.5 after the lambda; reading both under one locale would
        // break the match.
        const vb::FixedForm fixed;
        if (!vb::IsNumeric(s)) return std::nullopt;
        return vb::CDbl(s);
    }();
    // The numbers must be exactly equal, with no tolerance. A listed text that is not a number
    // leaves `listed` empty and gives false.
    return listed && *listed == vb::CDbl(v);
}

// The listed value of `formula` that `value` is, or nullptr (none listed, or not among them).
const std::string* listedValue(const std::vector<ValoriFormula>& lists, const std::string& formula, const std::string& value) {
    // The first match wins, and the result points into `lists`: it must not be used after those
    // lists are changed or replaced.
    for (const ValoriFormula& e : lists)
        if (e.formula == formula)
            for (const std::string& v : e.valori)
                if (sameValue(v, value)) return &v;
    return nullptr;
}

}  // namespace

DispId GridControl::getIdOfName(std::string_view name) {
    // The grid's own table is asked first, so a grid member hides a control member of the same
    // name.
    DispId id = own().idOfName(name);
    return id != kDispIdUnknown ? id : forms::Control::getIdOfName(name);
}

Variant GridControl::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    // The kind is part of the search because a property's getter and setter share one id.
    if (const MemberInfo* m = own().find(id, kind)) {
        // Holds a reference to the grid until the member returns, so that a handler whose effects
        // release the last outside reference does not go on running on a destroyed object.
        Ref<forms::Control> keep(this);
        return own().call(this, *m, args);
    }
    return forms::Control::invoke(id, kind, args);
}

// ---- Parameter grid -------------------------------------------------------------

void usrGrigliaParametri::ModificaValoreXArray(const std::string& formula, const std::string& valore) {
    // A value among the formula's listed ones is kept as listed: a number in the fixed form.
    const std::string* listed = listedValue(elenchi, formula, valore);
    // Binds to one of two strings that both outlive the use below, so nothing is copied until the
    // value is stored.
    const std::string& kept = listed ? *listed : valore;
    // A known name is changed in place, which keeps the order in which the parameters were loaded.
    for (auto& [n, v] : parametri)
        if (n == formula) {
            v = kept;
            return;
        }
    // A name not loaded yet is added at the end. CaricaParametriReport then finds it as an old
    // value and keeps it if the query returns that formula.
    parametri.emplace_back(formula, kept);
}

Variant usrGrigliaParametri::Parametri() const {
    std::vector<Variant> rows;
    // Each row is a two-element array, name at 0 and value at 1, in the order of `parametri`.
    for (const auto& [n, v] : parametri) rows.emplace_back(arrayOf({Variant(n), Variant(v)}));
    return Variant(arrayOf(rows));
}

// Loads the parameters of the report linked to query `codice` through its menu sub-item, with
// their admitted values. Values already in the grid survive for formulas of the same name; names
// the query does not return are dropped. The result is false when no parameter came back, and the
// grid is then empty.
bool usrGrigliaParametri::CaricaParametriReport(int32_t codice) {
    if (!libraries.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "CaricaParametriReport: la griglia non ha le librerie");
    // The transaction comes from the session's libraries and goes to ApriRsSistema by reference,
    // so `tr` must stay alive through that call.
    Variant tr = call(libraries, "Item", {Variant("ORVTransazione_clsTransazione")});
    Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
    auto rs = call(menu, "ApriRsSistema",
                   {Variant::byRef(tr),
                    Variant("SELECT SY_METAREPORT.cod_formula, SY_METAREPORT.des_valori, SY_METAREPORT.des_descrizioni "
                            "FROM SY_METAREPORT INNER JOIN SY_SUBVOCE ON SY_SUBVOCE.cdn_metareport = SY_METAREPORT.cdn_metareport "
                            "INNER JOIN SY_QUERY_VOCE ON SY_QUERY_VOCE.cod_subvoce = SY_SUBVOCE.cod_subvoce "
                            "WHERE SY_QUERY_VOCE.cdn_query = ? ORDER BY SY_METAREPORT.cod_formula"),
                    Variant(SafeArray::of({Variant(codice)}))})
                  .asObject<ado::Recordset>();
    // Rows are gathered aside and moved into the grid only after the last one is read. An error
    // while reading therefore leaves the present parameters and lists as they were.
    std::vector<std::pair<std::string, std::string>> loaded;
    std::vector<ValoriFormula> lists;
    if (!rs) throw vbError(vberr::ObjectVariableNotSet, "CaricaParametriReport: nessun recordset");
    for (; !rs->Eof(); rs->MoveNext()) {
        ValoriFormula v{vb::textOf(rs->Fields(Variant("cod_formula")).Value()), pieces(vb::textOf(rs->Fields(Variant("des_valori")).Value())),
                        pieces(vb::textOf(rs->Fields(Variant("des_descrizioni")).Value()))};
        // The default is the first listed value, or an empty text when the formula lists none:
        // "A|B" starts as "A".
        std::string valore = v.valori.empty() ? std::string() : v.valori.front();
        // A value the grid already holds takes the place of the default, even if it is not among
        // the listed ones; ValidaParametri reports that case later.
        for (const auto& [n, old] : parametri)
            if (n == v.formula) valore = old;
        // Brings the value to its listed spelling: an old "0,5" typed in a decimal-comma session
        // becomes the listed "0.5".
        for (const std::string& listed : v.valori)
            if (sameValue(listed, valore)) valore = listed;
        // The formula's name is copied here, before `v` is moved into the lists on the next step;
        // the other order would read a moved-from text.
        loaded.emplace_back(v.formula, valore);
        lists.push_back(std::move(v));
    }
    parametri = std::move(loaded);
    elenchi = std::move(lists);
    return !parametri.empty();
}

bool usrGrigliaParametri::RicaricaParametriReport(int32_t codice) {
    // Emptying the grid first leaves CaricaParametriReport no old values to keep, so the listed
    // defaults come back. If the load then raises, the parameters stay empty.
    parametri.clear();
    return CaricaParametriReport(codice);
}

// Stops at the first parameter whose value is not listed and describes it in `testo`. When all
// pass, `testo` is left as it was.
bool usrGrigliaParametri::ValidaParametri(std::string& testo) const {
    for (const auto& [n, v] : parametri)
        for (const ValoriFormula& e : elenchi) {
            // A formula without listed values accepts any text, so only entries of this formula
            // with at least one value are checked.
            if (e.formula != n || e.valori.empty()) continue;
            if (listedValue(elenchi, n, v)) continue;
            testo = "Valore non ammesso per il parametro " + n + ": " + v;
            return false;
        }
    return true;
}

// Makes one formula object for each parameter, in grid order.
Variant usrGrigliaParametri::Formule() const {
    std::vector<Variant> out;
    for (const auto& [n, v] : parametri) {
        Variant f(CreateObject("ORVStampeWeb.clsFormula"));
        // The three parts go as one text separated by ";": a parameter P with value 0.5 is sent as
        // "P;0.5;1".
        call(f, "Imposta", {Variant(n + ";" + v + ";1")});
        out.push_back(f);
    }
    // With no parameters the array is built from its element type and not through arrayOf, which
    // would give it bounds 0 to -1.
    return out.empty() ? Variant(SafeArray(VarType::Variant)) : Variant(arrayOf(out));
}

// Fills two parallel arrays in the same order: `out` with parameter objects and `lista` with name
// and value pairs.
void usrGrigliaParametri::CaricaParametri(Variant& out, Variant& lista) const {
    std::vector<Variant> objects, pairs;
    for (const auto& [n, v] : parametri) {
        auto p = make<clsParametroReport>();
        p->nome = n;
        // The description starts as the value itself, so a value without a listed description
        // still shows something.
        p->valore = p->descrizione = v;
        // Description i belongs to value i, and the scan stops at the shorter list. With values
        // "A|B" and the single description "Alfa", A is described as "Alfa" while B keeps "B".
        for (const ValoriFormula& e : elenchi)
            for (size_t i = 0; e.formula == n && i < e.valori.size() && i < e.descrizioni.size(); ++i)
                if (sameValue(e.valori[i], v)) p->descrizione = e.descrizioni[i];
        objects.emplace_back(query<IDispatch>(p));
        pairs.emplace_back(arrayOf({Variant(n), Variant(v)}));
    }
    auto list = [](const std::vector<Variant>& items) {
        return items.empty() ? Variant(SafeArray(VarType::Variant)) : Variant(arrayOf(items));
    };
    // Assigning through deref() writes to the variables the caller passed by reference, not to the
    // argument slots. Both arrays are built before either is handed over.
    out.deref().assign(list(objects));
    lista.deref().assign(list(pairs));
}

// Lets go of the libraries and the lists but leaves `parametri`, so Parametri and Formule still
// answer. CaricaParametriReport raises an error until Inizializza gives the libraries again.
void usrGrigliaParametri::Termina() {
    forms::recordClosing(name(), "Termina");
    libraries = Variant::nothing();
    elenchi.clear();
}

const ClassInfo& usrGrigliaParametri::own() const {
    using T = usrGrigliaParametri;
    // Built on first use and shared by all grids of this type. The handlers receive a GridControl
    // and cast it down, which holds because invoke passes the very object whose own() gave the
    // table. The offsets from kFirst are the members' ids and do not follow the order here (9
    // comes after 3), so a new member needs an offset not yet in use.
    static const ClassInfo info = Members<GridControl>("usrGrigliaParametri", "", Guid{}, Guid{})
        .method("ModificaValoreXArray", {param("a_strFormula"), param("a_vntValore")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    static_cast<T&>(o).ModificaValoreXArray(vb::textOf(a[0].deref()), vb::textOf(a[1].deref()));
                    return none();
                }, kFirst)
        .get("Parametri", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Parametri(); },
             kFirst + 1)
        // The session's libraries; the grid hands back the object it keeps.
        .method("Inizializza", {byRefParam("a_objLibraries")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    // deref() takes the object out of the caller's variable, so the grid keeps the
                    // object and not a link to that variable.
                    static_cast<T&>(o).libraries = a[0].deref();
                    return none();
                }, kFirst + 2)
        .method("CaricaParametriReport", {byRefParam("a_lngCodQuery")}, VarType::Boolean,
                [](GridControl& o, CallArgs& a) { return Variant(static_cast<T&>(o).CaricaParametriReport(vb::CLng(a[0].deref()))); },
                kFirst + 3)
        .method("RicaricaParametriReport", {byRefParam("a_lngCodQuery")}, VarType::Boolean,
                [](GridControl& o, CallArgs& a) {
                    return Variant(static_cast<T&>(o).RicaricaParametriReport(vb::CLng(a[0].deref())));
                }, kFirst + 9)
        .method("ImpostaQuery", {byRefParam("a_lngCodQuery"), param("a_intModo"), byRefParam("a_lngCodMetaQuery")},
                VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    auto& g = static_cast<T&>(o);
                    g.codQuery = vb::CLng(a[0].deref());
                    g.modo = vb::CLng(a[1].deref());
                    g.codMetaQuery = vb::CLng(a[2].deref());
                    return none();
                }, kFirst + 4)
        .method("ValidaParametri", {byRefParam("a_strTesto")}, VarType::Boolean,
                [](GridControl& o, CallArgs& a) {
                    std::string t;
                    const bool ok = static_cast<T&>(o).ValidaParametri(t);
                    // Assigned in either case, so a successful check replaces whatever the
                    // caller's variable held with an empty text.
                    a[0].assign(Variant(t));
                    return Variant(ok);
                }, kFirst + 5)
        .get("Formule", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Formule(); },
             kFirst + 6)
        .method("CaricaParametri", {byRefParam("a_colParametri"), byRefParam("a_colParametriGriglia")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    // The arguments go on without deref() because CaricaParametri does that itself
                    // when it writes the results.
                    static_cast<T&>(o).CaricaParametri(a[0], a[1]);
                    return none();
                }, kFirst + 7)
        .method("Termina", {}, VarType::Empty,
                [](GridControl& o, CallArgs&) {
                    static_cast<T&>(o).Termina();
                    return none();
                }, kFirst + 8)
        .build();
    return info;
}

// ---- Selection grid -------------------------------------------------------------

void usrGrigliaSelezioni::ModificaValoreXArray(const Variant& riga) {
    // Adds a row at the end; it does not look for an existing one to change. The contents are
    // taken as they are, since ValidaSelezioni and ValidaOperandi judge them later.
    const SafeArray& a = oneDimension(riga, "ModificaValoreXArray");
    if (a.size() != kAttributiSelezione.size())
        throw vbError(vberr::InvalidCall, "ModificaValoreXArray: una riga di selezione ha otto testi");
    RigaSelezione r;
    // Counted from the array's own lower bound, so an array from 1 to 8 fills the same eight
    // places as one from 0 to 7.
    for (int32_t i = 0; i < 8; ++i) r[static_cast<size_t>(i)] = vb::textOf(a.at(a.lbound() + i));
    righe.push_back(std::move(r));
}

Variant usrGrigliaSelezioni::Righe() const {
    std::vector<Variant> rows;
    // Each row goes out as an array of its texts as stored, without the trimming and upper-casing
    // that the checks and the WHERE text use.
    for (const RigaSelezione& r : righe) rows.emplace_back(SafeArray::ofStrings({r.begin(), r.end()}));
    return Variant(arrayOf(rows));
}

namespace {
// Positions of the texts within a row, in the order ModificaValoreXArray receives them. The enum
// is unscoped so that its names index the row directly. It names the first seven of the eight
// texts; the last one plays no part in the checks or the WHERE text.
enum Colonna : size_t { Logico, Aperte, Campo, Negazione, Confronto, Operandi, Chiuse };
// Written in upper case because operators pass through upper() before they are looked up here.
constexpr std::array<std::string_view, 9> kConfronti{"=", "<>", "<", ">", "<=", ">=", "LIKE", "BETWEEN", "IN"};

// Accepts a column name with optional dotted qualifiers. `start` means that a new part must begin:
// "T.c1" passes, while ".c", "T..c", "T." and "1a" fail.
bool identifier(std::string_view t) {
    bool start = true;
    for (char c : t) {
        // The character functions are undefined for negative values, which a plain char can have
        // for accented letters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '.' && !start) {
            start = true;
            continue;
        }
        if (!(std::isalpha(u) || c == '_' || (!start && std::isdigit(u)))) return false;
        start = false;
    }
    // Ending with `start` still set means the text stopped right after a dot.
    return !t.empty() && !start;
}
// True for an empty text as well, so a row without parentheses passes.
bool only(std::string_view t, char c) { return t.find_first_not_of(c) == std::string_view::npos; }
// Trims as well as upper-casing, so " like " is read as "LIKE".
std::string upper(const std::string& t) { return vb::UCase(vb::Trim(t)); }

// The operands of a row: one for a plain comparison, ";"-separated for IN and BETWEEN.
std::vector<std::string> operandsOf(const RigaSelezione& r) {
    const std::string op = upper(r[Confronto]);
    // For the other operators a ";" is part of the value: "a;b" compared with "=" is one operand.
    if (op != "IN" && op != "BETWEEN") return {r[Operandi]};
    std::vector<std::string> out;
    size_t start = 0;
    // Empty pieces count, so "1;2;" gives three operands and an empty text gives one. The result
    // therefore has at least one element, which WhereSelezioni relies on when it takes the first.
    for (size_t semi = r[Operandi].find(';');; semi = r[Operandi].find(';', start)) {
        out.push_back(r[Operandi].substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) return out;
        start = semi + 1;
    }
}
// The kind of value a selection's column holds, as the catalogue knows it:
// "TABLE.column" in that table or view, a bare name in the first table that
// has it; nullopt for a column the catalogue does not know.
std::optional<schema::Kind> kindOf(const std::string& campo) {
    const std::string c = vb::Trim(campo);
    // Splits at the last dot, so "A.B.c" looks for column "c" in a table called "A.B". A qualified
    // name that is not found does not fall back to the search by bare name.
    if (const size_t dot = c.rfind('.'); dot != std::string::npos) {
        const schema::Table* t = schema::findTable(c.substr(0, dot));
        const schema::Column* col = t ? t->column(c.substr(dot + 1)) : nullptr;
        return col ? std::optional(col->kind) : std::nullopt;
    }
    // For a bare name the order of the catalogue decides: if two tables have the column with
    // different kinds, the first one's kind is used.
    for (const schema::Table& t : schema::tables())
        if (const schema::Column* col = t.column(c)) return col->kind;
    return std::nullopt;
}

// An operand as the SQL text takes it, read the way the person typed it, in
// the session's locale: for a number column a number ("1.234,5" is 1234.5,
// "1.234" is 1234) in the fixed form; for a date column a date ("31/01/2026")
// in the stored form (2026-01-31 00:00:00); nullopt when it is neither.
// A text column and a LIKE pattern keep the text as typed; in a column the
// catalogue does not know, only an operand typed as a number with the
// session's decimal separator ("22,5") takes the fixed form, so that codes
// such as "000001" or "01.02" keep theirs.
std::optional<std::string> operandText(const std::string& typed, std::optional<schema::Kind> kind, bool like) {
    const std::string t = vb::Trim(typed);
    // Returns the text untrimmed, because blanks may matter in a text value or a pattern.
    if (like || kind == schema::Kind::Text) return typed;
    if (!kind) {
        const vb::NumberLocale locale = vb::numberLocale();
        // Nothing is converted when the session already uses the fixed form's decimal separator,
        // or when the operand does not contain the session's own. With a decimal comma, "1.234" in
        // an unknown column therefore stays "1.234", although a number column would read it as
        // 1234.
        if (locale.decimal == vb::kFixedForm.decimal || t.find(locale.decimal) == std::string::npos ||
            !vb::IsNumeric(Variant(t)))
            return typed;
        return vb::fixedText(Variant(vb::CDbl(Variant(t))));
    }
    if (*kind == schema::Kind::Date) {
        if (!vb::IsDate(Variant(t))) return std::nullopt;
        const Variant d(vb::CDate(Variant(t)));
        char out[64];
        // Fixed widths with leading zeros give 19 characters for a four-digit year, well within
        // the buffer.
        std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", vb::Year(d), vb::Month(d), vb::Day(d),
                      vb::Hour(d), vb::Minute(d), vb::Second(d));
        return std::string(out);
    }
    // Any kind other than text and date is read as a number here.
    if (!vb::IsNumeric(Variant(t))) return std::nullopt;
    return vb::fixedText(Variant(vb::CDbl(Variant(t))));
}
}  // namespace

// Checks the form of each row and stops at the first fault, naming the row from 1. Operands and
// the balance of parentheses are left to ValidaOperandi.
bool usrGrigliaSelezioni::ValidaSelezioni(std::string& testo) const {
    for (size_t i = 0; i < righe.size(); ++i) {
        const RigaSelezione& r = righe[i];
        const std::string riga = "selezione " + std::to_string(i + 1) + ": ";
        const std::string logico = upper(r[Logico]), neg = upper(r[Negazione]), op = upper(r[Confronto]);
        // Apart from the operands, which are quoted later, these texts enter the SQL as they stand
        // once trimmed or upper-cased, so each must match a narrow form. Only a row that passes
        // the whole chain reaches `continue`; any other leaves its message in `testo` and falls
        // through to the return.
        if (!identifier(vb::Trim(r[Campo]))) testo = riga + "campo non valido " + r[Campo];
        else if (std::find(kConfronti.begin(), kConfronti.end(), op) == kConfronti.end())
            testo = riga + "operatore non valido " + r[Confronto];
        else if (!logico.empty() && logico != "AND" && logico != "OR") testo = riga + "operatore logico non valido " + r[Logico];
        else if (!neg.empty() && neg != "NOT") testo = riga + "negazione non valida " + r[Negazione];
        else if (!only(vb::Trim(r[Aperte]), '(') || !only(vb::Trim(r[Chiuse]), ')')) testo = riga + "parentesi non valide";
        else continue;
        return false;
    }
    return true;
}

bool usrGrigliaSelezioni::ValidaOperandi(std::string& testo) const {
    // Counts open parentheses across rows, because a group may open in one row and close in a
    // later one: rows with "((", ")" and ")" take it through 2, 1 and 0.
    int depth = 0;
    for (size_t i = 0; i < righe.size(); ++i) {
        const RigaSelezione& r = righe[i];
        const std::string riga = "selezione " + std::to_string(i + 1) + ": ";
        const std::vector<std::string> ops = operandsOf(r);
        // Counts characters without looking at them, so the count means something only if the
        // texts hold nothing but parentheses. ValidaSelezioni checks that, and so belongs before
        // this method.
        depth += static_cast<int>(vb::Trim(r[Aperte]).size());
        depth -= static_cast<int>(vb::Trim(r[Chiuse]).size());
        const std::optional<schema::Kind> kind = kindOf(r[Campo]);
        const bool like = upper(r[Confronto]) == "LIKE";
        // Tries each operand with the same kind and LIKE flag that WhereSelezioni will use, so one
        // that passes here also converts there.
        const auto wrong = std::find_if(ops.begin(), ops.end(), [&](const std::string& o) {
            return !operandText(o, kind, like);
        });
        // The first matching fault gives the message, so an empty value is reported as missing and
        // not as a bad number or date. The BETWEEN test guarantees the two operands that
        // WhereSelezioni takes by index: "1" and "1;2;3" are both refused.
        if (r[Operandi].empty()) testo = riga + "valore mancante per " + r[Campo];
        else if (upper(r[Confronto]) == "BETWEEN" && ops.size() != 2) testo = riga + "BETWEEN vuole due valori separati da ;";
        else if (depth < 0) testo = riga + "parentesi chiuse in eccesso";
        else if (wrong != ops.end())
            testo = riga + "il valore \"" + *wrong + "\" di " + vb::Trim(r[Campo]) + " non e' " +
                    (kind == schema::Kind::Date ? "una data: indicarla nella forma gg/mm/aaaa"
                                                : "un numero: indicarlo come 1.234,56");
        else continue;
        return false;
    }
    // A negative depth is caught in its row above, so what remains here is a group that was never
    // closed.
    if (depth != 0) {
        testo = "parentesi non bilanciate nelle selezioni";
        return false;
    }
    return true;
}

std::string usrGrigliaSelezioni::WhereSelezioni() const {
    std::string t;
    // The order matters, since ValidaOperandi counts on the parentheses having been checked. The
    // second check is skipped when the first fails, so `t` holds the message of the one that
    // failed.
    if (!ValidaSelezioni(t) || !ValidaOperandi(t)) throw vbError(vberr::InvalidCall, "WhereSelezioni: " + t);
    std::string rows;
    for (const RigaSelezione& r : righe) {
        // The first row's logical operator is left out, as nothing comes before it; in later rows
        // an empty one means AND.
        if (!rows.empty()) rows += " " + (upper(r[Logico]).empty() ? std::string("AND") : upper(r[Logico])) + " ";
        const std::string op = upper(r[Confronto]);
        const std::vector<std::string> ops = operandsOf(r);
        const std::optional<schema::Kind> kind = kindOf(r[Campo]);
        // Numbers and dates are quoted like texts, and a quote inside a value is doubled: L'Aquila
        // becomes 'L''Aquila'. The result of operandText is used without a test because
        // ValidaOperandi has already refused operands that do not convert.
        auto literal = [&](const std::string& v) {
            return "'" + vb::Replace(*operandText(v, kind, op == "LIKE"), "'", "''") + "'";
        };
        std::string operand;
        // BETWEEN on "1;5" gives '1' AND '5'. IN on "1;2" gives ('1', '2'), with the parentheses
        // added at the first and last operand.
        if (op == "BETWEEN") operand = literal(ops[0]) + " AND " + literal(ops[1]);
        else if (op == "IN")
            for (size_t i = 0; i < ops.size(); ++i) operand += (i ? ", " : "(") + literal(ops[i]) + (i + 1 == ops.size() ? ")" : "");
        else operand = literal(ops[0]);
        // The opening parentheses come before NOT: a row with "(", NOT, T.c, "=", 5 and ")"
        // becomes (NOT T.c = '5').
        rows += vb::Trim(r[Aperte]) + (upper(r[Negazione]).empty() ? "" : "NOT ") + vb::Trim(r[Campo]) + " " + op + " " +
                operand + vb::Trim(r[Chiuse]);
    }
    // With both parts present each is wrapped in parentheses, because AND binds tighter than OR. A
    // definition "a = 1 OR b = 2" joined bare with a row on c would apply that row to b = 2 only.
    if (where.empty()) return rows;
    if (rows.empty()) return where;
    return "(" + where + ") AND (" + rows + ")";
}

// Only the libraries are let go; the rows and the WHERE part stay, so WhereSelezioni can still be
// read afterwards.
void usrGrigliaSelezioni::Termina() {
    forms::recordClosing(name(), "Termina");
    libraries = Variant::nothing();
}

const ClassInfo& usrGrigliaSelezioni::own() const {
    using T = usrGrigliaSelezioni;
    // Makes the handler for both Inizializza and ReInizializza. `again` is captured by value
    // because the handler outlives this call of own().
    auto setUp = [](bool again) {
        return [again](GridControl& o, CallArgs& a) {
            auto& g = static_cast<T&>(o);
            g.codQuery = vb::CLng(a[0].deref());
            g.libraries = a[1].deref();
            // Trimmed so that a definition of blanks counts as empty in WhereSelezioni and does
            // not produce "() AND (...)".
            g.where = vb::Trim(vb::textOf(a[2].deref()));
            // Without `again` the rows already added stay, so a plain Inizializza changes the
            // query and the WHERE part beneath them.
            if (again) g.righe.clear();
            return none();
        };
    };
    // Wraps a check that fills a text into a member with a by-reference argument. Note the pairing
    // below: the member called ValidaParametri runs ValidaOperandi.
    auto validation = [](bool (T::*check)(std::string&) const) {
        return [check](GridControl& o, CallArgs& a) {
            std::string t;
            const bool ok = (static_cast<T&>(o).*check)(t);
            // Writes the text on success too, which empties the caller's variable.
            a[0].assign(Variant(t));
            return Variant(ok);
        };
    };
    // Built once for all grids of this type. A getter and setter of one property share an offset
    // from kFirst, while each other member has its own. EsistonoSelezioni accepts a query code and
    // libraries but does not use them: it answers from the grid as it stands.
    static const ClassInfo info = Members<GridControl>("usrGrigliaSelezioni", "", Guid{}, Guid{})
        .method("ModificaValoreXArray", {byRefParam("a_vntRiga")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    static_cast<T&>(o).ModificaValoreXArray(a[0]);
                    return none();
                }, kFirst)
        .get("Righe", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Righe(); },
             kFirst + 1)
        // Set up on the user query, the session's libraries and the WHERE part of the query's definition.
        .method("Inizializza", {byRefParam("a_lngCodQuery"), byRefParam("a_objLibraries"), byRefParam("a_strWhere")},
                VarType::Empty, setUp(false), kFirst + 2)
        // The same set-up again, without the rows the user added.
        .method("ReInizializza", {byRefParam("a_lngCodQuery"), byRefParam("a_objLibraries"), byRefParam("a_strWhere")},
                VarType::Empty, setUp(true), kFirst + 12)
        .method("EsistonoSelezioni", {optByRefParam("a_lngCodQuery"), optByRefParam("a_objLibraries")}, VarType::Boolean,
                [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).EsistonoSelezioni()); }, kFirst + 3)
        .method("ValidaSelezioni", {byRefParam("a_strTesto")}, VarType::Boolean, validation(&T::ValidaSelezioni), kFirst + 4)
        .method("ValidaParametri", {byRefParam("a_strTesto")}, VarType::Boolean, validation(&T::ValidaOperandi), kFirst + 5)
        .get("WhereSelezioni", {}, VarType::String,
             [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).WhereSelezioni()); }, kFirst + 6)
        .get("Where", {}, VarType::String, [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).where); },
             kFirst + 7)
        .get("OrderBy", {}, VarType::String, [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).orderBy); },
             kFirst + 8)
        .let("OrderBy", {param("v", VarType::String)},
             [](GridControl& o, CallArgs& a) {
                 static_cast<T&>(o).orderBy = vb::textOf(a[0].deref());
                 return none();
             }, kFirst + 8)
        .method("Termina", {}, VarType::Empty,
                [](GridControl& o, CallArgs&) {
                    static_cast<T&>(o).Termina();
                    return none();
                }, kFirst + 9)
        .get("sezionetab", {}, VarType::Integer,
             [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).sezionetab); }, kFirst + 10)
        .let("sezionetab", {param("v", VarType::Integer)},
             [](GridControl& o, CallArgs& a) {
                 static_cast<T&>(o).sezionetab = vb::CInt(a[0].deref());
                 return none();
             }, kFirst + 10)
        .get("tabproprietario", {}, VarType::String,
             [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).tabproprietario); }, kFirst + 11)
        .let("tabproprietario", {param("v", VarType::String)},
             [](GridControl& o, CallArgs& a) {
                 static_cast<T&>(o).tabproprietario = vb::textOf(a[0].deref());
                 return none();
             }, kFirst + 11)
        .build();
    return info;
}

// ---- Selection list ---------------------------------------------------------------

void ORVSelezione::Inizializza(const Variant& v) {
    // Filled aside and moved in at the end, so a malformed element raises an error without
    // disturbing the elements already there.
    std::vector<ElementoLista> list;
    // An Empty argument is accepted and clears the list; any other value must be a one-dimension
    // array.
    if (!v.deref().isEmpty()) {
        const SafeArray& a = oneDimension(v, "Inizializza");
        for (const Variant& e : a.data()) {
            const SafeArray& f = oneDimension(e, "Inizializza");
            if (f.size() != 4) throw vbError(vberr::InvalidCall, "Inizializza: un elemento ha quattro valori");
            const int32_t lb = f.lbound();
            // The order is code, description, selected flag and position, counted from the
            // element's own lower bound. Elementi gives them back in the same order.
            list.push_back({vb::textOf(f.at(lb)), vb::textOf(f.at(lb + 1)), vb::CBool(f.at(lb + 2)), vb::CLng(f.at(lb + 3))});
        }
    }
    elementi = std::move(list);
}

Variant ORVSelezione::Elementi() const {
    std::vector<Variant> rows;
    for (const ElementoLista& e : elementi)
        rows.emplace_back(arrayOf({Variant(e.codice), Variant(e.descrizione), Variant(e.selezionato), Variant(e.posizione)}));
    return Variant(arrayOf(rows));
}

const ClassInfo& ORVSelezione::own() const {
    using T = ORVSelezione;
    static const ClassInfo info = Members<GridControl>("ORVSelezione", "", Guid{}, Guid{})
        .method("Inizializza", {byRefParam("a_colElementi")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    static_cast<T&>(o).Inizializza(a[0]);
                    return none();
                }, kFirst)
        .get("Elementi", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Elementi(); },
             kFirst + 1)
        .get("MaxNumElementiSel", {}, VarType::Long,
             [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).MaxNumElementiSel); }, kFirst + 2)
        .let("MaxNumElementiSel", {param("v", VarType::Long)},
             [](GridControl& o, CallArgs& a) {
                 static_cast<T&>(o).MaxNumElementiSel = a[0].asLong();
                 return none();
             }, kFirst + 2)
        .build();
    return info;
}

// ---- Detail grid ------------------------------------------------------------------

int32_t clsGridDettWeb::RowCount() const { return dataSource ? dataSource->RecordCount() : 0; }

// Without a data source this does nothing. Update follows at once, so the blank row is stored
// before any cell is filled; ADO makes a new row the current one, which lets ModificaCella go on
// to fill it.
void clsGridDettWeb::AggiungiRiga() {
    if (!dataSource) return;
    dataSource->AddNew();
    dataSource->Update();
}

void clsGridDettWeb::EliminaRiga() {
    // Without a current row the request is ignored, whereas ModificaCella raises an error in the
    // same case.
    if (!dataSource || dataSource->Bof() || dataSource->Eof()) return;
    dataSource->Delete();
}

// Works on the current row of the data source; the overload that takes a row number moves there
// first and then comes here.
void clsGridDettWeb::ModificaCella(const std::string& colonna, const Variant& valore) {
    if (!dataSource || dataSource->Bof() || dataSource->Eof()) throw vbError(vberr::InvalidCall, "la griglia non ha una riga corrente");
    dataSource->Fields(Variant(colonna)).setValue(valore);
    // The event follows the assignment, so its handlers already see the new value, and a refused
    // value raises no event. It carries the column's name only; a handler reads the value from the
    // recordset.
    std::array<Variant, 1> args{Variant(colonna)};
    raise(gridev::ColonnaModificata, args);
}

namespace {
// Why the user's edit of row `riga` (from 1, among the rows the grid shows)
// and `colonna` would be refused ("has no row 2", "shows row 1 for reading
// only: ..."), "" when it would be taken. The second recordset's rows are
// there to be read: only a data source takes edits.
std::string cellRefusal(const clsGridDettWeb& g, int32_t riga, const std::string& colonna) {
    const Ref<ado::Recordset> shown = g.mostrato();
    // State 0 is a closed recordset in ADO, which has no count to ask for; it is treated as having
    // no rows.
    const int32_t rows = shown && shown->State() != 0 ? shown->RecordCount() : 0;
    // The row is checked before the data source, so a row that does not exist is reported as
    // missing even in a grid that is for reading only.
    if (riga < 1 || riga > rows) return "has no row " + std::to_string(riga);
    if (!g.dataSource) return "shows row " + std::to_string(riga) + " for reading only: its cells cannot be edited";
    // Column names are compared without regard to case, and in the data source, which is where the
    // edit will be written.
    for (int32_t i = 0; i < g.dataSource->Fields().Count(); ++i)
        if (vb::UCase(g.dataSource->Fields(Variant(i)).Name()) == vb::UCase(colonna)) return {};
    return "has no column \"" + colonna + "\"";
}
}  // namespace

void clsGridDettWeb::ModificaCella(int32_t riga, const std::string& colonna, const Variant& valore) {
    // RifiutoCella answers from this same function, so a front end that asks beforehand gets the
    // reason this call would raise.
    if (const std::string why = cellRefusal(*this, riga, colonna); !why.empty())
        throw vbError(vberr::InvalidCall, "the grid " + why);
    // Absolute positions count from 1, as `riga` does. The move stays in effect: the edited row is
    // the current one afterwards.
    dataSource->setAbsolutePosition(riga);
    ModificaCella(colonna, valore);
}

namespace {
// The headings of the columns the grids show, as the person reads them; a
// column without one is headed by its name.
constexpr std::pair<std::string_view, const char*> kHeadings[] = {
    {"cod_azienda", "Codice azienda"},     {"des_azienda", "Ragione sociale"},
    {"flg_flag", "Selezione"},             {"cod_dichiar_iva", "Dichiarante IVA"},
    {"flg_sogg_esti", "Segue il gruppo"},  {"flg_sogg_agg", "Aggregata"},
};
// The comparison ignores case, so "COD_AZIENDA" is headed "Codice azienda"; a column not in the
// table comes back under its own name.
std::string headingOf(const std::string& column) {
    for (const auto& [name, heading] : kHeadings)
        if (vb::StrComp(name, column, vb::Compare::Text) == 0) return heading;
    return column;
}
}  // namespace

// Adds the visible contents to the control's description: column names, their headings, up to 500
// rows and whether cells can be edited. Headings and cells match the columns by position.
void clsGridDettWeb::describeMore(forms::Json& o) const {
    constexpr int32_t kShownRows = 500;
    forms::Json columns = forms::Json::array(), headings = forms::Json::array(), rows = forms::Json::array();
    const Ref<ado::Recordset> shown = mostrato();
    if (shown && shown->State() != 0) {
        // A clone with the same view walks the rows: the grid's current row stays where it is.
        Ref<ado::Recordset> rs = shown->Clone();
        // An ADO clone does not take over the filter of its source, so filter and sort are set
        // again. Without them the row numbers seen here would not be those ModificaCella works
        // with.
        rs->setFilter(shown->Filter());
        if (!shown->Sort().empty()) rs->setSort(shown->Sort());
        const int32_t n = rs->Fields().Count();
        for (int32_t i = 0; i < n; ++i) {
            columns.push(forms::Json(rs->Fields(Variant(i)).Name()));
            headings.push(forms::Json(headingOf(rs->Fields(Variant(i)).Name())));
        }
        // The walk starts at the first row of the filtered and sorted view; on an empty recordset
        // MoveFirst is an error in ADO, hence the count.
        if (rs->RecordCount() > 0) rs->MoveFirst();
        for (int32_t r = 0; r < kShownRows && rs->RecordCount() > 0 && !rs->Eof(); ++r, rs->MoveNext()) {
            forms::Json row = forms::Json::array();
            for (int32_t i = 0; i < n; ++i) {
                const Variant v = rs->Fields(Variant(i)).Value();
                // Cells go out as text whatever their type, so numbers and dates are not sent as
                // JSON numbers.
                row.push(forms::Json(vb::textOf(v)));
            }
            rows.push(std::move(row));
        }
    }
    // Set even when no open recordset is shown, so a reader finds empty arrays and not missing
    // entries.
    o.set("columns", std::move(columns));
    o.set("headings", std::move(headings));
    o.set("rows", std::move(rows));
    // The same condition under which cellRefusal stops answering that the rows are for reading
    // only.
    o.set("editable", dataSource != nullptr);
}

// Drops both recordsets and replaces the session data with a fresh one, which lets go of the
// objects it held. The record in `chiamate` stays readable. Adding or deleting a row afterwards
// does nothing, while editing a cell raises an error.
void clsGridDettWeb::Termina() {
    forms::recordClosing(name(), "Termina");
    dataSource = nullptr;
    recordset = nullptr;
    refresh = false;
    sessione = SessioneGriglia{};
    inizializzata = false;
}

const ClassInfo& clsGridDettWeb::own() const {
    using T = clsGridDettWeb;
    // Serves both ADODBDataSource and DataSource, and answers Nothing when no recordset is set.
    auto source = [](GridControl& o, CallArgs&) {
        auto& g = static_cast<T&>(o);
        return g.dataSource ? Variant(g.dataSource) : Variant::nothing();
    };
    // A window the grid would open (the find box, a layout window): recorded with the level
    // it was given; the person is told that it is not available here.
    auto recorded = [](const char* name, size_t livello, const char* what) {
        // `livello` is the position of the level among the member's arguments, which differs: 0
        // for ApriBoxTrova, 6 for PersonalizzaLayOut, 1 for the other two.
        return [name, livello, what](GridControl& o, CallArgs& a) {
            const Variant& l = a[livello].deref();
            // Recorded before the person is told. A level of 2 gives "ApriBoxTrova(2)", and one
            // left out gives "ApriBoxTrova()".
            static_cast<T&>(o).chiamate.push_back(std::string(name) + "(" + (l.isMissing() ? std::string() : vb::CStr(l)) + ")");
            forms::NotAvailable(what);
            return none();
        };
    };
    // Turns a method without arguments or result into a handler. AggiungiRiga and InserisciRiga
    // share one, so an insertion also adds through AddNew and not at a chosen place.
    auto step = [](void (T::*f)()) {
        return [f](GridControl& o, CallArgs&) {
            (static_cast<T&>(o).*f)();
            return none();
        };
    };
    // The lambda runs once, on the first call, so capturing the helpers above by reference is
    // enough; the handlers they return hold copies of what they need.
    static const ClassInfo info = [&] {
        Members<GridControl> m("clsGridDettWeb", "", Guid{}, Guid{});
        m.get("ADODBDataSource", {}, VarType::Object, source, kFirst);
        m.get("DataSource", {}, VarType::Object, source, kFirst + 1);
        m.set("DataSource", {param("v", VarType::Object)},
              [](GridControl& o, CallArgs& a) {
                  static_cast<T&>(o).dataSource = a[0].deref().asObject<ado::Recordset>();
                  return none();
              }, kFirst + 1);
        // A user's edit of a cell (row from 1, column, value), as a front end sends it.
        m.method("ModificaCella", {param("a_lngRiga", VarType::Long), param("a_strColonna", VarType::String), param("a_vntValore")},
                 VarType::Empty, [](GridControl& o, CallArgs& a) {
                     static_cast<T&>(o).ModificaCella(a[0].asLong(), a[1].asString(), a[2].deref());
                     return Variant();
                 }, kFirst + 15);
        // Why that edit would be refused, "" when it would be taken: a front end asks before the focus moves.
        m.method("RifiutoCella", {param("a_lngRiga", VarType::Long), param("a_strColonna", VarType::String)},
                 VarType::String, [](GridControl& o, CallArgs& a) {
                     return Variant(cellRefusal(static_cast<T&>(o), a[0].asLong(), a[1].asString()));
                 }, kFirst + 18);
        m.get("RowCount", {}, VarType::Long, [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).RowCount()); },
              kFirst + 2);
        // The component, sub-item and session services; the grid never keeps the form.
        m.method("Inizializza",
                 {param("a_strNomeComponente", VarType::String), param("a_strCodSubvoce", VarType::String),
                  optParam("a_objDettaglio"), optParam("a_frmForm"), optParam("a_objBarraStato"), optParam("a_colColonne"),
                  optParam("a_clsDatiValuta"), optByRefParam("a_objLibraries"), optParam("a_colChiavi"),
                  optByRefParam("a_objAbilitazioni")},
                 VarType::Empty,
                 [](GridControl& o, CallArgs& a) {
                     auto& g = static_cast<T&>(o);
                     // Keeps an argument only if it holds an object; one left out or of another
                     // type becomes Nothing, so later code need not tell these cases apart.
                     auto object = [&a](size_t i) { return a[i].holdsObject() ? a[i].deref() : Variant::nothing(); };
                     g.sessione.nomeComponente = vb::textOf(a[0].deref());
                     g.sessione.codSubvoce = vb::textOf(a[1].deref());
                     // The numbers are argument positions. The detail, form, column and key
                     // arguments (2, 3, 5 and 8) are accepted but not stored.
                     g.sessione.barraStato = object(4);
                     g.sessione.datiValuta = object(6);
                     g.sessione.libraries = object(7);
                     g.sessione.abilitazioni = object(9);
                     // Set last, so a name or code that fails to convert does not mark the grid as
                     // initialised.
                     g.inizializzata = true;
                     return none();
                 }, kFirst + 3);
        m.method("ImpostaSessione",
                 {param("a_intImpostazioneAzienda", VarType::Integer), param("a_lngParametro1", VarType::Long),
                  param("a_lngParametro2", VarType::Long), param("a_lngParametro3", VarType::Long),
                  param("a_strPercorsoBitmap", VarType::String), param("a_strPercorsoLayout", VarType::String),
                  param("a_strCodAzienda", VarType::String), param("a_strCodUtente", VarType::String),
                  param("a_strTipoUtente", VarType::String), param("a_strModuli", VarType::String),
                  param("a_intDecimaliImporti", VarType::Integer), optByRefParam("a_objTransazione"),
                  param("a_blnVBAEnabled", VarType::Boolean), optParam("a_objStato")},
                 VarType::Empty,
                 [](GridControl& o, CallArgs& a) {
                     SessioneGriglia& s = static_cast<T&>(o).sessione;
                     s.impostazioneAzienda = vb::CInt(a[0].deref());
                     // Takes the arguments from position 1 on. The bitmap path follows at position
                     // 4, so the array's size has to stay at the three parameters declared above.
                     for (size_t i = 0; i < s.parametriApplicativi.size(); ++i) s.parametriApplicativi[i] = vb::CLng(a[1 + i].deref());
                     s.percorsoBitmap = vb::textOf(a[4].deref());
                     s.percorsoLayout = vb::textOf(a[5].deref());
                     s.codAzienda = vb::textOf(a[6].deref());
                     s.codUtente = vb::textOf(a[7].deref());
                     s.tipoUtente = vb::textOf(a[8].deref());
                     s.moduli = vb::textOf(a[9].deref());
                     s.decimaliImporti = vb::CInt(a[10].deref());
                     // An omitted transaction is stored as Nothing, which also replaces the one
                     // from an earlier call.
                     s.transazione = a[11].holdsObject() ? a[11].deref() : Variant::nothing();
                     s.vbaEnabled = vb::CBool(a[12].deref());
                     s.stato = a[13].holdsObject() ? a[13].deref() : Variant::nothing();
                     return none();
                 }, kFirst + 4);
        m.method("ImpostaTab", {param("a_objTab"), param("a_intPagina", VarType::Integer)}, VarType::Empty,
                 [](GridControl& o, CallArgs& a) {
                     SessioneGriglia& s = static_cast<T&>(o).sessione;
                     // Only the tab's name is read and kept, not the tab itself; without an object
                     // the name is empty.
                     s.tab = a[0].holdsObject() ? vb::CStr(getProperty(a[0].deref(), "Name")) : std::string();
                     s.pagina = vb::CInt(a[1].deref());
                     return none();
                 }, kFirst + 5);
        m.method("AggiungiRiga", {}, VarType::Empty, step(&T::AggiungiRiga), kFirst + 6);
        m.method("InserisciRiga", {}, VarType::Empty, step(&T::AggiungiRiga), kFirst + 7);
        m.method("EliminaRiga", {}, VarType::Empty, step(&T::EliminaRiga), kFirst + 8);
        m.method("ApriBoxTrova", {optParam("a_vntLivello")}, VarType::Empty, recorded("ApriBoxTrova", 0, "Trova"), kFirst + 9);
        m.method("PersonalizzaLayOut",
                 {optParam("a1"), optParam("a2"), optParam("a3"), optParam("a4"), optParam("a5"), optParam("a6"),
                  optParam("a_intLivello")},
                 VarType::Empty, recorded("PersonalizzaLayOut", 6, "Configurazione del layout"), kFirst + 10);
        m.method("SetLayout", {optParam("a_objLayout"), param("a_intLivello")}, VarType::Empty, recorded("SetLayout", 1, "Ripristino del layout"),
                 kFirst + 11);
        m.method("SalvaLayoutCorrente", {optParam("a_vntNome"), param("a_intLivello")}, VarType::Empty,
                 recorded("SalvaLayoutCorrente", 1, "Salvataggio del layout"), kFirst + 12);
        m.get("Chiamate", {}, VarType::String,
              [](GridControl& o, CallArgs&) {
                  std::string t;
                  // One call to a line, oldest first. Reading does not clear the record.
                  for (const std::string& c : static_cast<T&>(o).chiamate) t += c + "\n";
                  return Variant(t);
              }, kFirst + 13);
        m.method("Termina", {}, VarType::Empty, step(&T::Termina), kFirst + 14);
        m.get("Recordset", {}, VarType::Object,
              [](GridControl& o, CallArgs&) {
                  auto& g = static_cast<T&>(o);
                  return g.recordset ? Variant(g.recordset) : Variant::nothing();
              }, kFirst + 16);
        m.set("Recordset", {param("v", VarType::Object)},
              [](GridControl& o, CallArgs& a) {
                  static_cast<T&>(o).recordset = a[0].deref().asObject<ado::Recordset>();
                  return none();
              }, kFirst + 16);
        m.get("Refresh", {}, VarType::Boolean, [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).refresh); },
              kFirst + 17);
        m.let("Refresh", {param("v", VarType::Boolean)},
              [](GridControl& o, CallArgs& a) {
                  static_cast<T&>(o).refresh = vb::CBool(a[0].deref());
                  return none();
              }, kFirst + 17);
        return m.build();
    }();
    return info;
}

}  // namespace orv::grids
