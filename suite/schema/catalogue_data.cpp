// The catalogue's data: one block per table or view, read by catalogue.cpp.
//
//   table NAME key COL[,COL...] [noaudit]   a table and its key columns, in key order
//     COL COL ...                           columns in the components' order; prg_net at
//                                           its select position; NAME:KIND overrides the
//                                           kind from the prefix (date, int, int64,
//                                           memo, text(N), dec(P,S), identity)
//   view NAME                               a view, its columns, then
//     as SELECT ...                         its definition
//   seed NAME COL=VALUE ...                 a row the database must hold ("..." for blanks)
//   index NAME COL[,COL...]                 a secondary index of a table, for the
//                                           components' reads by other columns than the
//                                           key or in another order (COL:desc descending)
//   ref NAME COL[,COL...] PARENT            the columns of NAME hold the key of PARENT
//                                           (in its key order): the database refuses a
//                                           commit that leaves a row referring to nothing
//
// ExtensionId (first) and the four audit columns (last) are added to a table that
// lacks them, unless it is marked noaudit; prg_net and added columns are not part
// of a table object's column list.
#include <string_view>
#include <vector>

namespace orv::schema::data {

// Tables written through the table objects, with their full column lists.
constexpr std::string_view kTableObjects = R"(
table CO_VETTORI key cod_vettore
  ExtensionId cod_utente_cre cod_utente_mod cod_vettore dat_campo_libero12 dat_campo_libero13 dat_iscr_auto
  dat_obsoleto dat_utente_cre dat_utente_mod des_campo_libero1 des_campo_libero14 des_campo_libero15
  des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 prg_net
  sig_iscr_auto sig_targa val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8
  val_campo_libero9 ind_stato_onoff
table CO_VETTORI_MEZ key cod_vettore,sig_targa
  ExtensionId cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod prg_net cod_vettore sig_targa
  cod_propr
table CO_GRUCLIFOR key ind_gruclifor,cod_gruclifor
  ExtensionId cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod ind_gruclifor cod_gruclifor
  cod_agente cod_agenzia_azi cod_asp_beni cod_catprovvi cod_contropartita cod_iva cod_listino cod_mezzo_trasp
  cod_pag cod_polcre cod_porto cod_sottoconto cod_szona cod_tipodoc_abitu cod_vettore cod_zona dat_obsoleto
  des_gruclifor des_note flg_addebito_bollo flg_addebito_spese flg_allegato flg_gest_part flg_gest_ultprezzi
  flg_prop_ultprezzi flg_riep_bolle flg_riep_ordini flg_scrp_fin_fat flg_stampa_scontr flg_stp_prz_bolla
  ind_liv_fat ind_mod_fattura prc_sco1 prc_sco2 ind_stato_onoff prg_net
table CO_GRUCLIFOR_PDC key ind_gruclifor,cod_gruclifor,cod_piacont noaudit
  ExtensionId ind_gruclifor cod_gruclifor cod_piacont flg_default prg_net
table CO_SEDI_AGE key cod_anagra_sede,ind_sede,cdn_sede
  ExtensionId cod_pag cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod cod_anagra_sede ind_sede
  cdn_sede cod_agente cod_szona cod_zona prg_net
table CA_PRIVACY_CONS key cod_privacy_cons
  ExtensionId cod_privacy_cons cod_utente_cre cod_utente_mod dat_obsoleto dat_utente_cre dat_utente_mod
  des_privacy_cons flg_agg_release prg_net
table CA_DELEG_INTRA key cod_anagra,data_invio
  ExtensionId cod_anagra cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod data_invio num_ult_invio
  prg_net
table CA_ANAGRAFICHE key cod_anagra
  ExtensionId cod_ateco2008 cod_cuc des_campo_libero14 des_campo_libero15 des_stato_blk_fis des_stato_blk_res
  flg_nores_nocfis prg_inv_del_intra prg_myq cod_anagra cod_naz des_ragsoc cod_cfisc cod_piva flg_piva_ver
  cod_lingua ind_tipo_diciva cod_valuta des_contatto des_email1 des_email2 des_url flg_pers_fis des_cogn
  des_nome ind_sesso cod_localita_nas dat_nasc des_localita_nasc des_indir_res cod_cap_nasc sig_prov_nasc
  sig_tel_res cod_naz_nasc cod_localita_res sig_tel1_res des_localita_res sig_tel2_res sig_fax_res
  cod_cap_res sig_fax1_res sig_prov_res dat_variaz_res cod_naz_res ind_dom_diverso des_indir_fis sig_tel_fis
  cod_localita_fis sig_tel1_fis sig_tel2_fis sig_fax1_fis sig_fax_fis des_localita_fis cod_cap_fis
  sig_prov_fis cod_naz_fis flg_privacy dat_privacy cod_privacy_cons dat_privacy_cons des_campo_libero1
  des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 val_campo_libero7
  val_campo_libero8 val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12
  dat_campo_libero13 dat_obsoleto dat_ult_modif dat_iniz_validita cod_att_istat cod_sorgente des_note
  cod_utente_cre dat_utente_cre cod_utente_mod dat_utente_mod cod_cfisc_estero guid_prospect cod_natgiu
  prg_net cod_atecofin dat_variaz_fis sig_prov_nasc_rl ind_tipo_sogg_3000 flg_escluso_bl dat_nasc_rl
  des_cogn_rl des_localita_nasc_rl des_nome_rl cod_naz_rl cod_stato_lib cod_tabella ind_stato_onoff
table CA_ANAGRAFICHE_STO key cod_anagra,dat_iniz_validita
  ExtensionId cod_ateco2008 cod_atecofin cod_att_istat cod_cap_fis cod_cap_nasc cod_cap_res cod_cfisc
  cod_cfisc_estero cod_cuc cod_lingua cod_localita_fis cod_localita_nas cod_localita_res cod_natgiu cod_naz
  cod_naz_fis cod_naz_nasc cod_naz_res cod_naz_rl cod_piva cod_privacy_cons cod_sorgente cod_stato_lib
  cod_tabella cod_utente_cre cod_utente_mod cod_valuta dat_campo_libero12 dat_campo_libero13
  dat_fine_validita dat_nasc dat_nasc_rl dat_obsoleto dat_privacy dat_privacy_cons dat_utente_cre
  dat_utente_mod dat_variaz_fis dat_variaz_res des_campo_libero1 des_campo_libero14 des_campo_libero15
  des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 des_cogn
  des_cogn_rl des_contatto des_email1 des_email2 des_indir_fis des_indir_res des_localita_fis
  des_localita_nasc des_localita_nasc_rl des_localita_res des_nome des_nome_rl des_note des_ragsoc
  des_stato_blk_fis des_stato_blk_res des_url flg_escluso_bl flg_nores_nocfis flg_pers_fis flg_piva_ver
  flg_privacy ind_dom_diverso ind_sesso ind_stato_onoff ind_tipo_diciva ind_tipo_sogg_3000 sig_fax1_fis
  sig_fax1_res sig_fax_fis sig_fax_res sig_prov_fis sig_prov_nasc sig_prov_nasc_rl sig_prov_res sig_tel1_fis
  sig_tel1_res sig_tel2_fis sig_tel2_res sig_tel_fis sig_tel_res val_campo_libero10 val_campo_libero11
  val_campo_libero7 val_campo_libero8 val_campo_libero9 cod_anagra dat_iniz_validita prg_net
index CA_ANAGRAFICHE_STO cod_anagra,dat_fine_validita
table CA_SEDI key cod_anagra_sede,ind_sede,cdn_sede
  ExtensionId cod_idest cod_ipa des_rifer_amm ind_stato_trasf cod_anagra_sede ind_sede cdn_sede cod_cap
  cod_localita cod_naz dat_obsoleto des_email1 des_email2 des_indir des_localita des_sede des_url
  flg_predefinita sig_fax sig_fax1 sig_prov sig_tel sig_tel1 sig_tel2 des_campo_libero1 des_campo_libero2
  des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 val_campo_libero7 val_campo_libero8
  val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12 dat_campo_libero13
  des_campo_libero14 des_campo_libero15 cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod
  guid_prospect prg_net
table CO_CLIFOR key ind_clifor,cod_clifor
  ExtensionId cod_agenzia2 cod_banca2 cod_caurit cod_clifor_bl cod_idest cod_ipa cod_listino_cl cod_naz_pagam
  cod_tipo_correl cod_tipo_pag dat_att_splitp dat_ini_b2b des_num_dich_cli des_prot_dich des_rifer_amm
  flg_abil_disp_med flg_cc_estero flg_escluso_bl flg_escluso_food flg_revcha_acq flg_rich_sogg_bl
  flg_saldi_valuta flg_stpicf_dt ind_black_list ind_clifor_bl ind_gest_ivacassa ind_gest_splitp ind_lordo_doc
  ind_mod_erog ind_mod_invio_hub ind_sogg_revcha ind_spese_acc ind_spese_tra ind_stampa_fatture
  ind_tipo_sogg_3000 num_contrib_noapp num_prg_dich sig_bban2 sig_ccbanc2 sig_iban2 ind_clifor cod_clifor
  cod_agente cod_agenzia1 cod_agenzia_azi cod_asp_beni cod_banca1 cod_catprovvi cod_cau_val cod_clifo_cee
  cod_contropartita cod_esterno cod_gruclifor cod_iva cod_listino cod_mezzo_trasp cod_pag cod_polcre
  cod_porto cod_qual_for_iso cod_szona cod_testo cod_tipo_alias cod_tipodoc_abitu cod_titolo cod_utente_cre
  cod_utente_mod cod_vettore cod_zona dat_autorizz dat_campo_libero12 dat_campo_libero13 dat_ini_fe
  dat_obsoleto dat_qual_for_iso dat_scad_for_iso dat_ult_parcel_cre dat_utente_cre dat_utente_mod
  des_blocco_soll des_campo_libero1 des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5
  des_campo_libero6 des_corriere_abb flg_addebito_bollo flg_addebito_spese flg_allegato flg_blocco_soll
  flg_cliente_cassa flg_corrispettivi flg_esenz_inter flg_evas_completa flg_exp_tutti_pv flg_fittizio_ecom
  flg_gest_part flg_gest_ultprezzi flg_parc_proforma flg_prop_ultprezzi flg_riep_bolle flg_riep_ordini
  flg_riep_proforma flg_rivalsa_inps flg_scad_sosp flg_scrp_fin_fat flg_stampa_scontr flg_stp_prz_bolla
  flg_trasf_coge ind_CVS ind_bloccato ind_clifo_cee ind_fido_doc_evas ind_fido_impegni ind_gruclifor
  ind_liv_fat ind_lordo_inc ind_ragg_bolle ind_stampa_parc ind_stato_trasf ind_tipo_diciva num_gg_trasporto
  num_gio_chiusura num_gio_mese_suc num_gio_mese_suc2 num_max_liv_soll num_mese_escl1 num_mese_escl2
  num_priorita_evas prc_magg_onorari prc_sco1 prc_sco2 sig_autorizz sig_autorizz_prot sig_bban1 sig_ccbanc1
  sig_iban1 val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9
  val_fido cod_stato_lib cod_tabella ind_stato_onoff prg_net
table CO_CLIFOR_PIACONT key ind_clifor,cod_clifor,cod_piacont noaudit
  ExtensionId ind_clifor cod_clifor cod_piacont flg_default prg_net
table CO_CLIFOR_SALDI_V key ind_clifor,cod_clifor,cod_piacont,cod_attivita_cont,num_esercizio,cod_area,cod_valuta noaudit
  ExtensionId ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta prg_net
  val_av_chi_per val_av_chi_per_val val_av_ini_per val_av_ini_per_val val_av_per val_av_per_val val_av_sto
  val_av_sto_val val_da_chi_per val_da_chi_per_val val_da_ini_per val_da_ini_per_val val_da_per
  val_da_per_val val_da_sto val_da_sto_val val_saldo_progr val_saldo_progr_val
index CO_CLIFOR_SALDI_V ind_clifor,cod_clifor,num_esercizio:desc,cod_attivita_cont
table CO_CLIFOR_ESER key ind_clifor,cod_clifor,cod_attivita_cont,num_esercizio,num_anno,num_mese noaudit
  ExtensionId val_fatturato_nopn val_imponib_nopn ind_clifor cod_clifor cod_attivita_cont num_esercizio
  num_anno num_mese val_fatturato val_ricavo prg_net
table CO_CLIFOR_PROG key ind_clifor,cod_clifor noaudit
  ExtensionId ind_clifor cod_clifor dat_obsoleto dat_ult_soll num_insoluti val_insoluti val_ordini prg_net
table CO_CLIFOR_TESTI key cod_testo noaudit
  ExtensionId cod_testo flg_automatico flg_evas_auto prg_net txt_testo
table CO_CLIFOR_TESTI_LN key cod_lingua,cod_testo noaudit
  ExtensionId cod_lingua cod_testo prg_net txt_testo
table DT_CLIFOR_CORR key ind_clifor,cod_clifor,cod_punto_vendita
  ExtensionId ind_clifor cod_clifor cod_punto_vendita cod_clifor_temp cod_fidelity_temp cod_utente_cre
  cod_utente_mod dat_utente_cre dat_utente_mod flg_trasf_finito prg_net
table CO_CLIFOR_EMAIL key ind_clifor,cod_clifor,prg_riga noaudit
  ExtensionId ind_clifor cod_clifor prg_riga ind_sede cdn_sede cod_gruppo_email ind_tipo_invio prg_net
  des_email_a des_email_cc des_email_ccn
table CO_DICH_INT key ind_clifor,cod_clifor,ind_periodo,num_anno,prg_riga noaudit
  ExtensionId dat_campo_libero12 dat_campo_libero13 des_campo_libero1 des_campo_libero14 des_campo_libero15
  des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 des_num_dich_cli
  des_prot_dich des_prot_dich_int flg_cess_intra flg_cess_rsm flg_dich_int flg_dich_iva_pres flg_dich_trasf
  flg_esportaz flg_oper_assim flg_oper_straord flg_ric_verif ind_tipo_plafond num_prg_dich num_prg_dich_int
  val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9
  val_plafond_inizio ind_clifor cod_clifor dat_emessa dat_fine_period dat_inizio_per dat_primo_utilizzo
  dat_registrazione dat_ricevimento des_esenz des_operaz flg_dogana flg_revoca flg_stampata ind_periodo
  ind_res ind_tipo_op num_anno num_anno_eff prg_dich_dest prg_dich_em prg_riga val_lim_oper prg_net
table CO_CLIFOR_BANCHE key guid_banche
  cdn_sede flg_cc_estero ind_sede ind_clifor cod_clifor cod_agenzia cod_banca cod_tipo_pag cod_utente_cre
  cod_utente_mod dat_utente_cre dat_utente_mod flg_banca_princ flg_default guid_banche sig_bban sig_ccbanc
  sig_iban ExtensionId prg_net
index CO_CLIFOR_BANCHE ind_clifor,cod_clifor,cod_tipo_pag
)";

