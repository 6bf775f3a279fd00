/*
 * Exposes one dispatch method that looks up a number for a domain code with a bound query, run on
 * the transaction the caller passes as second argument.
 */
#include "suite/domains/parameter_service.h"

#include "platform/com/vb.h"
#include "suite/interfaces/service_query.h"

namespace orv::domains {

const ClassInfo& clsParametriMTS::classInfo() {
    static const ClassInfo info =
        Members<clsParametriMTS>("clsParametriMTS", "ORVParametriMTS.clsParametriMTS", guid("{C41A7E93-2F58-4D6B-8E07-A3B9D5F12C68}"), Guid{})
            .method("NumZeriRiempimento", {param("a_strDominio", VarType::String), byRefParam("a_objTransazione")}, VarType::Long,
                    [](clsParametriMTS&, CallArgs& a) {
                        auto rs = fieldrules::readRows(a[1], "SELECT num_zeri_riemp FROM SY_DOMINI WHERE cod_dominio = ?", {Variant(vb::CStr(a[0]))});
                        if (!fieldrules::hasRow(rs)) return Variant(int32_t{0});
                        const Variant n = rs->Fields(Variant("num_zeri_riemp")).Value();
                        // A row with a null count answers 0, the same as a missing row, so a
                        // caller can't tell the two apart; CLng is not called on a Null.
                        return Variant(n.isNull() ? int32_t{0} : vb::CLng(n));
                    })
            .build();
    return info;
}

}  // namespace orv::domains
