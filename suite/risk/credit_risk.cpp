/*
 * Answers the risk figures of one customer with a single query on the stored totals, returning
 * them through by-reference arguments. The class is reached through its dispatch description,
 * which converts the incoming arguments and passes the four result variants on for InfoRischio to
 * fill.
 */
#include "suite/risk/credit_risk.h"

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"

namespace orv::risk {

namespace {
// A blank column counts as 0 and is not passed to CDbl.
double amount(const Variant& v) { return v.isBlank() ? 0.0 : vb::CDbl(v); }
}  // namespace

// The activity, the year and the reference date are unnamed because they do not affect the result;
// only the customer code selects the row. With val_insoluti 100 and val_ordini 250, the risk is
// 350 and the unpaid amount 100.
void clsFzRischio::InfoRischio(Variant& transazione, const std::string&, int32_t, const std::string& codice,
                               const Variant&, Variant& rischio, Variant& scaduto, Variant& insoluti,
                               Variant& numInsoluti) {
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    Ref<ado::Recordset> rs = db->ApriRecordset(
        transazione, "SELECT num_insoluti, val_insoluti, val_ordini FROM CO_CLIFOR_PROG WHERE ind_clifor = 'C' AND "
                     "cod_clifor = ?",
        Variant(SafeArray::of({Variant(codice)})));
    double unpaid = 0, orders = 0;
    int32_t count = 0;
    // Bof and Eof both true means an empty recordset; the figures then keep their zeros. Only the
    // first row is read.
    if (rs && !(rs->Bof() && rs->Eof())) {
        unpaid = amount(rs->Fields(Variant("val_insoluti")).Value());
        orders = amount(rs->Fields(Variant("val_ordini")).Value());
        const Variant n = rs->Fields(Variant("num_insoluti")).Value();
        count = n.isBlank() ? 0 : vb::CLng(n);
    }
    // The results are assigned after all reading and conversion, so an error raised earlier leaves
    // the caller's variables untouched.
    rischio = Variant(unpaid + orders);
    scaduto = Variant(0.0);
    insoluti = Variant(unpaid);
    numInsoluti = Variant(count);
}

const ClassInfo& clsFzRischio::classInfo() {
    using T = clsFzRischio;
    static const ClassInfo info =
        Members<T>("clsFzRischio", "ORVFZRischio.clsFzRischio", clsid, IclsFzRischio::iid)
            .method("InfoRischio",
                    {byRefParam("a_objTransazione"), param("a_strCodAttivitaCont", VarType::String),
                     param("a_lngNumEsercizio", VarType::Long), param("a_strCodClifor", VarType::String),
                     param("a_datRiferimento", VarType::Date), byRefParam("a_dblValRischio", VarType::Double),
                     byRefParam("a_dblValScaduto", VarType::Double), byRefParam("a_dblValInsoluti", VarType::Double),
                     byRefParam("a_lngNumInsoluti", VarType::Long)},
                    VarType::Empty,
                    [](T& o, CallArgs& a) {
                        // The last four arguments go through as variants without conversion,
                        // because InfoRischio writes its results into them.
                        o.InfoRischio(a[0], vb::CStr(a[1]), vb::CLng(a[2]), vb::CStr(a[3]), a[4].deref(), a[5], a[6],
                                      a[7], a[8]);
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace orv::risk