// Tables of the CRM component (only the columns that these components touch).
constexpr std::string_view kCrm = R"(
table CA_CONTATTI key guid_contatto
  ExtensionId cdn_sede cod_anagra cod_anagra_sede cod_cap_nasc cod_cap_res cod_localita_nas cod_localita_res
  cod_naz cod_naz_nasc cod_naz_res cod_privacy_cons cod_qualifica cod_reparto_crm cod_titolo cod_utente_cre
  cod_utente_mod dat_nasc dat_obsoleto dat_privacy dat_privacy_cons dat_utente_cre dat_utente_mod des_cogn
  des_contatto des_email1 des_indir_res des_localita_nasc des_localita_res des_nome des_note des_saluto
  flg_acqusiti flg_privacy guid_contatto guid_prospect guid_prospect_sede ind_sede ind_sesso prg_net sig_fax1
  sig_prov_nasc sig_prov_res sig_tel sig_tel1 sig_tel2
table CA_PROSPECT key guid_prospect
  guid_prospect cod_anagra des_ragsoc cod_natgiu des_indir_res cod_localita_res des_localita_res cod_cap_res cod_naz_res sig_prov_res sig_tel_res sig_tel1_res sig_tel2_res sig_fax_res sig_fax1_res des_email1 des_email2 des_url des_note cod_piva cod_cfisc des_contatto flg_privacy cod_privacy_cons dat_privacy dat_privacy_cons cod_sorgente des_campo_libero1 des_campo_libero6 val_campo_libero7 val_campo_libero11 dat_campo_libero12 dat_campo_libero13 des_campo_libero14 des_campo_libero15 cod_utente_cre dat_utente_cre cod_utente_mod dat_utente_mod dat_obsoleto cod_valuta cod_lingua des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 val_campo_libero8 val_campo_libero9 val_campo_libero10 flg_sede guid_prospect_sede
