// clsBtCO_CLIFOR_SALDI_V: the table object of CO_CLIFOR_SALDI_V, the balances of a customer or supplier by
// account, accounting activity, financial year, area and currency.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforSaldiV{
    "clsBtCO_CLIFOR_SALDI_V", "ORVBGAnag.clsBtCO_CLIFOR_SALDI_V", "CO_CLIFOR_SALDI_V", "ORVVAAnag.clsVaCO_CLIFOR_SALDI_V",
    "ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta",
    "ExtensionId ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta prg_net "
    "val_av_chi_per val_av_chi_per_val val_av_ini_per val_av_ini_per_val val_av_per val_av_per_val val_av_sto "
    "val_av_sto_val val_da_chi_per val_da_chi_per_val val_da_ini_per val_da_ini_per_val val_da_per val_da_per_val "
    "val_da_sto val_da_sto_val val_saldo_progr val_saldo_progr_val",
    guid("{8EDB66D4-D59A-47C1-97E4-B15AC1CD20A3}"), guid("{E7AC279B-9FF5-4BF6-9444-B97CE5F01925}")};

using clsBtCO_CLIFOR_SALDI_V = TableObject<kCoCliforSaldiV>;

}  // namespace orv::masterdata
