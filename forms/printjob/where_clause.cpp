// The where clause, order-by and report formulas of a run: the selection
// grid's where and order, the fixed where of the menu entry's report joined
// to it, and the fixed report parameters merged into the parameter grid's
// formulas (each taking its fixed value, moved to the end of both lists and,
// when the value is one of the formula's listed values, described by that
// value's description marked " (formula fissa)").
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;
using latebound::pieces;

namespace {
// The items of a list (an array, or Nothing/Empty for none).
std::vector<Variant> itemsOf(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.asArray().allocated()) return {};
    return d.asArray().data();
}
Variant listOf(const std::vector<Variant>& items) {
    // An empty list needs its own form, because the bounds below would run from 0 to -1.
    if (items.empty()) return Variant(SafeArray(VarType::Variant));
    SafeArray a(0, static_cast<int32_t>(items.size()) - 1);
    for (size_t i = 0; i < items.size(); ++i) a.set(static_cast<int32_t>(i), items[i]);
    return Variant(std::move(a));
}
// The index counts from the array's lower bound, so pairs based at 0 or 1 read alike; anything but
// an array gives empty text.
std::string element(const Variant& pair, int32_t i) {
    const Variant& d = pair.deref();
    if (!d.isArray()) return {};
    const SafeArray& a = d.asArray();
    return vb::textOf(a.at(a.lbound() + i));
}
}  // namespace

void PrintJobForm::CaricaWhereParametri(Variant& where, Variant& orderBy, Variant& /*parametri*/) {
    i_colParametriGriglia = listOf({});
    if (usrGrigliaSelezioni1.holdsObject()) {
        Variant cod(CodQuery);
        if (CBool(callWith(usrGrigliaSelezioni1, "EsistonoSelezioni", {byRef(cod), byRef(libraries_)}))) {
            where.deref().assign(getProperty(usrGrigliaSelezioni1, "WhereSelezioni"));
        } else {
            // The grid is asked a second time, and its Where text counts only when that answer is
            // still no; otherwise the where keeps what the caller passed in.
            const bool again = CBool(callWith(usrGrigliaSelezioni1, "EsistonoSelezioni", {byRef(cod), byRef(libraries_)}));
            const std::string proprieta = vb::textOf(getProperty(usrGrigliaSelezioni1, "Where"));
            if (!proprieta.empty() && !again) where.deref().assign(Variant(proprieta));
        }
        // Taken whether or not selections exist; without a grid the caller's order-by stays.
        orderBy.deref().assign(getProperty(usrGrigliaSelezioni1, "OrderBy"));
    }
    where.deref().assign(Variant(joinFixedWhere(vb::textOf(where), WhereReportFissa)));
}

// Reads no grid: the where passed in is the starting point and the order-by is left alone.
void PrintJobForm::CaricaWhereGestioni(Variant& where, Variant& /*orderBy*/, Variant& /*parametri*/) {
    i_colParametriGriglia = listOf({});
    where.deref().assign(Variant(joinFixedWhere(vb::textOf(where), WhereReportFissa)));
}