table CO_PROSPECT key guid_prospect
  guid_prospect flg_cliente flg_fornitore cod_listino cod_zona cod_szona cod_banca1 cod_agenzia1 sig_ccbanc1 cod_pag cod_vettore cod_mezzo_trasp cod_porto cod_agente ind_gruclifor cod_gruclifor des_campo_libero1 des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 val_campo_libero7 val_campo_libero8 val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12 dat_campo_libero13
)";

// Look-up tables the components join, with the columns their SQL reads.
constexpr std::string_view kLookups = R"(
table CA_AGENZIE key cod_banca,cod_agenzia
  cod_banca cod_agenzia des_agenzia sig_bic
table CA_ASPBENI key cod_asp_beni
  cod_asp_beni des_asp_beni
table CA_ATECO2008 key cod_ateco2008
  cod_ateco2008 des_ateco2008
table CA_ATECOFIN key cod_atecofin
  cod_atecofin des_atecofin
table CA_ATTIVITA_ISTAT key cod_att_istat
  cod_att_istat des_att_istat
table CA_BANCHE key cod_banca
  cod_banca des_banca
table CA_CAU_VALUTARIE key cod_cau_val
  cod_cau_val des_cau_val
table CA_CRM_REPARTI key cod_reparto_crm
  cod_reparto_crm des_reparto_crm
