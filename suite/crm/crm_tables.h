// The CRM table objects ORVBGCrm.clsbtCA_PROSPECT, clsbtCO_PROSPECT and
// clsBtCA_CONTATTI: plain members of the table-object template over the CRM
// tables, their columns as the catalogue holds them (ExtensionId first, the
// added audit columns last). The sites table object writes the prospects
// through them; the subject correlation reads and saves contacts.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::crm {

using masterdata::TableMember;
using masterdata::TableObject;

inline constexpr TableMember kCaProspect{
    "clsbtCA_PROSPECT", "ORVBGCrm.clsbtCA_PROSPECT", "CA_PROSPECT", "ORVVACrm.clsVaCA_PROSPECT", "guid_prospect",
    "ExtensionId guid_prospect cod_anagra des_ragsoc cod_natgiu des_indir_res cod_localita_res des_localita_res "
    "cod_cap_res cod_naz_res sig_prov_res sig_tel_res sig_tel1_res sig_tel2_res sig_fax_res sig_fax1_res des_email1 "
    "des_email2 des_url des_note cod_piva cod_cfisc des_contatto flg_privacy cod_privacy_cons dat_privacy "
    "dat_privacy_cons cod_sorgente des_campo_libero1 des_campo_libero6 val_campo_libero7 val_campo_libero11 "
    "dat_campo_libero12 dat_campo_libero13 des_campo_libero14 des_campo_libero15 cod_utente_cre dat_utente_cre "
    "cod_utente_mod dat_utente_mod dat_obsoleto cod_valuta cod_lingua des_campo_libero2 des_campo_libero3 "
    "des_campo_libero4 des_campo_libero5 val_campo_libero8 val_campo_libero9 val_campo_libero10 flg_sede "
    "guid_prospect_sede",
    guid("{352018DF-1F54-44A5-9282-DDC2BD22B922}"), guid("{91AFEF12-68C1-40CF-ACE4-9DAA82FE6939}")};

inline constexpr TableMember kCoProspect{
    "clsbtCO_PROSPECT", "ORVBGCrm.clsbtCO_PROSPECT", "CO_PROSPECT", "ORVVACrm.clsVaCO_PROSPECT", "guid_prospect",
    "ExtensionId guid_prospect flg_cliente flg_fornitore cod_listino cod_zona cod_szona cod_banca1 cod_agenzia1 "
    "sig_ccbanc1 cod_pag cod_vettore cod_mezzo_trasp cod_porto cod_agente ind_gruclifor cod_gruclifor "
    "des_campo_libero1 des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 "
    "val_campo_libero7 val_campo_libero8 val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12 "
    "dat_campo_libero13 cod_utente_cre dat_utente_cre cod_utente_mod dat_utente_mod",
    guid("{4385B451-566C-4777-BE1D-9598C5EBEB59}"), guid("{76B2C507-8D00-4553-87C7-4DCEB721A6DE}")};

inline constexpr TableMember kCaContatti{
    "clsBtCA_CONTATTI", "ORVBGCrm.clsBtCA_CONTATTI", "CA_CONTATTI", "ORVVACrm.clsVaCA_CONTATTI", "guid_contatto",
    "ExtensionId cdn_sede cod_anagra cod_anagra_sede cod_cap_nasc cod_cap_res cod_localita_nas cod_localita_res "
    "cod_naz cod_naz_nasc cod_naz_res cod_privacy_cons cod_qualifica cod_reparto_crm cod_titolo cod_utente_cre "
    "cod_utente_mod dat_nasc dat_obsoleto dat_privacy dat_privacy_cons dat_utente_cre dat_utente_mod des_cogn "
    "des_contatto des_email1 des_indir_res des_localita_nasc des_localita_res des_nome des_note des_saluto "
    "flg_acqusiti flg_privacy guid_contatto guid_prospect guid_prospect_sede ind_sede ind_sesso prg_net sig_fax1 "
    "sig_prov_nasc sig_prov_res sig_tel sig_tel1 sig_tel2",
    guid("{9C7E3242-6DEB-40B1-AC92-999786A80F4D}"), guid("{D2071CB7-9C4E-4ADF-A594-33188C42F632}")};

using clsbtCA_PROSPECT = TableObject<kCaProspect>;
using clsbtCO_PROSPECT = TableObject<kCoProspect>;
using clsBtCA_CONTATTI = TableObject<kCaContatti>;

}  // namespace orv::crm
