// The tables of the maintenance forms (format as in catalogue_data.cpp): the
// VAT codes with the San Marino goods types that their records describe, and
// the menu database's system tables that the forms read: related programs of
// a sub-item, lookup and menu queries, users' defaults, the telephone-call
// field and the On/Off management of the company's tables.
#include <string_view>

namespace orv::schema::data {

// Supplies, as one text constant, the table declarations and starting rows behind the maintenance
// and processing forms. A "table" line names the table and its key, the indented lines under it
// list the columns, and a "seed" line adds one row. The rows lean on each other by code: a menu
// sub-item names its component, a query names its sub-item, and the offer of that query to users
// names both. Option lists work the same way, since a list is the set of SY_INDICATORI rows that
// share one cod_colonna. A code changed in one row must therefore change in the rows that name it.
extern const std::string_view kForms;
// The extern declaration above gives this constant external linkage; a constexpr variable alone
// would be local to its file. Inside the raw literal, "#" lines are catalogue text, not C++
// comments, and a closing parenthesis directly followed by a double quote would end it. Option
// rows are keyed by cod_colonna and num_ordine, so num_ordine must not repeat within a list.
// Position is not the code: in ind_mod_presiva, position 0 holds code 4 and position 4 holds code
// 5. That list, 1056 and 1057 have no entry without a code. Months are written "01", quarters "1",
// and both use "13" for the extra period.
constexpr std::string_view kForms = R"(
# A VAT code; cod_iva_detr, cod_iva_vent, cod_iva_imp_marg and cod_iva_revcha name other VAT codes.
table CA_IVA key cod_iva
  ExtensionId cod_iva:text(3) des_iva:text(30) des_iva_reg:text(30) des_iva_agg:text(30) prc_iva:dec(6,2)
  prc_indetraibile:dec(6,2) prc_scorp_autom:dec(6,2) cod_iva_detr:text(3) cod_iva_vent:text(3) dat_obsoleto
  flg_agg_release ind_74ter ind_allegato ind_dich_per ind_tipo_iva flg_stp_dich_int flg_vol_affari flg_plafond
  flg_iva_esente flg_sogg_rit ind_tipo_blk_lst ind_tipo_3000 flg_benistrum ind_opeintra flg_agricola
  ind_agricola_ven prc_agricola_comp:dec(6,2) ind_agricola_acq prc_forf_agr_con:dec(6,2) ind_agvia
  ind_regnor_agv ind_regspec_agv ind_libero1 ind_libero2 cod_tipo_merce_rsm:text(3) flg_rimbors_rsm
  ind_operazione_rsm val_imp_fissa_rsm cod_iva_imp_marg:text(3) cod_iva_revcha:text(3) des_annot_fatt:text(60)
  prg_net
# The San Marino goods types (A purchases, C sales).
table CA_TIPO_MERCE_RSM key cod_tipo_merce_rsm
  cod_tipo_merce_rsm:text(3) des_tipo_merce:text(60) ind_acq_ces
# The related programs of a sub-item (its band of related programs): the columns of the
# record on show whose values, comma-separated in this order, open it; flg_sincrona "1" for one
# that follows the record on show.
table SY_SUBVOCE_CORR key cod_subvoce,cod_subvoce_corr
  cod_subvoce cod_subvoce_corr des_campi_chiave:text(200) flg_sincrona
# The lookup query a field of a component opens, by level of personalisation.
table SY_QUERY_LOOKUP key cod_userservice,cod_controllo,des_personalizza,num_livello
  cod_userservice:text(80) cod_controllo:text(40) des_personalizza cod_subvoce cdn_query num_livello
table SY_QUERY_VOCE key cdn_query
  cdn_query cod_subvoce des_query:text(80) des_parametri_us cod_azienda_cre cod_icona_large cod_icona_small
  cod_utente_cre flg_pubblico flg_standard des_rpt:text(80) txt_querydef:memo
# A user query offered to users and companies (empty user or company: all of them).
table SY_QUERY_UTEAZI key cod_voce,cdn_query
  cod_voce cdn_query des_queryute:text(80) prg_queryute prg_tab cod_azienda cod_utente flg_default flg_standard
  cod_subvoce_docum:text(40) prg_subvoce_docum prg_net
# Whether a user query runs in background.
table SY_BKG_QUERYUTEAZI key prg_queryute
  prg_queryute flg_background
# The detail program of a grid of a component.
table SY_METAUSDETAIL key cod_userservice,des_cvgriglia,num_livello
  cod_userservice:text(80) des_cvgriglia:text(40) cod_userservice_de:text(80) num_livello des_moduli_abil
table SY_DEFUTE_SUBVOCE key cod_subvoce,cod_utente,cod_campo
  cod_subvoce cod_utente cod_campo:text(80) des_valore
# The field whose value a telephone call from a sub-item dials (TABLE.column).
table SY_VOIP key cod_subvoce
  cod_subvoce cod_campo:text(80)
table CA_STATO_ONOFF key cod_tabella
  cod_tabella:text(40) flg_gest_onoff ind_stato_default
table CO_STATO_ONOFF key cod_tabella
  cod_tabella:text(40) flg_gest_onoff ind_stato_default

# The value lists of the indicator columns (ORVIndMTS): per column, the items in display order,
# the first standing for no value (a Null code).
table SY_INDICATORI key cod_colonna,num_ordine
  cod_colonna:text(40) num_ordine cod_valore:text(10) des_valore:text(80)
# The free indicators of a company's table: their short caption and long description.
table SY_INDICATORI_LIBERI key cod_azienda,cod_tabella,cod_colonna
  cod_azienda:text(10) cod_tabella:text(40) cod_colonna:text(40) des_breve:text(40) des_lunga:text(200)
# The zeros a code of a data domain is padded to (ORVParametriMTS).
table SY_DOMINI key cod_dominio
  cod_dominio:text(40) num_zeri_riemp
seed SY_DOMINI cod_dominio=d_cod_iva num_zeri_riemp=0
seed SY_INDICATORI cod_colonna=ind_74ter num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_74ter num_ordine=1 cod_valore=0 des_valore="Non gestito"
seed SY_INDICATORI cod_colonna=ind_74ter num_ordine=2 cod_valore=1 des_valore="Gestito"
seed SY_INDICATORI cod_colonna=ind_allegato num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_allegato num_ordine=1 cod_valore=0 des_valore="Non incluso"
seed SY_INDICATORI cod_colonna=ind_allegato num_ordine=2 cod_valore=1 des_valore="Imponibile"
seed SY_INDICATORI cod_colonna=ind_allegato num_ordine=3 cod_valore=2 des_valore="Non imponibile"
seed SY_INDICATORI cod_colonna=ind_allegato num_ordine=4 cod_valore=3 des_valore="Esente"
seed SY_INDICATORI cod_colonna=ind_dich_per num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_dich_per num_ordine=1 cod_valore=0 des_valore="Non riportare"
seed SY_INDICATORI cod_colonna=ind_dich_per num_ordine=2 cod_valore=1 des_valore="Comunicazione dati IVA"
seed SY_INDICATORI cod_colonna=ind_dich_per num_ordine=3 cod_valore=2 des_valore="Liquidazione IVA"
seed SY_INDICATORI cod_colonna=ind_tipo_iva num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_tipo_iva num_ordine=1 cod_valore=N des_valore="Imponibile"
seed SY_INDICATORI cod_colonna=ind_tipo_iva num_ordine=2 cod_valore=E des_valore="Esente"
seed SY_INDICATORI cod_colonna=ind_tipo_iva num_ordine=3 cod_valore=C des_valore="Cessioni intracomunitarie"
seed SY_INDICATORI cod_colonna=ind_tipo_iva num_ordine=4 cod_valore=S des_valore="Non soggetta"
seed SY_INDICATORI cod_colonna=ind_tipo_blk_lst num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_tipo_blk_lst num_ordine=1 cod_valore=0 des_valore="Non inclusa"
seed SY_INDICATORI cod_colonna=ind_tipo_blk_lst num_ordine=2 cod_valore=1 des_valore="Imponibile"
seed SY_INDICATORI cod_colonna=ind_tipo_blk_lst num_ordine=3 cod_valore=2 des_valore="Non imponibile"
seed SY_INDICATORI cod_colonna=ind_tipo_3000 num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_tipo_3000 num_ordine=1 cod_valore=0 des_valore="Non inclusa"
seed SY_INDICATORI cod_colonna=ind_tipo_3000 num_ordine=2 cod_valore=1 des_valore="Imponibile"
seed SY_INDICATORI cod_colonna=ind_tipo_3000 num_ordine=3 cod_valore=2 des_valore="Non imponibile"
seed SY_INDICATORI cod_colonna=ind_opeintra num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_opeintra num_ordine=1 cod_valore=B des_valore="Beni"
seed SY_INDICATORI cod_colonna=ind_opeintra num_ordine=2 cod_valore=S des_valore="Servizi"
seed SY_INDICATORI cod_colonna=ind_agricola_ven num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_agricola_ven num_ordine=1 cod_valore=0 des_valore="Normale"
seed SY_INDICATORI cod_colonna=ind_agricola_ven num_ordine=2 cod_valore=1 des_valore="Compensazione"
seed SY_INDICATORI cod_colonna=ind_agricola_ven num_ordine=3 cod_valore=2 des_valore="Forfettaria"
seed SY_INDICATORI cod_colonna=ind_agricola_acq num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_agricola_acq num_ordine=1 cod_valore=0 des_valore="Normale"
seed SY_INDICATORI cod_colonna=ind_agricola_acq num_ordine=2 cod_valore=1 des_valore="Detraibile"
seed SY_INDICATORI cod_colonna=ind_agvia num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_agvia num_ordine=1 cod_valore=N des_valore="Regime normale"
seed SY_INDICATORI cod_colonna=ind_agvia num_ordine=2 cod_valore=S des_valore="Regime speciale"
seed SY_INDICATORI cod_colonna=ind_regnor_agv num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_regnor_agv num_ordine=1 cod_valore=1 des_valore="Intermediazione"
seed SY_INDICATORI cod_colonna=ind_regnor_agv num_ordine=2 cod_valore=2 des_valore="Organizzazione"
seed SY_INDICATORI cod_colonna=ind_regspec_agv num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_regspec_agv num_ordine=1 cod_valore=1 des_valore="Pacchetti turistici"
seed SY_INDICATORI cod_colonna=ind_regspec_agv num_ordine=2 cod_valore=2 des_valore="Servizi accessori"
seed SY_INDICATORI cod_colonna=ind_operazione_rsm num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_operazione_rsm num_ordine=1 cod_valore=0 des_valore="Importazione"
seed SY_INDICATORI cod_colonna=ind_operazione_rsm num_ordine=2 cod_valore=1 des_valore="Esportazione"
# The option lists of the income-data transfer: the annual VAT return's presentation modes
# (in the order the form's period rules count them), the simplified 770's recovery modes, the
# 770 model types, and whether data already transferred from accounting or payroll stay.
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=0 cod_valore=4 des_valore="Invio telematico diretto"
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=1 cod_valore=1 des_valore="Banca"
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=2 cod_valore=2 des_valore="Ufficio postale"
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=3 cod_valore=3 des_valore="Supporto magnetico"
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=4 cod_valore=5 des_valore="Intermediario"
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=5 cod_valore=6 des_valore="Soggetto che invia le proprie dich."
seed SY_INDICATORI cod_colonna=ind_mod_presiva num_ordine=6 cod_valore=7 des_valore="Consegna su carta"
seed SY_INDICATORI cod_colonna=ind_recup num_ordine=0 des_valore="Nessuna"
seed SY_INDICATORI cod_colonna=ind_recup num_ordine=1 cod_valore=T des_valore="Totale"
seed SY_INDICATORI cod_colonna=ind_recup num_ordine=2 cod_valore=P des_valore="Parziale"
seed SY_INDICATORI cod_colonna=ind_tipomod770 num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=ind_tipomod770 num_ordine=1 cod_valore=S des_valore="Semplificato"
seed SY_INDICATORI cod_colonna=ind_tipomod770 num_ordine=2 cod_valore=O des_valore="Ordinario"
seed SY_INDICATORI cod_colonna=IndDatiTrasfContab num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=IndDatiTrasfContab num_ordine=1 cod_valore=0 des_valore="Mantieni"
seed SY_INDICATORI cod_colonna=IndDatiTrasfContab num_ordine=2 cod_valore=1 des_valore="Cancella"
seed SY_INDICATORI cod_colonna=IndDatiTrasfPaghe num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=IndDatiTrasfPaghe num_ordine=1 cod_valore=0 des_valore="Mantieni"
seed SY_INDICATORI cod_colonna=IndDatiTrasfPaghe num_ordine=2 cod_valore=1 des_valore="Cancella"

# Sample data: the lists of the VAT giro posting, by list number: the processing types (731; "C"
# posts, any other code prints), the VAT periodicities (439; the entry without a code stands for
# every periodicity), the months of the monthly range (71 from, 72 to; "13" is the period after
# December) and the quarters of the quarterly range (1056 from, 1057 to).
seed SY_INDICATORI cod_colonna=731 num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=731 num_ordine=1 cod_valore=C des_valore="Contabilizzazione"
seed SY_INDICATORI cod_colonna=731 num_ordine=2 cod_valore=S des_valore="Stampa"
seed SY_INDICATORI cod_colonna=439 num_ordine=0 des_valore="Tutti"
seed SY_INDICATORI cod_colonna=439 num_ordine=1 cod_valore=M des_valore="Mensile"
seed SY_INDICATORI cod_colonna=439 num_ordine=2 cod_valore=T des_valore="Trimestrale"
seed SY_INDICATORI cod_colonna=439 num_ordine=3 cod_valore=U des_valore="Trimestrale, IV trimestre a febbraio"
seed SY_INDICATORI cod_colonna=71 num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=71 num_ordine=1 cod_valore=01 des_valore="Gennaio"
seed SY_INDICATORI cod_colonna=71 num_ordine=2 cod_valore=02 des_valore="Febbraio"
seed SY_INDICATORI cod_colonna=71 num_ordine=3 cod_valore=03 des_valore="Marzo"
seed SY_INDICATORI cod_colonna=71 num_ordine=4 cod_valore=04 des_valore="Aprile"
seed SY_INDICATORI cod_colonna=71 num_ordine=5 cod_valore=05 des_valore="Maggio"
seed SY_INDICATORI cod_colonna=71 num_ordine=6 cod_valore=06 des_valore="Giugno"
seed SY_INDICATORI cod_colonna=71 num_ordine=7 cod_valore=07 des_valore="Luglio"
seed SY_INDICATORI cod_colonna=71 num_ordine=8 cod_valore=08 des_valore="Agosto"
seed SY_INDICATORI cod_colonna=71 num_ordine=9 cod_valore=09 des_valore="Settembre"
seed SY_INDICATORI cod_colonna=71 num_ordine=10 cod_valore=10 des_valore="Ottobre"
seed SY_INDICATORI cod_colonna=71 num_ordine=11 cod_valore=11 des_valore="Novembre"
seed SY_INDICATORI cod_colonna=71 num_ordine=12 cod_valore=12 des_valore="Dicembre"
seed SY_INDICATORI cod_colonna=71 num_ordine=13 cod_valore=13 des_valore="Tredicesimo periodo"
seed SY_INDICATORI cod_colonna=72 num_ordine=0 des_valore="Nessuno"
seed SY_INDICATORI cod_colonna=72 num_ordine=1 cod_valore=01 des_valore="Gennaio"
seed SY_INDICATORI cod_colonna=72 num_ordine=2 cod_valore=02 des_valore="Febbraio"
seed SY_INDICATORI cod_colonna=72 num_ordine=3 cod_valore=03 des_valore="Marzo"
seed SY_INDICATORI cod_colonna=72 num_ordine=4 cod_valore=04 des_valore="Aprile"
seed SY_INDICATORI cod_colonna=72 num_ordine=5 cod_valore=05 des_valore="Maggio"
seed SY_INDICATORI cod_colonna=72 num_ordine=6 cod_valore=06 des_valore="Giugno"
seed SY_INDICATORI cod_colonna=72 num_ordine=7 cod_valore=07 des_valore="Luglio"
seed SY_INDICATORI cod_colonna=72 num_ordine=8 cod_valore=08 des_valore="Agosto"
seed SY_INDICATORI cod_colonna=72 num_ordine=9 cod_valore=09 des_valore="Settembre"
seed SY_INDICATORI cod_colonna=72 num_ordine=10 cod_valore=10 des_valore="Ottobre"
seed SY_INDICATORI cod_colonna=72 num_ordine=11 cod_valore=11 des_valore="Novembre"
seed SY_INDICATORI cod_colonna=72 num_ordine=12 cod_valore=12 des_valore="Dicembre"
seed SY_INDICATORI cod_colonna=72 num_ordine=13 cod_valore=13 des_valore="Tredicesimo periodo"
seed SY_INDICATORI cod_colonna=1056 num_ordine=1 cod_valore=1 des_valore="I trimestre"
seed SY_INDICATORI cod_colonna=1056 num_ordine=2 cod_valore=2 des_valore="II trimestre"
seed SY_INDICATORI cod_colonna=1056 num_ordine=3 cod_valore=3 des_valore="III trimestre"
seed SY_INDICATORI cod_colonna=1056 num_ordine=4 cod_valore=4 des_valore="IV trimestre"
seed SY_INDICATORI cod_colonna=1056 num_ordine=5 cod_valore=13 des_valore="Tredicesimo periodo"
seed SY_INDICATORI cod_colonna=1057 num_ordine=1 cod_valore=1 des_valore="I trimestre"
seed SY_INDICATORI cod_colonna=1057 num_ordine=2 cod_valore=2 des_valore="II trimestre"
seed SY_INDICATORI cod_colonna=1057 num_ordine=3 cod_valore=3 des_valore="III trimestre"
seed SY_INDICATORI cod_colonna=1057 num_ordine=4 cod_valore=4 des_valore="IV trimestre"
seed SY_INDICATORI cod_colonna=1057 num_ordine=5 cod_valore=13 des_valore="Tredicesimo periodo"

# The VAT-code maintenance on the menu: a maintenance with queries, on the table CA_IVA, whose
# record prints as the report CodiciIva.rpt.
seed SY_SUBVOCE cod_subvoce=CAGSIVA cod_voce=CAGSIVA des_subvoce="Codici IVA" cod_userservice=ORVURIva.clsUrIva ind_tipo_elab=V cod_bs_tab=CA_IVA des_rpt=CodiciIva.rpt
# Sample data: the query of the VAT-code menu item, offered to every user of every company (its
# key column first, as the lookup of the toolbar's query hands back the row's key).
seed SY_QUERY_VOCE cdn_query=100 cod_subvoce=CAGSIVA des_query="Codici IVA" flg_pubblico=1 flg_standard=1 txt_querydef="SELECT cod_iva, des_iva, prc_iva FROM CA_IVA ORDER BY cod_iva"
seed SY_QUERY_UTEAZI cod_voce=CAGSIVA cdn_query=100 des_queryute="Codici IVA" prg_queryute=100 flg_default=1 flg_standard=1
# The company utilities on the menu: a processing without report.
seed SY_SUBVOCE cod_subvoce=UTILAZI cod_voce=UTILAZI des_subvoce="Utilità Azienda" cod_userservice=ORVURUtilitaAzi.clsUrUtilitaAzi ind_tipo_elab=B
# The income-data transfer on the menu: a processing without report.
seed SY_SUBVOCE cod_subvoce=TFREDDITI cod_voce=TFREDDITI des_subvoce="Trasferimento dati redditi" cod_userservice=ORVURTfRedditi.clsUrTfRedditi ind_tipo_elab=B
# The VAT giro posting on the menu: a processing without report.
seed SY_SUBVOCE cod_subvoce=CGGENGIROIVA cod_voce=CGGENGIROIVA des_subvoce="Contabilizzazione giroconti liquid. IVA" cod_userservice=ORVURGenGiroIva.clsUrGenGiroIva ind_tipo_elab=B
)";

}  // namespace orv::schema::data