table CA_GRUPPO_EMAIL key cod_gruppo_email
  cod_gruppo_email des_gruppo_email
table CA_LINGUA key cod_lingua
  cod_lingua des_lingua
table CA_LOCALITA key cod_localita
  cod_localita des_localita cod_cap sig_prov
table CA_MEZZOTRASP key cod_mezzo_trasp
  cod_mezzo_trasp des_mezzo_trasp
table CA_NATGIU key cod_natgiu
  cod_natgiu des_natgiu
table CA_NAZIONI key cod_naz
  cod_naz des_naz sig_iso num_carat_piva ind_area_naz ind_sepa cod_lingua cod_valuta
table CA_PAGAMT key cod_pag
  cod_pag des_pag
table CA_PORTO key cod_porto
  cod_porto des_porto
table CA_QUALIFICHE key cod_qualifica
  cod_qualifica des_qualifica
table CA_QUAL_FOR_ISO key cod_qual_for_iso
  cod_qual_for_iso des_qual_for_iso
table CA_RI_CASPREV key cod_cnp
  cod_cnp ind_contr_prev
table CA_RI_CAURIT key cod_caurit
  cod_caurit des_caurit
table CA_SOGG_FISCALI key cod_anagra
  cod_anagra
table CA_SORGENTI key cod_sorgente
  cod_sorgente des_sorgente
