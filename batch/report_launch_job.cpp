/*
 * Rewrites the where clause and the formula collection of a report before it is printed. Elabora
 * runs adjust inside runInTransaction; adjust picks a branch by CodiceSubvoce, reads the user's
 * choices with formula, builds the new clause in a local string and assigns it to the caller's
 * variable as its last step. A sub-item without a branch leaves both arguments as they came.
 */
#include "batch/report_launch_job.h"

#include "platform/com/vb.h"

namespace orv::batch {

namespace {

constexpr const char* kProgId = "ORVBGLanciaStampe.clsCrLanciaStampe";

// The value of the last formula named `name` (exact case); "" when there is none.
// The formula collection is an array of objects with Name and Value.
std::string formula(const Variant& formule, std::string_view name) {
    const Variant& f = formule.deref();
    std::string value;
    if (!f.isArray() || !f.asArray().allocated()) return value;
    for (const Variant& item : f.asArray().data()) {
        // Elements that are not objects have no Name to read and are passed over.
        if (!item.holdsObject()) continue;
        if (vb::CStr(getProperty(item, "Name")) == name) value = vb::CStr(getProperty(item, "Value"));
    }
    return value;
}

// Works on the caller's collection through deref. A value that is no allocated array is replaced
// by a one-item array; otherwise the array grows by one at its upper bound, so bounds 0 to 2
// become 0 to 3 with the new item at 3.
void appendFormula(Variant& formule, const Variant& item) {
    Variant& f = formule.deref();
    if (!f.isArray() || !f.asArray().allocated()) {
        f.assign(Variant(SafeArray::of({item})));
        return;
    }
    SafeArray& arr = f.asArray();
    arr.redimPreserve(arr.ubound() + 1);
    arr.set(arr.ubound(), item);
}

// Copies the clause into `text`. Only an empty clause gets `prefix`, which gives the " AND ..."
// fragments added later something to follow; any other clause is kept as it is.
std::string& whereText(Variant& where, std::string& text, const char* prefix) {
    text = where.deref().isString() ? where.deref().asString() : vb::CStr(where.deref());
    if (text.empty()) text = prefix;
    return text;
}

}  // namespace

ReportLaunchJob::ReportLaunchJob() : JobCorrelation(kProgId, {}) {}

bool ReportLaunchJob::Elabora(JobArgs& a) {
    // The run's own transaction has nothing to write: it is ended at once.
    return runInTransaction(a, [&] { adjust(a); }, true);
}

void ReportLaunchJob::adjust(JobArgs& a) {
    auto subvoce = [&] { return vb::CStr(getProperty(a.opzioni, "CodiceSubvoce")); };
    std::string w;
    if (subvoce() == "MGSTDISP") {
        // Anything but "min", a missing formula included, selects the maximum limit and the ">"
        // comparison.
        const bool minimo = formula(a.formule, "e_1_sotto/sopra_scorta") == "min";
        // With the module active the limit is the depot's, then the article's, then 0; without it
        // the depot table is not named at all.
        const bool magdep = util().ModuloAttivo("MAGDEP", a.infoSystem);
        const std::string limite =
            magdep ? (minimo ? "ISNULL(ISNULL(MG_ARTDEP.qta_scorta_min, MG_ARTICOLI.qta_scorta_min), 0)"
                             : "ISNULL(ISNULL(MG_ARTDEP.qta_scorta_max, MG_ARTICOLI.qta_scorta_max), 0)")
                   : (minimo ? "ISNULL(MG_ARTICOLI.qta_scorta_min, 0)" : "ISNULL(MG_ARTICOLI.qta_scorta_max, 0)");
        // "ed" yields two conditions, both of which must hold; a value outside e, d, ed and i
        // yields none. With "e", "min", no MAGDEP and an empty clause, the text becomes " WHERE 1
        // = 1  AND ISNULL(VW_CONART.qta_esistenza,0) < ISNULL(MG_ARTICOLI.qta_scorta_min, 0)".
        const std::string tipo = formula(a.formule, "e_2_tipo_controllo");
        std::vector<std::string> quantita;
        if (tipo == "e" || tipo == "ed") quantita.push_back("ISNULL(VW_CONART.qta_esistenza,0)");
        if (tipo == "d" || tipo == "ed") quantita.push_back("ISNULL(VW_CONART.qta_disponib,0)");
        if (tipo == "i") quantita.push_back("ISNULL(VW_CONART.qta_disponib_imm,0)");
        whereText(a.where, w, " WHERE 1 = 1 ");
        for (const std::string& q : quantita) w += " AND " + q + (minimo ? " < " : " > ") + limite;
        // `limite` turns NULL into 0, so this drops articles with no minimum as well as those with
        // a minimum of 0.
        if (minimo && formula(a.formule, "e_3_min_zero") == "n") w += " AND " + limite + " <> 0 ";
    } else if (subvoce() == "MGSTSITU") {
        whereText(a.where, w, " WHERE 1 = 1 ");
        if (formula(a.formule, "e_st_artmov") == "s") w += " AND VW_CONART.cod_dep IS NOT NULL  ";
        if (formula(a.formule, "e_st_righe_zero") == "n")
            w += " AND (ISNULL(VW_CONART.qta_esistenza, 0) <> 0 OR  ISNULL(VW_CONART.qta_disponib, 0) <> 0) ";
        if (formula(a.formule, "e_stampa_anche_varianti") == "n") w += " AND MG_ARTBASE.flg_conf_articolo <> '1' ";
    } else if (subvoce() == "VNSTANTICIPI" || subvoce() == "AQSTANTICIPI") {
        whereText(a.where, w, " WHERE 1 = 1 ");
        // Neither "d" nor "f" means no condition, so invoiced and uninvoiced advances both stay.
        const std::string stato = formula(a.formule, "e_stato_fatt");
        if (stato == "d") w += " AND VN_ANTICIPI.prg_movimento_fatt IS NULL ";
        if (stato == "f") w += " AND VN_ANTICIPI.prg_movimento_fatt IS NOT NULL ";
        Variant titolo = createInstance("ORVStampeWeb.clsFormula");
        letProperty(titolo, "Name", Variant("e_titolo"));
        letProperty(titolo, "Value",
                    Variant(subvoce() == "VNSTANTICIPI" ? "STAMPA ANTICIPI RICEVUTI" : "STAMPA ANTICIPI EMESSI"));
        appendFormula(a.formule, titolo);
    } else if (subvoce() == "COSTDICHINT_PLAF") {
        // This prefix has no WHERE, unlike the other branches, so the clause stays a bare
        // condition.
        whereText(a.where, w, " 1 = 1 ");
        // Keeps declarations whose limit is used up: 1000 less 200 at the start less 800 used
        // gives 0, which passes the test.
        if (formula(a.formule, "e_2_plafond_sup") == "s")
            w += " AND (CO_DICH_INT.val_lim_oper - CO_DICH_INT.val_plafond_inizio - "
                 "isnull(CO_DICH_INT_PROG.val_plafond_utiliz, 0)) <= 0 ";
    } else {
        // `w` is still empty here; going on to the assignment would erase the caller's clause.
        return;
    }
    a.where.deref().assign(Variant(w));
}

const ClassInfo& clsCrLanciaStampe::classInfo() {
    // Built on the first call and shared from then on; the returned reference stays valid until
    // the program ends.
    static const ClassInfo info = [] {
        Members<clsCrLanciaStampe> m("clsCrLanciaStampe", kProgId, guid("{8D24F6B0-1E57-4A93-B6C8-5F0A3D71E2B4}"),
                                     guid("{8D24F6B0-1E57-4A93-B6C8-5F0A3D71E2B5}"));
        return correlationMembers(m).build();
    }();
    return info;
}

}  // namespace orv::batch
