// clsBtCO_CLIFOR: the table object of CO_CLIFOR, a subject as customer ("C")
// or supplier ("F"). Every save first completes the current row (companion and
// last-change columns); a writing save stamps cod_tabella and, under setting 32,
// marks the pending rows' transfer status. DecodificaCliForAnagraficaSto gives
// the customer/supplier at a date in one query and raises its failures.
#pragma once

#include <string>

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoClifor{
    "clsBtCO_CLIFOR", "ORVBGAnag.clsBtCO_CLIFOR", "CO_CLIFOR", "ORVVAAnag.clsVaCO_CLIFOR", "ind_clifor cod_clifor",
    "ExtensionId cod_agenzia2 cod_banca2 cod_caurit cod_clifor_bl cod_idest cod_ipa cod_listino_cl "
    "cod_naz_pagam cod_tipo_correl cod_tipo_pag dat_att_splitp dat_ini_b2b des_num_dich_cli des_prot_dich "
    "des_rifer_amm flg_abil_disp_med flg_cc_estero flg_escluso_bl flg_escluso_food flg_revcha_acq "
    "flg_rich_sogg_bl flg_saldi_valuta flg_stpicf_dt ind_black_list ind_clifor_bl ind_gest_ivacassa "
    "ind_gest_splitp ind_lordo_doc ind_mod_erog ind_mod_invio_hub ind_sogg_revcha ind_spese_acc "
    "ind_spese_tra ind_stampa_fatture ind_tipo_sogg_3000 num_contrib_noapp num_prg_dich sig_bban2 "
    "sig_ccbanc2 sig_iban2 ind_clifor cod_clifor cod_agente cod_agenzia1 cod_agenzia_azi cod_asp_beni "
    "cod_banca1 cod_catprovvi cod_cau_val cod_clifo_cee cod_contropartita cod_esterno cod_gruclifor cod_iva "
    "cod_listino cod_mezzo_trasp cod_pag cod_polcre cod_porto cod_qual_for_iso cod_szona cod_testo "
    "cod_tipo_alias cod_tipodoc_abitu cod_titolo cod_utente_cre cod_utente_mod cod_vettore cod_zona "
    "dat_autorizz dat_campo_libero12 dat_campo_libero13 dat_ini_fe dat_obsoleto dat_qual_for_iso "
    "dat_scad_for_iso dat_ult_parcel_cre dat_utente_cre dat_utente_mod des_blocco_soll des_campo_libero1 "
    "des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 "
    "des_corriere_abb flg_addebito_bollo flg_addebito_spese flg_allegato flg_blocco_soll flg_cliente_cassa "
    "flg_corrispettivi flg_esenz_inter flg_evas_completa flg_exp_tutti_pv flg_fittizio_ecom flg_gest_part "
    "flg_gest_ultprezzi flg_parc_proforma flg_prop_ultprezzi flg_riep_bolle flg_riep_ordini "
    "flg_riep_proforma flg_rivalsa_inps flg_scad_sosp flg_scrp_fin_fat flg_stampa_scontr flg_stp_prz_bolla "
    "flg_trasf_coge ind_CVS ind_bloccato ind_clifo_cee ind_fido_doc_evas ind_fido_impegni ind_gruclifor "
    "ind_liv_fat ind_lordo_inc ind_ragg_bolle ind_stampa_parc ind_stato_trasf ind_tipo_diciva "
    "num_gg_trasporto num_gio_chiusura num_gio_mese_suc num_gio_mese_suc2 num_max_liv_soll num_mese_escl1 "
    "num_mese_escl2 num_priorita_evas prc_magg_onorari prc_sco1 prc_sco2 sig_autorizz sig_autorizz_prot "
    "sig_bban1 sig_ccbanc1 sig_iban1 val_campo_libero10 val_campo_libero11 val_campo_libero7 "
    "val_campo_libero8 val_campo_libero9 val_fido cod_stato_lib cod_tabella ind_stato_onoff prg_net",
    guid("{1E82F38B-A6B1-4F55-BC5A-3933E5573A37}"), guid("{0227D8B1-3C7F-4DD9-ACC4-EFE38CE17C27}")};

// The refusal of a code obsolete at the reference date.
inline constexpr int32_t kCodiceObsoleto = static_cast<int32_t>(0x80041391);

class CliForFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& c) override { return saveFrame(c, &body); }

    // The customer/supplier `indClifor` of subject `codAnagra` with the subject
    // data valid on the day of `validita` (today for 0); clifor_decoding.cpp.
    Ref<ado::Recordset> DecodificaCliForAnagraficaSto(Variant& transazione, const std::string& codAnagra,
                                                      const Variant& validita, const std::string& indClifor,
                                                      bool accettaAnagrafica, bool gestisciObsoleto,
                                                      const Variant& dataObsoleto);

    template <class Self>
    static void addMembers(Members<Self>& b) {
        b.method("DecodificaCliForAnagraficaSto",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objInfoSystem", VarType::Object),
                  param("a_strCodAnagra", VarType::String), param("a_datValidita", VarType::Date),
                  param("a_strIndCLifor", VarType::String),
                  optParam("a_blnAccettaAnagrafica", VarType::Boolean, Variant(false)),
                  optParam("a_blnGestisciObsoleto", VarType::Boolean, Variant(false)),
                  optParam("a_datDataObsoleto", VarType::Date, Variant(Date{0}))},
                 VarType::Object, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return Variant(o.frame().DecodificaCliForAnagraficaSto(
                         tr, vb::CStr(a[2].deref()), a[3].deref(), vb::CStr(a[4].deref()), vb::CBool(a[5].deref()),
                         vb::CBool(a[6].deref()), a[7].deref()));
                 });
    }

private:
    static void body(TableFrame& f, SaveCall& c);
    void completeRow(SaveCall& c);    // before the checks, on the current row
};

using clsBtCO_CLIFOR = TableObject<kCoClifor, CliForFrame>;

}  // namespace orv::masterdata