table CA_TITOLO key cod_titolo
  cod_titolo des_titolo
table CA_VALUTE key cod_valuta
  cod_valuta des_valuta
table CO_AGENZIA_AZI key cod_agenzia_azi
  cod_agenzia_azi cod_banca cod_piacont_fin
table CO_AREE_EXTRA_CONT key cod_area
  cod_area des_area
table CO_ATTIVITA key cod_attivita
  cod_attivita des_attivita flg_att_principale
table CO_ATTIVITA_CONT key cod_attivita_cont,num_esercizio
  cod_attivita_cont num_esercizio ind_stato_eserc_cg
table CO_ATTIVITA_IVA key cod_attivita,num_anno
  cod_attivita num_anno ind_plafond
table CO_AZIENDA_PAR key prg_param_azi
  prg_param_azi cod_cliente_base ind_cliente_base
table CO_CATPROVVI key cod_catprovvi
  cod_catprovvi des_catprovvi
table CO_DICH_INT_PROG key prg_riga
  prg_riga val_plafond_utiliz
table CO_PIACONT key cod_piacont
  cod_piacont des_piacont des_piacont_var flg_rari
table CO_POLCRE key cod_polcre
  cod_polcre des_polcre
table CO_SZONE key cod_zona,cod_szona
  cod_zona cod_szona des_szona
