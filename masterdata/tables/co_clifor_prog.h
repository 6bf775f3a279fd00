// clsBtCO_CLIFOR_PROG: the table object of CO_CLIFOR_PROG, the running figures of a customer or supplier (orders,
// unpaid items, last reminder).
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforProg{
    "clsBtCO_CLIFOR_PROG", "ORVBGAnag.clsBtCO_CLIFOR_PROG", "CO_CLIFOR_PROG", "ORVVAAnag.clsVaCO_CLIFOR_PROG",
    "ind_clifor cod_clifor",
    "ExtensionId ind_clifor cod_clifor dat_obsoleto dat_ult_soll num_insoluti val_insoluti val_ordini prg_net",
    guid("{3AACBF21-F39C-4C36-AA29-D6BA5B940145}"), guid("{1EA3D97A-5C07-4E1D-9D4A-5008F6E852B8}")};

using clsBtCO_CLIFOR_PROG = TableObject<kCoCliforProg>;

}  // namespace orv::masterdata
