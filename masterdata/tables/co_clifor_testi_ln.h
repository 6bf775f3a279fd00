// clsBtCO_CLIFOR_TESTI_LN: the table object of CO_CLIFOR_TESTI_LN, a standard text in one language.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforTestiLn{
    "clsBtCO_CLIFOR_TESTI_LN", "ORVBGAnag.clsBtCO_CLIFOR_TESTI_LN", "CO_CLIFOR_TESTI_LN", "ORVVAAnag.clsVaCO_CLIFOR_TESTI_LN",
    "cod_lingua cod_testo",
    "ExtensionId cod_lingua cod_testo prg_net txt_testo",
    guid("{F9DECA66-9FF6-4B9D-8DC9-E2838BB3E13D}"), guid("{BCFBB683-9F2A-42B7-8FE1-0965E95F0529}")};

using clsBtCO_CLIFOR_TESTI_LN = TableObject<kCoCliforTestiLn>;

}  // namespace orv::masterdata