table CO_ZONE key cod_zona
  cod_zona des_zona
table DT_PUNTO_VENDITA key cod_punto_vendita
  cod_punto_vendita des_punto_vendita des_prefisso_num
table MG_TIPODOC key cod_tipodoc
  cod_tipodoc des_tipodoc
table PZ_LISTINI key cod_listino
  cod_listino des_listino
table RI_PERC key cod_perc
  cod_perc ind_tipo_perc cod_caurit cod_cnp ind_lordo_pag ind_lordo_doc cod_pdc_ritenuta cod_pdc_anticipi
  cod_tipo_enasarco
table DO_ELABORAZIONI key guid_elaborazione
  guid_elaborazione des_tipo_archivio cod_tabella des_chiave ind_operazione txt_dati dat_elaborazione
)";

// The system tables of the suite's services.
constexpr std::string_view kSystem = R"(
# What the second system's subject import received, one row per document.
table ZI_SOGGETTI_RICEVUTI key prg_ricevuto
  prg_ricevuto:identity dat_ricevuto num_tipo des_xml:memo flg_esito
table SY_TRACE key prg_trace
  prg_trace:identity dat_trace cod_utente des_trace:memo
table SY_MESSAGGI key num_messaggio
  num_messaggio des_messaggio:memo
table SY_ABILITAZIONI key cod_utente,cod_funzione
  cod_utente cod_funzione flg_lettura flg_modifica flg_inserimento flg_cancellazione
# The menu's sub-items: each opens the user component named by its ProgID; the
# user's rights on the sub-item code (SY_ABILITAZIONI) decide whether it may.
table SY_SUBVOCE key cod_subvoce
  cod_subvoce cod_voce des_subvoce cod_userservice:text(80) ind_tipo_elab num_livello des_parametri_bs
  des_parametri_us des_rpt:text(80) des_parametri_rpt txt_where_rpt:memo cod_errore cdn_metaquery
  des_printerdef cod_bs_tab cdn_metareport
# The values a report formula may take and their descriptions ("|" between items).
table SY_METAREPORT key cdn_metareport,cod_formula
  cdn_metareport cod_formula:text(80) des_valori des_descrizioni
table SY_METASCHEMA key cod_tabella,cod_campo
  cod_tabella:text(40) cod_campo:text(40) cod_dominio
table SY_DOMINIO key cod_dominio
  cod_dominio num_zerofilled
table SY_CAMPICALCOLATI key prg_riga
  prg_riga des_60:text(60)
table SY_MODULI_ATTIVI key cod_modulo
  cod_modulo flg_attivo
table CA_PROGNUM key cod_prognum,cod_campo
  cod_prognum:text(40) cod_campo:text(40) num_ultimo
table CO_PROGNUM key cod_prognum
  cod_prognum:text(40) num_ultimo

# Exactly one row: the components join it with ON (1 = 1) for its computed columns.
seed SY_CAMPICALCOLATI prg_riga=1
)";

