// clsBtCO_CLIFOR_PIACONT: the table object of CO_CLIFOR_PIACONT, one row per ledger account of a customer or
// supplier.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforPiacont{
    "clsBtCO_CLIFOR_PIACONT", "ORVBGAnag.clsBtCO_CLIFOR_PIACONT", "CO_CLIFOR_PIACONT", "ORVVAAnag.clsVaCO_CLIFOR_PIACONT",
    "ind_clifor cod_clifor cod_piacont",
    "ExtensionId ind_clifor cod_clifor cod_piacont flg_default prg_net",
    guid("{E7D05735-6614-49B6-BEA9-4D0FD7FEF2A1}"), guid("{41966728-2AB5-42BB-B09B-A79A836627AF}")};

using clsBtCO_CLIFOR_PIACONT = TableObject<kCoCliforPiacont>;

}  // namespace orv::masterdata
