// The subject correlation's data: its four tables in recordset-array order
// (CA_ANAGRAFICHE, CA_ANAGRAFICHE_STO, CA_CONTATTI, CA_DELEG_INTRA), each with
// its table object, read columns, from and where texts, the lookup joins and
// orderings the first Init appends, and the keys of its re-read; its function
// codes and validation class.
#pragma once

#include <string_view>

#include "masterdata/correlation/correlation_descriptor.h"

namespace orv::masterdata::subject_data {

inline constexpr std::string_view kCaAnagraficheColumns =
    "ExtensionId cod_ateco2008 cod_cuc des_campo_libero14 des_campo_libero15 des_stato_blk_fis "
    "des_stato_blk_res flg_nores_nocfis prg_inv_del_intra prg_myq cod_anagra cod_naz des_ragsoc "
    "cod_cfisc cod_piva flg_piva_ver cod_lingua ind_tipo_diciva cod_valuta des_contatto des_email1 "
    "des_email2 des_url flg_pers_fis des_cogn des_nome ind_sesso cod_localita_nas dat_nasc "
    "des_localita_nasc des_indir_res cod_cap_nasc sig_prov_nasc sig_tel_res cod_naz_nasc "
    "cod_localita_res sig_tel1_res des_localita_res sig_tel2_res sig_fax_res cod_cap_res sig_fax1_res "
    "sig_prov_res dat_variaz_res cod_naz_res ind_dom_diverso des_indir_fis sig_tel_fis cod_localita_fis "
    "sig_tel1_fis sig_tel2_fis sig_fax1_fis sig_fax_fis des_localita_fis cod_cap_fis sig_prov_fis "
    "cod_naz_fis flg_privacy dat_privacy cod_privacy_cons dat_privacy_cons des_campo_libero1 "
    "des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 "
    "val_campo_libero7 val_campo_libero8 val_campo_libero9 val_campo_libero10 val_campo_libero11 "
    "dat_campo_libero12 dat_campo_libero13 dat_obsoleto dat_ult_modif dat_iniz_validita cod_att_istat "
    "cod_sorgente des_note cod_utente_cre dat_utente_cre cod_utente_mod dat_utente_mod cod_cfisc_estero "
    "guid_prospect cod_natgiu prg_net cod_atecofin dat_variaz_fis sig_prov_nasc_rl ind_tipo_sogg_3000 "
    "flg_escluso_bl dat_nasc_rl des_cogn_rl des_localita_nasc_rl des_nome_rl cod_naz_rl cod_stato_lib "
    "cod_tabella ind_stato_onoff";

inline constexpr std::string_view kCaAnagraficheSelect[] = {
    ",CA_NAZIONI.des_naz, CA_NAZIONI.sig_iso, ",
    "CA_NAZIONI.num_carat_piva, CA_NAZIONI.ind_area_naz, ",
    "CA_NAZIONI_1.des_naz as des_naz_fis,  CA_NAZIONI_2.des_naz as des_naz_nasc,  ",
    "CA_NAZIONI_3.des_naz as des_naz_res, CA_NAZIONI_3.cod_lingua as cod_lingua_res,",
    "CA_NAZIONI_3.cod_valuta as cod_valuta_res, CA_NAZIONI_4.des_naz as des_naz_rl, CA_NAZIONI_4.sig_iso as sig_iso_rl, CA_VALUTE.des_valuta, CA_LINGUA.des_lingua, ",
    "CA_PRIVACY_CONS.des_privacy_cons, CA_ATTIVITA_ISTAT.des_att_istat, CA_SORGENTI.des_sorgente, ",
    "CA_NATGIU.des_natgiu, CA_ATECOFIN.des_atecofin , CA_ATECO2008.des_ateco2008 ",};

inline constexpr std::string_view kCaAnagraficheFrom[] = {
    " LEFT OUTER JOIN CA_LINGUA ON (CA_ANAGRAFICHE.cod_lingua = CA_LINGUA.cod_lingua) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_ANAGRAFICHE.cod_naz = CA_NAZIONI.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_1 ON (CA_ANAGRAFICHE.cod_naz_fis = CA_NAZIONI_1.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_2 ON (CA_ANAGRAFICHE.cod_naz_nasc = CA_NAZIONI_2.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_3 ON (CA_ANAGRAFICHE.cod_naz_res = CA_NAZIONI_3.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_4 ON (CA_ANAGRAFICHE.cod_naz_rl = CA_NAZIONI_4.cod_naz) ",
    "LEFT OUTER JOIN CA_VALUTE ON (CA_ANAGRAFICHE.cod_valuta = CA_VALUTE.cod_valuta) ",
    "LEFT OUTER JOIN CA_PRIVACY_CONS ON (CA_ANAGRAFICHE.cod_privacy_cons = CA_PRIVACY_CONS.cod_privacy_cons) ",
    "LEFT OUTER JOIN CA_ATTIVITA_ISTAT ON (CA_ANAGRAFICHE.cod_att_istat = CA_ATTIVITA_ISTAT.cod_att_istat) ",
    "LEFT OUTER JOIN CA_SORGENTI ON (CA_ANAGRAFICHE.cod_sorgente = CA_SORGENTI.cod_sorgente) ",
    "LEFT OUTER JOIN CA_NATGIU ON (CA_ANAGRAFICHE.cod_natgiu = CA_NATGIU.cod_natgiu) ",
    "LEFT OUTER JOIN CA_ATECOFIN ON (CA_ANAGRAFICHE.cod_atecofin = CA_ATECOFIN.cod_atecofin) ",
    "LEFT OUTER JOIN CA_ATECO2008 ON (CA_ANAGRAFICHE.cod_ateco2008 = CA_ATECO2008.cod_ateco2008) ",};

inline constexpr std::string_view kCaAnagraficheStoColumns =
    "ExtensionId cod_ateco2008 cod_atecofin cod_att_istat cod_cap_fis cod_cap_nasc cod_cap_res cod_cfisc "
    "cod_cfisc_estero cod_cuc cod_lingua cod_localita_fis cod_localita_nas cod_localita_res cod_natgiu "
    "cod_naz cod_naz_fis cod_naz_nasc cod_naz_res cod_naz_rl cod_piva cod_privacy_cons cod_sorgente "
    "cod_stato_lib cod_tabella cod_utente_cre cod_utente_mod cod_valuta dat_campo_libero12 "
    "dat_campo_libero13 dat_fine_validita dat_nasc dat_nasc_rl dat_obsoleto dat_privacy dat_privacy_cons "
    "dat_utente_cre dat_utente_mod dat_variaz_fis dat_variaz_res des_campo_libero1 des_campo_libero14 "
    "des_campo_libero15 des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 "
    "des_campo_libero6 des_cogn des_cogn_rl des_contatto des_email1 des_email2 des_indir_fis "
    "des_indir_res des_localita_fis des_localita_nasc des_localita_nasc_rl des_localita_res des_nome "
    "des_nome_rl des_note des_ragsoc des_stato_blk_fis des_stato_blk_res des_url flg_escluso_bl "
    "flg_nores_nocfis flg_pers_fis flg_piva_ver flg_privacy ind_dom_diverso ind_sesso ind_stato_onoff "
    "ind_tipo_diciva ind_tipo_sogg_3000 sig_fax1_fis sig_fax1_res sig_fax_fis sig_fax_res sig_prov_fis "
    "sig_prov_nasc sig_prov_nasc_rl sig_prov_res sig_tel1_fis sig_tel1_res sig_tel2_fis sig_tel2_res "
    "sig_tel_fis sig_tel_res val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 "
    "val_campo_libero9 cod_anagra dat_iniz_validita prg_net";

inline constexpr std::string_view kCaAnagraficheStoSelect[] = {
    ",CA_NAZIONI.des_naz,",
    "CA_NAZIONI_1.des_naz as des_naz_fis,  CA_NAZIONI_2.des_naz as des_naz_nasc,  ",
    "CA_NAZIONI_3.des_naz as des_naz_res,",
    "CA_NAZIONI_4.des_naz as des_naz_rl, CA_NAZIONI_4.sig_iso as sig_iso_rl, ",
    "CA_VALUTE.des_valuta, CA_LINGUA.des_lingua, ",
    "CA_PRIVACY_CONS.des_privacy_cons ",};

inline constexpr std::string_view kCaAnagraficheStoFrom[] = {
    " LEFT OUTER JOIN CA_LINGUA ON (CA_ANAGRAFICHE_STO.cod_lingua = CA_LINGUA.cod_lingua) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_ANAGRAFICHE_STO.cod_naz = CA_NAZIONI.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_1 ON (CA_ANAGRAFICHE_STO.cod_naz_fis = CA_NAZIONI_1.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_2 ON (CA_ANAGRAFICHE_STO.cod_naz_nasc = CA_NAZIONI_2.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_3 ON (CA_ANAGRAFICHE_STO.cod_naz_res = CA_NAZIONI_3.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_4 ON (CA_ANAGRAFICHE_STO.cod_naz_rl = CA_NAZIONI_4.cod_naz) ",
    "LEFT OUTER JOIN CA_VALUTE ON (CA_ANAGRAFICHE_STO.cod_valuta = CA_VALUTE.cod_valuta) ",
    "LEFT OUTER JOIN CA_PRIVACY_CONS ON (CA_ANAGRAFICHE_STO.cod_privacy_cons = CA_PRIVACY_CONS.cod_privacy_cons) ",};

inline constexpr std::string_view kCaAnagraficheStoWhere[] = {
    " ORDER BY dat_fine_validita DESC",};

inline constexpr std::string_view kCaContattiColumns =
    "ExtensionId cdn_sede cod_anagra cod_anagra_sede cod_cap_nasc cod_cap_res cod_localita_nas "
    "cod_localita_res cod_naz cod_naz_nasc cod_naz_res cod_privacy_cons cod_qualifica cod_reparto_crm "
    "cod_titolo cod_utente_cre cod_utente_mod dat_nasc dat_obsoleto dat_privacy dat_privacy_cons "
    "dat_utente_cre dat_utente_mod des_cogn des_contatto des_email1 des_indir_res des_localita_nasc "
    "des_localita_res des_nome des_note des_saluto flg_acqusiti flg_privacy guid_contatto guid_prospect "
    "guid_prospect_sede ind_sede ind_sesso prg_net sig_fax1 sig_prov_nasc sig_prov_res sig_tel sig_tel1 "
    "sig_tel2";

inline constexpr std::string_view kCaContattiSelect[] = {
    ", CA_QUALIFICHE.des_qualifica ",
    ", CA_CRM_REPARTI.des_reparto_crm ",
    ", CA_ANAGRAFICHE.des_ragsoc ",
    ", CA_SEDI.des_sede ",
    ", CA_NAZIONI.des_naz as des_naz ",
    ", CA_NAZIONI_RES.des_naz as des_naz_res ",
    ", CA_NAZIONI_NAS.des_naz as des_naz_nasc ",
    ", CA_PRIVACY_CONS.des_privacy_cons ",};

inline constexpr std::string_view kCaContattiFrom[] = {
    "LEFT OUTER JOIN CA_QUALIFICHE ON (CA_CONTATTI.cod_qualifica = CA_QUALIFICHE.cod_qualifica) ",
    "LEFT OUTER JOIN CA_CRM_REPARTI ON (CA_CONTATTI.cod_reparto_crm = CA_CRM_REPARTI.cod_reparto_crm) ",
    "LEFT OUTER JOIN CA_ANAGRAFICHE ON (CA_CONTATTI.cod_anagra_sede = CA_ANAGRAFICHE.cod_anagra) ",
    "LEFT OUTER JOIN CA_SEDI ON (CA_CONTATTI.cdn_sede = CA_SEDI.cdn_sede AND CA_CONTATTI.cod_anagra_sede = CA_SEDI.cod_anagra_sede AND CA_CONTATTI.ind_sede = CA_SEDI.ind_sede) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_NAZIONI.cod_naz = CA_CONTATTI.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_RES ON (CA_NAZIONI_RES.cod_naz = CA_CONTATTI.cod_naz_res) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_NAS ON (CA_NAZIONI_NAS.cod_naz = CA_CONTATTI.cod_naz_nasc) ",
    "LEFT OUTER JOIN CA_PRIVACY_CONS ON (CA_PRIVACY_CONS.cod_privacy_cons = CA_CONTATTI.cod_privacy_cons) ",};

inline constexpr std::string_view kCaContattiWhere[] = {
    " ORDER BY CA_CONTATTI.des_cogn, CA_CONTATTI.des_nome ",};

inline constexpr std::string_view kCaDelegIntraColumns =
    "ExtensionId cod_anagra cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod data_invio "
    "num_ult_invio prg_net";

inline constexpr std::string_view kCaDelegIntraWhere[] = {
    " ORDER BY CA_DELEG_INTRA.data_invio DESC ",};

inline constexpr CorrelationTable kTables[] = {
    {"CA_ANAGRAFICHE", "ORVBGAnag.clsBtCA_ANAGRAFICHE", kCaAnagraficheColumns,
     " FROM CA_ANAGRAFICHE AS CA_ANAGRAFICHE ", " WHERE CA_ANAGRAFICHE.cod_anagra= ? ",
     {{kCaAnagraficheSelect, kCaAnagraficheFrom, {}}}, "cod_anagra"},
    {"CA_ANAGRAFICHE_STO", "ORVBGAnag.clsBtCA_ANAGRAFICHE_STO", kCaAnagraficheStoColumns,
     " FROM CA_ANAGRAFICHE_STO AS CA_ANAGRAFICHE_STO ", " WHERE CA_ANAGRAFICHE_STO.cod_anagra= ? ",
     {{kCaAnagraficheStoSelect, kCaAnagraficheStoFrom, kCaAnagraficheStoWhere}}, "cod_anagra dat_iniz_validita"},
    {"CA_CONTATTI", "ORVBGCrm.clsBtCA_CONTATTI", kCaContattiColumns, " FROM CA_CONTATTI AS CA_CONTATTI ",
     " WHERE CA_CONTATTI.cod_anagra = ? ", {{kCaContattiSelect, kCaContattiFrom, kCaContattiWhere}}, "cod_anagra"},
    {"CA_DELEG_INTRA", "ORVBGAnag.clsBtCA_DELEG_INTRA", kCaDelegIntraColumns,
     " FROM CA_DELEG_INTRA AS CA_DELEG_INTRA ", " WHERE CA_DELEG_INTRA.cod_anagra= ? ", {{{}, {}, kCaDelegIntraWhere}},
     "cod_anagra data_invio"},
};

}  // namespace orv::masterdata::subject_data

namespace orv::masterdata {

inline constexpr CorrelationDescriptor kAnagrafiche{
    "clsCrAnagrafiche",
    "ORVBGAnag.clsCrAnagrafiche",
    "CAGSANAG|CAGSANAGTESMO|Z_ANAG_NO_FORN",
    "ORVVAAnag.clsVcAnagrafiche",
    subject_data::kTables,
    guid("{1973DC03-2836-4928-BFCD-4BD82A30FE4E}"),
    guid("{9ED6E5B4-A540-4D1D-8795-A86D36EA011E}")};

}  // namespace orv::masterdata