// The references the records rely on: a site and what hangs on its subject,
// the agent rows of a site, the detail rows of a customer or supplier.
constexpr std::string_view kReferences = R"(
ref CA_SEDI cod_anagra_sede CA_ANAGRAFICHE
ref CO_SEDI_AGE cod_anagra_sede,ind_sede,cdn_sede CA_SEDI
ref CO_CLIFOR cod_clifor CA_ANAGRAFICHE
ref CA_ANAGRAFICHE_STO cod_anagra CA_ANAGRAFICHE
ref CA_CONTATTI cod_anagra CA_ANAGRAFICHE
ref CA_DELEG_INTRA cod_anagra CA_ANAGRAFICHE
ref CO_VETTORI_MEZ cod_propr CA_ANAGRAFICHE
ref CO_CLIFOR_PIACONT ind_clifor,cod_clifor CO_CLIFOR
ref CO_CLIFOR_SALDI_V ind_clifor,cod_clifor CO_CLIFOR
ref CO_CLIFOR_ESER ind_clifor,cod_clifor CO_CLIFOR
ref CO_CLIFOR_PROG ind_clifor,cod_clifor CO_CLIFOR
ref CO_DICH_INT ind_clifor,cod_clifor CO_CLIFOR
ref CO_CLIFOR_BANCHE ind_clifor,cod_clifor CO_CLIFOR
ref DT_CLIFOR_CORR ind_clifor,cod_clifor CO_CLIFOR
ref CO_CLIFOR_EMAIL ind_clifor,cod_clifor CO_CLIFOR
)";

// Views of the company database.
constexpr std::string_view kViews = R"(
view VW_PIACONT
  cod_piacont des_piacont des_piacont_var
  as SELECT CO_PIACONT.cod_piacont, CO_PIACONT.des_piacont, CO_PIACONT.des_piacont_var FROM CO_PIACONT
view VW_AZIENDA_PAR
  prg_param_azi cod_cliente_base ind_cliente_base
  as SELECT CO_AZIENDA_PAR.prg_param_azi, CO_AZIENDA_PAR.cod_cliente_base, CO_AZIENDA_PAR.ind_cliente_base FROM CO_AZIENDA_PAR
)";

// Blocks kept in files of their own (catalogue_data_<topic>.cpp).
extern const std::string_view kHooks;
// A namespace-scope const has internal linkage unless it is declared extern. The file that defines
// this block must therefore mark its definition extern too, or include a declaration that does;
// otherwise the name stays private to that file and the link fails on the use in kAll. The
// constexpr blocks above need none of this, because they are used only within this file.
extern const std::string_view kValidation;
// The list below copies this view while statics are being initialised, and C++ sets no order for
// that between source files. The definition has to be a constant expression, such as a view over a
// string literal, so that its pointer and length are in place before any constructor runs. A view
// computed at run time could still be empty when copied, and the list would keep the empty copy
// without any error.
extern const std::string_view kMessages;
// A block in its own file is joined in two places: a declaration here and an entry in kAll. With
// an entry but no definition anywhere, the link fails. With a declaration but no entry, everything
// still builds and the block's tables, seeds and references are simply absent from the list, so
// check both places when adding or renaming one.
extern const std::string_view kJobs;
// A string_view holds a pointer and a length and owns no characters. The text behind this block
// must live as long as the program, as a string literal does; a view over a local or temporary
// std::string would leave the entry in kAll pointing at freed memory.
extern const std::string_view kForms;

// This declaration gives the vector external linkage, which the const definition that follows then
// keeps. Without it kAll would be private to this file, and code elsewhere that declares it extern
// would not link. Such code has to repeat exactly this type and namespace, since the compiler
// cannot compare declarations made in different source files.
extern const std::vector<std::string_view> kAll;
// The vector is filled at run time during static initialisation, so an initialiser in another
// source file must not read it: it could find the vector not yet constructed. Reading it from a
// function first called after main has started avoids that. The entries are copies of the views,
// not of the text, so the list costs a pointer and a length for each block. Order matters here:
// kReferences and kViews come after the blocks with the tables they name, for example CA_CONTATTI
// in kCrm and CO_PIACONT in kLookups. References are also named by their count within a table, so
// a second `ref CO_CLIFOR` placed ahead of the present one would take CO_CLIFOR_FK1 and move it to
// CO_CLIFOR_FK2.
const std::vector<std::string_view> kAll = {kTableObjects, kCrm,        kLookups,  kSystem,
                                            kReferences,   kViews,      kHooks,      kValidation, kMessages,
                                            kJobs,         kForms};

}  // namespace orv::schema::data
