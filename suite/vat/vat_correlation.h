// The suite's VAT-code business objects: the table object
// ORVBGIva.clsBtCA_IVA (a plain member of the table-object template over
// CA_IVA) and the correlation ORVBGIva.clsCrIva (one table, CA_IVA, on the
// correlation template), which the VAT-code maintenance form reads, saves
// and deletes through ICorrelation. Its recordsets carry two derived columns,
// the description of the San Marino goods type (des_tipo_merce) and that of
// the margin scheme's taxable VAT code (des_iva_imp_marg); the save writes
// the base columns only. A save that meets a row another user changed since
// it was read reports the suite's message "modified by others" (0x800407D6)
// in place of the database service's error, so that the form can offer to
// read the record again; a new record whose code is already stored, the
// suite's message of a code in use (0x800407DC) on the field cod_iva; a new
// record without a code is refused before the write, the code named as
// missing (0x8004FA01).
#pragma once

#include <string_view>

#include "framework/correlation/correlation_object.h"
#include "framework/table/table_object.h"

namespace orv::vat {

inline constexpr framework::TableMember kCaIva{
    "clsBtCA_IVA", "ORVBGIva.clsBtCA_IVA", "CA_IVA", "ORVVAIva.clsVaCA_IVA",
    guid("{CD28404E-A530-4BC6-871E-207D14C2819A}"), guid("{387B3A77-2705-4B8E-997C-4D07EB890B13}")};
using clsBtCA_IVA = framework::TableObject<kCaIva>;

inline constexpr std::string_view kCaIvaSelect[] = {
    ", CA_TIPO_MERCE_RSM.des_tipo_merce ",
    // A subquery, not a join of CA_IVA again: a column of the same table under
    // another name would count as the record's own des_iva.
    ", (SELECT CA_IVA_MARG.des_iva FROM CA_IVA AS CA_IVA_MARG WHERE CA_IVA_MARG.cod_iva = CA_IVA.cod_iva_imp_marg) "
    "AS des_iva_imp_marg ",
};
inline constexpr std::string_view kCaIvaFrom[] = {
    " LEFT OUTER JOIN CA_TIPO_MERCE_RSM ON (CA_IVA.cod_tipo_merce_rsm = CA_TIPO_MERCE_RSM.cod_tipo_merce_rsm) ",
};

inline constexpr framework::CorrelationTable kTables[] = {
    {"CA_IVA", "ORVBGIva.clsBtCA_IVA", " FROM CA_IVA AS CA_IVA ", " WHERE CA_IVA.cod_iva= ? ",
     {{kCaIvaSelect, kCaIvaFrom, {}}}, "cod_iva"},
};

// The function code of the VAT-code maintenance: the rights of its users.
inline constexpr std::string_view kFunzioneIva = "CAGSIVA";

inline constexpr framework::CorrelationDescriptor kCrIva{
    "clsCrIva", "ORVBGIva.clsCrIva", kFunzioneIva, "ORVVAIva.clsVcIva", kTables,
    guid("{2FBF0E1B-DC8E-45FB-B91D-AA28A21401CE}"), guid("{7FE0FD55-ADC2-46E0-B3C2-D8CF8BCA4697}")};
// The suite's message of a record changed by another user since it was read.
inline constexpr int32_t kModificatoDaAltri = static_cast<int32_t>(0x800407D6);
// The suite's message of a code already in use, for a new record whose code is stored.
inline constexpr int32_t kCodiceEsistente = static_cast<int32_t>(0x800407DC);
// The message of a key field left empty, for a new record without a code.
inline constexpr int32_t kCodiceMancante = static_cast<int32_t>(0x8004FA01);

class VatFrame : public framework::CorrelationFrame {
public:
    explicit VatFrame(const framework::CorrelationDescriptor& d) : CorrelationFrame(d) {}

    Variant salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori, Variant& warning,
                  Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag);

protected:
    void prepareBeforeChecks(framework::SaveState& s) override;
};

using clsCrIva = framework::Correlation<kCrIva, VatFrame>;

}  // namespace orv::vat
