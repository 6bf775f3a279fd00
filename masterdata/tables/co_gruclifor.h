// clsBtCO_GRUCLIFOR: the table object of CO_GRUCLIFOR, one row being a group of customers or of suppliers.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

// Describes the group table at compile time and passes it to the shared template, with no frame of
// its own. The key pairs the kind with the code, so code 10 can exist once under "C" and once
// under "F". Adjacent column literals join into one string, so each piece needs its trailing space
// to keep names apart.
inline constexpr TableMember kCoGruclifor{
    "clsBtCO_GRUCLIFOR", "ORVBGAnag.clsBtCO_GRUCLIFOR", "CO_GRUCLIFOR", "ORVVAAnag.clsVaCO_GRUCLIFOR", "ind_gruclifor cod_gruclifor",
    "ExtensionId cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod ind_gruclifor "
    "cod_gruclifor cod_agente cod_agenzia_azi cod_asp_beni cod_catprovvi cod_contropartita "
    "cod_iva cod_listino cod_mezzo_trasp cod_pag cod_polcre cod_porto cod_sottoconto cod_szona "
    "cod_tipodoc_abitu cod_vettore cod_zona dat_obsoleto des_gruclifor des_note "
    "flg_addebito_bollo flg_addebito_spese flg_allegato flg_gest_part flg_gest_ultprezzi "
    "flg_prop_ultprezzi flg_riep_bolle flg_riep_ordini flg_scrp_fin_fat flg_stampa_scontr "
    "flg_stp_prz_bolla ind_liv_fat ind_mod_fattura prc_sco1 prc_sco2 ind_stato_onoff prg_net",
    guid("{DC84A563-660D-4A5A-BB61-E7C068C8BDC2}"), guid("{1AB1699D-F437-4CE7-B3C4-54EBD119AC47}")};

using clsBtCO_GRUCLIFOR = TableObject<kCoGruclifor>;

}  // namespace orv::masterdata
