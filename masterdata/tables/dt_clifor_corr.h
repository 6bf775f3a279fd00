// clsBtDT_CLIFOR_CORR: the table object of DT_CLIFOR_CORR, the code of a customer or supplier at one point of sale.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kDtCliforCorr{
    "clsBtDT_CLIFOR_CORR", "ORVBGAnag.clsBtDT_CLIFOR_CORR", "DT_CLIFOR_CORR", "ORVVAAnag.clsVaDT_CLIFOR_CORR",
    "ind_clifor cod_clifor cod_punto_vendita",
    "ExtensionId ind_clifor cod_clifor cod_punto_vendita cod_clifor_temp cod_fidelity_temp cod_utente_cre "
    "cod_utente_mod dat_utente_cre dat_utente_mod flg_trasf_finito prg_net",
    guid("{81D25992-16EF-4733-A940-2DC0394B58B3}"), guid("{A91BA026-9B3C-45DE-BB47-839E372A1B50}")};

using clsBtDT_CLIFOR_CORR = TableObject<kDtCliforCorr>;

}  // namespace orv::masterdata
