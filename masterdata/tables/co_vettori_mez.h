// clsBtCO_VETTORI_MEZ: the table object of CO_VETTORI_MEZ, one row being a vehicle of a carrier, by number plate.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoVettoriMez{
    "clsBtCO_VETTORI_MEZ", "ORVBGAnag.clsBtCO_VETTORI_MEZ", "CO_VETTORI_MEZ", "ORVVAAnag.clsVaCO_VETTORI_MEZ", "cod_vettore sig_targa",
    "ExtensionId cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod prg_net cod_vettore "
    "sig_targa cod_propr",
    guid("{B14A929F-2862-44CA-ACB4-93F6E9561890}"), guid("{30526753-7898-4E82-B5DB-20B661358916}")};

using clsBtCO_VETTORI_MEZ = TableObject<kCoVettoriMez>;

}  // namespace orv::masterdata
