// clsBtCO_CLIFOR_ESER: the table object of CO_CLIFOR_ESER, the turnover of a customer or supplier by accounting
// activity, financial year, year and month.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforEser{
    "clsBtCO_CLIFOR_ESER", "ORVBGAnag.clsBtCO_CLIFOR_ESER", "CO_CLIFOR_ESER", "ORVVAAnag.clsVaCO_CLIFOR_ESER",
    "ind_clifor cod_clifor cod_attivita_cont num_esercizio num_anno num_mese",
    "ExtensionId val_fatturato_nopn val_imponib_nopn ind_clifor cod_clifor cod_attivita_cont num_esercizio "
    "num_anno num_mese val_fatturato val_ricavo prg_net",
    guid("{A106ABE5-D17B-49BB-9977-DC96AFA9A4F5}"), guid("{04087EE8-1E2D-4F18-B4B1-8CBABEC1D70B}")};

using clsBtCO_CLIFOR_ESER = TableObject<kCoCliforEser>;

}  // namespace orv::masterdata
