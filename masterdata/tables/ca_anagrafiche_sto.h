// clsBtCA_ANAGRAFICHE_STO: the table object of CA_ANAGRAFICHE_STO, one row per
// validity period of a subject. Every save first chains the periods of the
// caller's recordset (no filter left, sorted by end date, each older period
// ending the day before the next newer one begins, whole days compared); a
// writing save sets cod_tabella from cod_stato_lib. LeggiStoricoAnagrafica
// reads the active row valid at a date and never raises: a failure gives no
// recordset and one trace line.
#pragma once

#include <string>

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCaAnagraficheSto{
    "clsBtCA_ANAGRAFICHE_STO", "ORVBGAnag.clsBtCA_ANAGRAFICHE_STO", "CA_ANAGRAFICHE_STO",
    "ORVVAAnag.clsVaCA_ANAGRAFICHE_STO", "cod_anagra dat_iniz_validita",
    "ExtensionId cod_ateco2008 cod_atecofin cod_att_istat cod_cap_fis cod_cap_nasc cod_cap_res cod_cfisc "
    "cod_cfisc_estero cod_cuc cod_lingua cod_localita_fis cod_localita_nas cod_localita_res cod_natgiu cod_naz "
    "cod_naz_fis cod_naz_nasc cod_naz_res cod_naz_rl cod_piva cod_privacy_cons cod_sorgente cod_stato_lib "
    "cod_tabella cod_utente_cre cod_utente_mod cod_valuta dat_campo_libero12 dat_campo_libero13 "
    "dat_fine_validita dat_nasc dat_nasc_rl dat_obsoleto dat_privacy dat_privacy_cons dat_utente_cre "
    "dat_utente_mod dat_variaz_fis dat_variaz_res des_campo_libero1 des_campo_libero14 des_campo_libero15 "
    "des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 des_cogn "
    "des_cogn_rl des_contatto des_email1 des_email2 des_indir_fis des_indir_res des_localita_fis "
    "des_localita_nasc des_localita_nasc_rl des_localita_res des_nome des_nome_rl des_note des_ragsoc "
    "des_stato_blk_fis des_stato_blk_res des_url flg_escluso_bl flg_nores_nocfis flg_pers_fis flg_piva_ver "
    "flg_privacy ind_dom_diverso ind_sesso ind_stato_onoff ind_tipo_diciva ind_tipo_sogg_3000 sig_fax1_fis "
    "sig_fax1_res sig_fax_fis sig_fax_res sig_prov_fis sig_prov_nasc sig_prov_nasc_rl sig_prov_res sig_tel1_fis "
    "sig_tel1_res sig_tel2_fis sig_tel2_res sig_tel_fis sig_tel_res val_campo_libero10 val_campo_libero11 "
    "val_campo_libero7 val_campo_libero8 val_campo_libero9 cod_anagra dat_iniz_validita prg_net",
    guid("{8B5E73A6-9946-4C62-9BD9-5BE4FCA64EC0}"), guid("{C0B9419D-0756-41FF-9AB5-243B1206FD10}")};

// The open end of a period: 31/12/3000.
inline constexpr Date kFineTempi{402133.0};

// A validity date as the history compares it: not a date, or the zero date,
// is the open end; any other date keeps its value.
Date NormalizzaDataValidita(const Variant& data);

class HistoryFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& call) override;
    // The active row of the subject valid at `validita` (whole days), empty
    // when none; no recordset when the read fails (reported as a trace line).
    Ref<ado::Recordset> leggiStoricoAnagrafica(Variant& transazione, const Variant& info, const std::string& codAnagra,
                                               const Variant& validita);

    template <class Self>
    static void addMembers(Members<Self>& b) {
        b.method("LeggiStoricoAnagrafica",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objInfoSystem", VarType::Object),
                  param("a_strCodAnagra", VarType::String), param("a_datValidita", VarType::Date)},
                 VarType::Object, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return Variant(o.frame().leggiStoricoAnagrafica(tr, a[1].deref(), vb::CStr(a[2]), a[3].deref()));
                 });
    }

private:
    static void body(TableFrame& f, SaveCall& c);
    void chainPeriods(SaveCall& c);  // on every save, before the checks
    void markTable(SaveCall& c);     // before the write
};

using clsBtCA_ANAGRAFICHE_STO = TableObject<kCaAnagraficheSto, HistoryFrame>;

}  // namespace orv::masterdata
