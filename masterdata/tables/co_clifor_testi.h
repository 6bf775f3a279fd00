// clsBtCO_CLIFOR_TESTI: the table object of CO_CLIFOR_TESTI, the standard texts of the customers and suppliers.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforTesti{
    "clsBtCO_CLIFOR_TESTI", "ORVBGAnag.clsBtCO_CLIFOR_TESTI", "CO_CLIFOR_TESTI", "ORVVAAnag.clsVaCO_CLIFOR_TESTI",
    "cod_testo",
    "ExtensionId cod_testo flg_automatico flg_evas_auto prg_net txt_testo",
    guid("{75E749F6-342E-4716-AF4C-DFDCF8740D7D}"), guid("{CCBD3AD3-A332-4B47-B8BA-048BB0105AF0}")};

using clsBtCO_CLIFOR_TESTI = TableObject<kCoCliforTesti>;

}  // namespace orv::masterdata
