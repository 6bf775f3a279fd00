// clsBtCO_VETTORI: the table object of CO_VETTORI, one row being a carrier.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

// Describes the carrier table for the shared template, which gets no frame of its own here. The
// key is cod_vettore alone, and the vehicle table repeats it beside the plate. The campo_libero
// columns share one numbering from 1 to 15 across the des, val and dat prefixes.
inline constexpr TableMember kCoVettori{
    "clsBtCO_VETTORI", "ORVBGAnag.clsBtCO_VETTORI", "CO_VETTORI", "ORVVAAnag.clsVaCO_VETTORI", "cod_vettore",
    "ExtensionId cod_utente_cre cod_utente_mod cod_vettore dat_campo_libero12 dat_campo_libero13 "
    "dat_iscr_auto dat_obsoleto dat_utente_cre dat_utente_mod des_campo_libero1 "
    "des_campo_libero14 des_campo_libero15 des_campo_libero2 des_campo_libero3 des_campo_libero4 "
    "des_campo_libero5 des_campo_libero6 prg_net sig_iscr_auto sig_targa val_campo_libero10 "
    "val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9 ind_stato_onoff",
    guid("{ED1EAA8E-1B7F-43F5-AC3F-1BE27DFA7181}"), guid("{8B9D40D9-805B-4FCB-86F1-7DAF24AEC13C}")};

using clsBtCO_VETTORI = TableObject<kCoVettori>;

}  // namespace orv::masterdata
