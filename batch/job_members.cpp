/*
 * Describes the positional parameters of the batch methods and turns the arguments of a call into
 * the one JobArgs form that the job code works with. Each list has a binding function that picks
 * arguments by fixed index, so a parameter added or moved in a list means changing the indexes
 * there too. Values that a signature lacks or a caller omits are kept in the CallSlots passed in,
 * which must outlive the JobArgs bound to it.
 */
#include "batch/job_members.h"

namespace orv::batch {

namespace {
ParamInfo optBool(const char* name) { return optParam(name, VarType::Boolean, Variant(false)); }
ParamInfo optObj(const char* name) { return optByRefParam(name, VarType::Variant, Variant::nothing()); }
// A flag that was left out counts as False and is not converted.
bool boolOf(const Variant& v) { return v.isMissing() ? false : v.asBool(); }
// A slot the caller left out becomes the call's own Nothing (or empty text).
Variant& slot(CallArgs& a, size_t i, Variant& own, Variant missing) {
    // The size is tested first, so a shorter argument list is not read past its end. An argument
    // that is present is returned itself, so writes to it reach the caller.
    if (i < a.size() && !a[i].isMissing()) return a[i];
    own = std::move(missing);
    return own;
}
}  // namespace

// Sixteen entries, in the order bindJob reads them with a shift of 0. Only the passing of the
// where text varies.
std::vector<ParamInfo> jobParams(bool whereByRef) {
    return {byRefParam("a_colControlliUser"), byRefParam("a_colFormule"), byRefParam("a_colParametri"),
            byRefParam("a_objTransazione"), byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
            whereByRef ? byRefParam("a_strWhere") : param("a_strWhere"), param("a_clsGestVal"),
            param("a_objInfoSystem"), byRefParam("a_objElabOpzioni"), byRefParam("a_objElabSystem"),
            optByRefParam("a_strSQL"), optBool("a_blnTransazioneAttiva"), optBool("a_blnWarningBloccanti"),
            optObj("a_objObjectParam"), optObj("a_objElabPianifica")};
}

// The list above with the action word inserted at index 4, so everything from the errors on stands
// one place later. The where text and the blocking-warnings flag are by reference here.
std::vector<ParamInfo> frameParams() {
    return {byRefParam("a_colControlliUser"), byRefParam("a_colFormule"), byRefParam("a_colParametri"),
            byRefParam("a_objTransazione"), byRefParam("a_enElabActionBKG", VarType::Long),
            byRefParam("a_vntErrori"), byRefParam("a_vntWarning"), byRefParam("a_strWhere"),
            byRefParam("a_clsGestVal"), byRefParam("a_objInfoSystem"), byRefParam("a_objElabOpzioni"),
            byRefParam("a_objElabSystem"), optByRefParam("a_strSQL", VarType::Variant, Variant("")),
            optBool("a_blnTransazioneAttiva"), optByRefParam("a_blnWarningBloccanti", VarType::Variant, Variant(false)),
            optObj("a_objObjectParam"), optObj("a_objElabPianifica")};
}

// Has neither where nor SQL, which moves the flags to 10 and 11 and the two optional objects to 12
// and 13.
std::vector<ParamInfo> endParams() {
    return {byRefParam("a_colControlliUser"), byRefParam("a_colFormule"), byRefParam("a_colParametri"),
            byRefParam("a_objTransazione"), byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
            param("a_clsGestVal"), param("a_objInfoSystem"), byRefParam("a_objElabOpzioni"),
            byRefParam("a_objElabSystem"), optBool("a_blnTransazioneAttiva"), optBool("a_blnWarningBloccanti"),
            optObj("a_objObjectParam"), optObj("a_objElabPianifica")};
}

// The second parameter takes its name from the caller because it holds either the formulas or the
// where text; whereArgs must be told which.
std::vector<ParamInfo> whereParams(const char* primo) {
    return {byRefParam("a_colControlliUser"), byRefParam(primo), byRefParam("a_colParametri"),
            byRefParam("a_objTransazione"), byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
            param("a_clsGestVal"), param("a_objInfoSystem"), byRefParam("a_objElabOpzioni"),
            byRefParam("a_objElabSystem"), optBool("a_blnWarningBloccanti"), optObj("a_objObjectParam"),
            optObj("a_objElabPianifica")};
}

namespace {
// The list of ValidaElaborazione and Elabora; `shift` 1 for AvviaElabora, whose
// action word stands after the transaction.
JobArgs bindJob(CallArgs& a, CallSlots& s, size_t shift) {
    // The first four positions are the same in both lists. With a shift of 1, at(3) is still a[3],
    // but at(4) is a[5] and at(12) is a[13], which steps over the action word at a[4].
    auto at = [&](size_t i) -> Variant& { return a[i < 4 ? i : i + shift]; };
    JobArgs j{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10),
              slot(a, 11 + shift, s.sql, Variant("")), slot(a, 14 + shift, s.objectParam, Variant::nothing()),
              slot(a, 15 + shift, s.pianifica, Variant::nothing())};
    j.transazioneAttiva = boolOf(at(12));
    j.warningBloccanti = boolOf(at(13));
    return j;
}
}  // namespace

JobArgs jobArgs(CallArgs& a, CallSlots& s) { return bindJob(a, s, 0); }
JobArgs frameArgs(CallArgs& a, CallSlots& s) { return bindJob(a, s, 1); }

JobArgs endArgs(CallArgs& a, CallSlots& s) {
    // This list has no such arguments, so both become empty texts owned by the call.
    s.where = Variant("");
    s.sql = Variant("");
    JobArgs j{a[0], a[1], a[2], a[3], a[4], a[5], s.where, a[6], a[7], a[8], a[9], s.sql,
              slot(a, 12, s.objectParam, Variant::nothing()), slot(a, 13, s.pianifica, Variant::nothing())};
    j.transazioneAttiva = boolOf(a[10]);
    j.warningBloccanti = boolOf(a[11]);
    return j;
}

JobArgs whereArgs(CallArgs& a, CallSlots& s, bool formule) {
    s.sql = Variant("");
    // The argument at index 1 fills one of the two members; the other gets a blank from the slots,
    // an empty text for where or an empty Variant for the formulas.
    if (formule) s.where = Variant("");
    else s.formule = Variant();
    JobArgs j{a[0], formule ? a[1] : s.formule, a[2], a[3], a[4], a[5], formule ? s.where : a[1], a[6], a[7], a[8],
              a[9], s.sql, slot(a, 11, s.objectParam, Variant::nothing()),
              slot(a, 12, s.pianifica, Variant::nothing())};
    // The list carries no active-transaction flag, so that member is left as JobArgs initialises
    // it.
    j.warningBloccanti = boolOf(a[10]);
    return j;
}

}  // namespace orv::batch
