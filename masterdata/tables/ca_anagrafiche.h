// clsBtCA_ANAGRAFICHE: the table object of CA_ANAGRAFICHE, the subjects, with
// the subjects' own save steps and public procedures (subjects_frame.h).
#pragma once

#include "masterdata/tables/subjects_frame.h"
#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCaAnagrafiche{
    "clsBtCA_ANAGRAFICHE", "ORVBGAnag.clsBtCA_ANAGRAFICHE", "CA_ANAGRAFICHE", "ORVVAAnag.clsVaCA_ANAGRAFICHE",
    "cod_anagra",
    "ExtensionId cod_ateco2008 cod_cuc des_campo_libero14 des_campo_libero15 des_stato_blk_fis "
    "des_stato_blk_res flg_nores_nocfis prg_inv_del_intra prg_myq cod_anagra cod_naz des_ragsoc "
    "cod_cfisc cod_piva flg_piva_ver cod_lingua ind_tipo_diciva cod_valuta des_contatto "
    "des_email1 des_email2 des_url flg_pers_fis des_cogn des_nome ind_sesso cod_localita_nas "
    "dat_nasc des_localita_nasc des_indir_res cod_cap_nasc sig_prov_nasc sig_tel_res cod_naz_nasc "
    "cod_localita_res sig_tel1_res des_localita_res sig_tel2_res sig_fax_res cod_cap_res "
    "sig_fax1_res sig_prov_res dat_variaz_res cod_naz_res ind_dom_diverso des_indir_fis "
    "sig_tel_fis cod_localita_fis sig_tel1_fis sig_tel2_fis sig_fax1_fis sig_fax_fis "
    "des_localita_fis cod_cap_fis sig_prov_fis cod_naz_fis flg_privacy dat_privacy "
    "cod_privacy_cons dat_privacy_cons des_campo_libero1 des_campo_libero2 des_campo_libero3 "
    "des_campo_libero4 des_campo_libero5 des_campo_libero6 val_campo_libero7 val_campo_libero8 "
    "val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12 "
    "dat_campo_libero13 dat_obsoleto dat_ult_modif dat_iniz_validita cod_att_istat cod_sorgente "
    "des_note cod_utente_cre dat_utente_cre cod_utente_mod dat_utente_mod cod_cfisc_estero "
    "guid_prospect cod_natgiu prg_net cod_atecofin dat_variaz_fis sig_prov_nasc_rl "
    "ind_tipo_sogg_3000 flg_escluso_bl dat_nasc_rl des_cogn_rl des_localita_nasc_rl des_nome_rl "
    "cod_naz_rl cod_stato_lib cod_tabella ind_stato_onoff",
    guid("{F8A25D8B-00CE-4978-A5FD-FC893786A20E}"), guid("{FB013B1E-6E95-45E5-83D6-F8BA80C087D2}")};

using clsBtCA_ANAGRAFICHE = TableObject<kCaAnagrafiche, SubjectsFrame>;

}  // namespace orv::masterdata
