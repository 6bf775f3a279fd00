// ORVDecodifiche.clsDecodifiche: the code decoding the forms ask for a code a
// field refers to. DecodificaCodiceIva gives the VAT code's row of CA_IVA
// (cod_iva, des_iva, prc_iva, prc_indetraibile, dat_obsoleto) and
// DecodificaTipoMerceRsm the San Marino goods type's row; DecodificaAnagrafica,
// DecodificaAttivita and DecodificaArea a subject's (des_ragsoc), an accounting
// activity's (des_attivita) and an area's (des_area) row. The code is always a
// bound parameter. An unknown VAT code raises 0x8004138E, an unknown goods type,
// subject, activity or area 0x80041390, a VAT code or a subject obsolete on the
// day of the call 0x80041391. A blank subject, activity or area code decodes to a row with
// an empty description.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace orv::decode {

inline constexpr int32_t kIvaInesistente = static_cast<int32_t>(0x8004138E);
inline constexpr int32_t kTipoMerceInesistente = static_cast<int32_t>(0x80041390);
inline constexpr int32_t kCodiceObsoleto = static_cast<int32_t>(0x80041391);
// A subject, activity or area code that names no row.
inline constexpr int32_t kCodiceInesistente = kTipoMerceInesistente;

class clsDecodifiche final : public DispatchObject<clsDecodifiche, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv::decode