void PrintJobForm::CaricaFormuleParametri(Variant& formule, Variant& parametri) {
    i_colParametriGriglia = listOf({});
    // Without a visible grid i_colParametriGriglia stays empty, so a fixed parameter below can at
    // most set the value of a formula the caller supplied.
    if (usrGrigliaParametri1.holdsObject() && CBool(getProperty(usrGrigliaParametri1, "Visible"))) {
        formule.deref().assign(getProperty(usrGrigliaParametri1, "Formule"));
        callWith(usrGrigliaParametri1, "CaricaParametri", {byRef(parametri), byRef(i_colParametriGriglia)});
    }
    const std::vector<Variant> fisse = itemsOf(ParametriReport);
    for (const Variant& fissa : fisse) {
        Variant f(CreateObject("ORVStampeWeb.clsFormula"));
        // A pair such as P1 and 10 is passed as "P1;10;1"; name and value are then read back from
        // the object, and those readings are what the matching below uses.
        callWith(f, "Imposta", {Variant(element(fissa, 0) + ";" + element(fissa, 1) + ";1")});
        const std::string nome = vb::textOf(getProperty(f, "Name")), valore = vb::textOf(getProperty(f, "Value"));
        std::vector<Variant> formulas = itemsOf(formule);
        // Position of the first formula with this name, counted from 1 so that 0 can mean not
        // found.
        size_t b = 0;
        for (size_t i = 0; i < formulas.size() && !b; ++i)
            if (vb::textOf(getProperty(formulas[i], "Name")) == nome) b = i + 1;
        if (!b) continue;
        // Done before the grid test, so a formula missing from the grid's parameters also takes
        // the fixed value, but keeps its place.
        callWith(formulas[b - 1], "ImpostaValore", {Variant(valore)});
        bool listed = false;
        for (const Variant& p : itemsOf(i_colParametriGriglia))
            if (element(p, 0) == nome) listed = true;
        if (!listed) continue;
        std::vector<Variant> params = itemsOf(parametri);
        // The two lists are lined up at their ends, as parametri may hold extra leading items:
        // with 5 parameters, 3 formulas and b = 2, k is 4. With fewer parameters than formulas k
        // can drop below 1, and the formula's own position is used instead.
        int64_t k = static_cast<int64_t>(params.size()) - static_cast<int64_t>(formulas.size()) + static_cast<int64_t>(b);
        if (k < 1) k = static_cast<int64_t>(b);
        // The fallback can overshoot: 1 parameter, 3 formulas and b = 2 give k = 0, then 2, which
        // is past the end.
        if (k > static_cast<int64_t>(params.size())) throw vbError(vberr::SubscriptOutOfRange, "parametro del report " + nome);
        // Works on a local copy; formule and parametri are reassigned only at the end of the pass,
        // so an error in the lookup leaves their order unchanged.
        formulas.erase(formulas.begin() + static_cast<std::ptrdiff_t>(b - 1));
        Variant p = params[static_cast<size_t>(k - 1)];
        // The listed values of the formula and their descriptions, for the menu entry's report.
        Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
        Variant tr = service("ORVTransazione_clsTransazione");
        Variant rs = callWith(menu, "ApriRsSistema",
                              {byRef(tr),
                               Variant("SELECT SY_METAREPORT.des_valori, SY_METAREPORT.des_descrizioni FROM SY_METAREPORT "
                                       "INNER JOIN SY_SUBVOCE ON SY_SUBVOCE.cdn_metareport = SY_METAREPORT.cdn_metareport "
                                       "WHERE SY_SUBVOCE.cod_subvoce = ? AND SY_METAREPORT.cod_formula = ?"),
                               Variant(SafeArray::of({Variant(CodSubvoce()), Variant(nome)}))});
        // The recordset is read as itself: it answers neither EOF nor Fields by name.
        auto riga = rs.asObject<ado::Recordset>();
        if (!riga || riga->Eof()) throw vbError(vberr::InvalidCall, "la formula " + nome + " non ha una riga in SY_METAREPORT");
        // A null column is an error, while an empty one is accepted and gives an empty list.
        auto field = [&](const char* n) {
            const Variant v = riga->Fields(Variant(n)).Value();
            if (v.isNull()) throw vbError(vb::InvalidUseOfNull, std::string(n) + " della formula " + nome);
            return CStr(v);
        };
        const std::string valori = field("des_valori"), descrizioni = field("des_descrizioni");
        // Values and descriptions pair up by position: with "1|2|3", "Low|Mid|High" and the value
        // 2, the description starts with "Mid".
        const std::vector<std::string> vals = valori.empty() ? std::vector<std::string>{} : pieces(valori, "|");
        const std::vector<std::string> dess = descrizioni.empty() ? std::vector<std::string>{} : pieces(descrizioni, "|");
        for (size_t i = 0; i < vals.size(); ++i) {
            // Compared as exact text, so "1" does not match "01"; with no match the parameter
            // keeps its description.
            if (vals[i] != valore) continue;
            if (i >= dess.size()) throw vbError(vberr::SubscriptOutOfRange, "des_descrizioni della formula " + nome);
            letProperty(p, "Descrizione", Variant(dess[i] + " (formula fissa)"));
            break;
        }
        // Both lists lose one item and gain one at the end, which keeps their lengths and end
        // alignment for the next fixed parameter. The formula appended is f, not the object erased
        // above.
        params.erase(params.begin() + static_cast<std::ptrdiff_t>(k - 1));
        params.push_back(p);
        formulas.push_back(f);
        // Written back in each completed pass, because the next one reads both lists again from
        // these variants.
        parametri.deref().assign(listOf(params));
        formule.deref().assign(listOf(formulas));
    }
}

}  // namespace orv::printjob
