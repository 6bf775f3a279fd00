#include "suite/decode/decode_service.h"

#include <cmath>

#include "platform/com/vb.h"
#include "suite/decode/service_query.h"

namespace orv::decode {

using VT = VarType;
using namespace orv::vb;

namespace {

ComError refused(int32_t numero, std::string text) { return ComError(numero, std::move(text), "ORVDecodifiche.clsDecodifiche"); }

Ref<ado::Recordset> codiceIva(Variant& tr, const std::string& codice) {
    auto rs = fieldrules::readRows(
        tr, "SELECT cod_iva, des_iva, prc_iva, prc_indetraibile, dat_obsoleto FROM CA_IVA WHERE cod_iva = ?", {Variant(codice)});
    if (!fieldrules::hasRow(rs)) throw refused(kIvaInesistente, "Codice IVA inesistente: " + codice);
    const Variant obsoleto = rs->Fields(Variant("dat_obsoleto")).Value();
    if (!obsoleto.isNull() && !obsoleto.isEmpty() && CDbl(Variant(CDate(obsoleto))) <= std::floor(CDbl(Variant(Now()))))
        throw refused(kCodiceObsoleto, "Codice IVA obsoleto: " + codice);
    return rs;
}

Ref<ado::Recordset> tipoMerce(Variant& tr, const std::string& codice) {
    auto rs = fieldrules::readRows(tr, "SELECT cod_tipo_merce_rsm, des_tipo_merce, ind_acq_ces FROM CA_TIPO_MERCE_RSM WHERE cod_tipo_merce_rsm = ?",
                                   {Variant(codice)});
    if (!fieldrules::hasRow(rs)) throw refused(kTipoMerceInesistente, "Tipo merce inesistente: " + codice);
    return rs;
}

}  // namespace

const ClassInfo& clsDecodifiche::classInfo() {
    static const ClassInfo info =
        Members<clsDecodifiche>("clsDecodifiche", "ORVDecodifiche.clsDecodifiche", guid("{5C8E2B71-3A4D-4F06-9E1B-7D2C6A9F4E13}"), Guid{})
            .method("DecodificaCodiceIva",
                    {byRefParam("a_objTransazione"), param("a_strCodice", VT::String), optParam("a_vntData"),
                     optByRefParam("a_dblValore"), optParam("a_intFlag", VT::Integer, Variant(int16_t{0})), optParam("a_vntOpzioni")},
                    VT::Object, [](clsDecodifiche&, CallArgs& a) { return Variant(codiceIva(a[0], CStr(a[1]))); })
            .method("DecodificaTipoMerceRsm",
                    {byRefParam("a_objTransazione"), param("a_strCodice", VT::String), optParam("a_vntData"), optByRefParam("a_dblValore")},
                    VT::Object, [](clsDecodifiche&, CallArgs& a) { return Variant(tipoMerce(a[0], CStr(a[1]))); })
            .build();
    return info;
}

}  // namespace orv::decode
