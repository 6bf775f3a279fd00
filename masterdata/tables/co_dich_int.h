// clsBtCO_DICH_INT: the table object of CO_DICH_INT, declarations of intent.
// Every save, before its checks, numbers each row without a prg_riga (empty or
// 0) from the counter "CO_DICH_INT" and stores zero declaration numbers as Null;
// a number-service error ends it with the clone on that row. Also the default
// plafond type of a declaration (TornaDefaultIndTipoPlafond).
#pragma once

#include <string>

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoDichInt{
    "clsBtCO_DICH_INT", "ORVBGAnag.clsBtCO_DICH_INT", "CO_DICH_INT", "ORVVAAnag.clsVaCO_DICH_INT",
    "ind_clifor cod_clifor ind_periodo num_anno prg_riga",
    "ExtensionId dat_campo_libero12 dat_campo_libero13 des_campo_libero1 des_campo_libero14 "
    "des_campo_libero15 des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 "
    "des_campo_libero6 des_num_dich_cli des_prot_dich des_prot_dich_int flg_cess_intra flg_cess_rsm "
    "flg_dich_int flg_dich_iva_pres flg_dich_trasf flg_esportaz flg_oper_assim flg_oper_straord "
    "flg_ric_verif ind_tipo_plafond num_prg_dich num_prg_dich_int val_campo_libero10 val_campo_libero11 "
    "val_campo_libero7 val_campo_libero8 val_campo_libero9 val_plafond_inizio ind_clifor cod_clifor "
    "dat_emessa dat_fine_period dat_inizio_per dat_primo_utilizzo dat_registrazione dat_ricevimento "
    "des_esenz des_operaz flg_dogana flg_revoca flg_stampata ind_periodo ind_res ind_tipo_op num_anno "
    "num_anno_eff prg_dich_dest prg_dich_em prg_riga val_lim_oper prg_net",
    guid("{80803EB4-41B8-4055-A03D-9BA246847D59}"), guid("{4F0DFD82-334E-4996-B240-A9C414044D97}")};

class DichIntFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& c) override { return saveFrame(c, &body); }

    // Null for a customer ("C" exactly); otherwise "M" when the main activity's
    // VAT data of year `numAnno` have ind_plafond "2", else "F". Opens no
    // connection, casts no vote and raises what the read raises.
    Variant TornaDefaultIndTipoPlafond(Variant& transazione, const std::string& indClifor, int32_t numAnno);

    template <class Self>
    static void addMembers(Members<Self>& b) {
        b.method("TornaDefaultIndTipoPlafond",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_strIndCLifor", VarType::String),
                  param("a_lngNumAnno", VarType::Long)},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return o.frame().TornaDefaultIndTipoPlafond(tr, vb::CStr(a[1].deref()), vb::CLng(a[2].deref()));
                 });
    }

private:
    static void body(TableFrame& f, SaveCall& c);
    // False when the number service left errors: `c.result` is then the clone on the row being numbered.
    bool numberRows(SaveCall& c);
};

using clsBtCO_DICH_INT = TableObject<kCoDichInt, DichIntFrame>;

}  // namespace orv::masterdata
