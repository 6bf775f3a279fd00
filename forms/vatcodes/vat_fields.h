// The field catalogue of the VAT-code form frmURIva: its 46 field wrappers
// (24 text, 9 check, 13 combo) and 7 label wrappers in creation order, each
// with its control, its place, its design caption, the CA_IVA column it is
// registered under (index into the two registration arrays, -1 when not
// registered) and the settings the form gives it at load. The wrapper of a
// row is "cv" + control. Every rule of the form names fields through this
// table; nothing else lists them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/forms/field_wrapper.h"

namespace orv::vatcodes {

using forms::WrapperKind;

// What a text field is: plain text, a VAT code (zero fill, lookup on CA_IVA),
// the goods-type code (lookup on CA_TIPO_MERCE_RSM), a percentage, the amount,
// the date, or a description box beside a code (read-only, never registered).
enum class TextKind : uint8_t { None, Text, VatCode, GoodsCode, Percent, Amount, Date, Description };

struct VatField {
    WrapperKind kind;
    std::string_view control;  // "txtcod_iva"
    int8_t page;               // -1 the header, 0..6 a page of tabCodiciIVA
    std::string_view frame;    // "FrameVen" / "FrameAcq" inside page 1, else empty
    std::string_view design;   // the design caption: its label's, a check box's own, a label wrapper's
    int8_t index;              // position in i_aobjClassiVisuali, -1 when not registered
    std::string_view nomeCampo;  // NomeCampo ("des_iva" on the description boxes)
    std::string_view etichetta;  // Etichetta and DescrizioneCampo
    std::string_view toolTip;
    TextKind text = TextKind::None;
    int16_t maxLength = 0;      // text fields; 0 = not set (the date)
    int8_t numeroTab = -1;      // the page the wrapper reports as its own
    bool opzioneLista = false;  // combo boxes
    std::string_view labelOf = {};  // label wrappers: the field they caption
    bool associated = false;        // label wrappers: CampoAssociato is their field
};

inline constexpr WrapperKind E = WrapperKind::Edit, C = WrapperKind::Check, B = WrapperKind::Combo, L = WrapperKind::Label;
inline constexpr std::string_view kRicerca = "Descr. IVA (per ricerca)", kRicercaTip = "Descrizione utilizzata nelle ricerche";
inline constexpr std::string_view kDetrTipParziale = "Codice IVA detraibile per operazioni parzialmente indetraibili";
inline constexpr std::string_view kDetrTipAutofatture = "Utilizzare solo se si generano automaticamente autofatture da acquisti";

// clang-format off
inline constexpr std::array<VatField, 53> kVatFields{{
    {E, "txtcod_iva", -1, {}, "Codice", 0, "cod_iva", "Cod. IVA", "Codice IVA", TextKind::VatCode, 3, -1},
    {E, "txtdes_iva", -1, {}, "", 1, "des_iva", "Descr. IVA (per ricerca)", "Descrizione utilizzata nelle ricerche", TextKind::Text, 30, -1},
    {E, "txtdes_iva_reg", -1, {}, "Desc. Registri", 2, "des_iva_reg", "Descr. IVA (per registri IVA fatture)",
     "Decrizione da stampare nei registri IVA e nelle fatture", TextKind::Text, 30, -1},
    {E, "txtdes_iva_agg", -1, {}, "Desc. Aggiuntiva", 3, "des_iva_agg", "Descr. aggiuntiva IVA", "Descrizione aggiuntiva (opzionale)",
     TextKind::Text, 30, -1},
    {E, "txtprc_iva", -1, {}, "Aliquota IVA", 4, "prc_iva", "% IVA", "Percentuale IVA da attribuire al codice", TextKind::Percent, 6, -1},
    {E, "txtprc_indetraibile", -1, {}, "% Indetraibilità IVA", 5, "prc_indetraibile", "% IVA Indetraibile",
     "Percentuale di indetraibilità del codice IVA", TextKind::Percent, 6, -1},
    {E, "txtprc_scorp_autom", -1, {}, "Al.scorporo autom. in liq.", 6, "prc_scorp_autom", "% scorp. autom.",
     "Percentuale scorporo automatico in liquidazione", TextKind::Percent, 6, -1},
    {E, "txtcod_iva_detr", -1, {}, "", 7, "cod_iva_detr", "Cod. IVA detr./autof.", kDetrTipParziale, TextKind::VatCode, 3, -1},
    {L, "lblcod_iva_detr", -1, {}, "C.I. detr./autof.", -1, {}, {}, {}, TextKind::None, 0, -1, false, "txtcod_iva_detr", true},
    {E, "txtdes_iva_detr", -1, {}, "", -1, "des_iva", kRicerca, kRicercaTip, TextKind::Description, 30, -1},
    {E, "txtcod_iva_vent", -1, {}, "", 8, "cod_iva_vent", "Cod. IVA per ventilazione",
     "Indicare solo se l'aliquota di ventilazione è diversa da quella del cod. IVA", TextKind::VatCode, 3, -1},
    {L, "lblcod_iva_vent", -1, {}, "Cod. IVA vent.", -1, {}, {}, {}, TextKind::None, 0, -1, false, "txtcod_iva_vent", true},
    {E, "txtdes_iva_vent", -1, {}, "", -1, "des_iva", kRicerca, kRicercaTip, TextKind::Description, 30, -1},
    {E, "txtdat_obsoleto", -1, {}, "Obsoleto dal", 9, "dat_obsoleto", "Data obsoleto Codici IVA",
     "Indicare il giorno a partire dal quale il codice non è più utilizzabile", TextKind::Date, 0, -1},
    {C, "chkflg_agg_release", -1, {}, "Agg.to automatico", 10, "flg_agg_release", "Agg.to automatico",
     "Indicare se le informazioni devono essere sovrascritte con quelle precaricate"},
    {B, "cboind_74ter", 2, {}, "Ind. IVA art. 74 ter", 11, "ind_74ter", "Art. 74 ter",
     "Indicare l'aggancio per la gestione del regime IVA agenzie di viaggio", TextKind::None, 0, -1, true},
    {B, "cboind_allegato", 0, {}, "Tipo Elenchi Cli/For", 12, "ind_allegato", "Tipo Elenchi Clienti/Fornitori",
     "Valorizzare per l'invio telematico degli elenchi clienti / fornitori", TextKind::None, 0, 0, true},
    {B, "cboind_dich_per", 0, {}, "Utilizzo codice IVA", 13, "ind_dich_per", "Comunicazione dati IVA/Liq.IVA",
     "Specificare se riportare il codice in Comunicazione Dati IVA e/o liquidazione IVA", TextKind::None, 0, 0, true},
    {B, "cboind_tipo_iva", 0, {}, "Tipo operazione IVA", 14, "ind_tipo_iva", "Tipo operazione IVA",
     "Specificare il tipo di operazione IVA ai fini della compilazione Comunicazione Dati IVA ", TextKind::None, 0, 0, true},
    {C, "chkflg_stp_dich_int", 0, {}, "Gestione dichiarazione intento", 15, "flg_stp_dich_int", "Ind.  Gest. dich. Intento",
     "Indica se gestire la dichiarazione di intento sui documenti", TextKind::None, 0, 0},
    {C, "chkflg_vol_affari", 0, {}, "Interessa il volume di affari", 16, "flg_vol_affari", "Flag volume d'affari",
     "Attivare se il codice IVA concorre a formare il volume d'affari", TextKind::None, 0, 0},
    {C, "chkflg_plafond", 0, {}, "Gestione plafond", 17, "flg_plafond", "Flag codice IVA per plafond",
     "Attivare se il codice IVA concorre al calcolo del plafond", TextKind::None, 0, 0},
    {C, "chkflg_iva_esente", 0, {}, "Bolli su fatt. esenti", 18, "flg_iva_esente", "Flag codice IVA esente per bolli in fattura",
     "Attivare se il codice concorre alla composizione della base calcolo esente per bolli in fattura", TextKind::None, 0, 0},
    {C, "chkflg_sogg_rit", 0, {}, "Operazioni soggette a ritenute", 19, "flg_sogg_rit", "Operazioni soggette a ritenuta",
     "Attivare per distinguere le operazioni non imponibili IVA ma soggette a ritenuta", TextKind::None, 0, 0},
    {B, "cboind_tipo_blk_lst", 0, {}, "Tipo Black-List", 20, "ind_tipo_blk_lst", "Tipo Black-List",
     "Valorizzare per l'invio telematico della Comunicazione Black-List", TextKind::None, 0, 0, true},
    {B, "cboind_tipo_3000", 0, {}, "Tipo Comunicazione 3000 Euro", 21, "ind_tipo_3000", "Tipo Comunicazione 3000 Euro",
     "Valorizzare per l'invio telematico della Comunicazione 3000 Euro", TextKind::None, 0, 0, true},
    {C, "chkflg_benistrum", 0, {}, "Cessioni/acquisti beni strum. Com.dati Iva annuale", 22, "flg_benistrum",
     "Cess./Acq. beni strum. Com.dati Iva ann.",
     "Attivare se codice Iva per cessioni o acquisti di beni strumentali per Com.dati Iva annuale", TextKind::None, 0, 0},
    {B, "cboind_opeintra", 0, {}, "Tip.op.intra Com.dati IVA annuale", 23, "ind_opeintra", "Tip. op.intra Com.dati IVA ann.",
     "Indicare la tipologia di operazione intracomunitaria Com. dati IVA annuale", TextKind::None, 0, 0, false},
    {C, "chkflg_agricola", 1, {}, "Regime agricolo", 24, "flg_agricola", "Flag codice IVA per regime agricolo",
     "Attivare se il codice IVA rientra nella gestione del regime agricolo", TextKind::None, 0, 1},
    {B, "cboind_agricola_ven", 1, "FrameVen", "Tipo vendita", 25, "ind_agricola_ven", "Tipo vendita IVA agricola",
     "Comportamento nel caso di vendita con regime IVA agricola", TextKind::None, 0, 1, false},
    {E, "txtprc_agricola_comp", 1, "FrameVen", "% compensazione", 26, "prc_agricola_comp", "% IVA Comp. IVA agricola",
     "Percentuale IVA di compensazione nel regime IVA agricola", TextKind::Percent, 6, 1},
    {B, "cboind_agricola_acq", 1, "FrameAcq", "Tipo acquisto", 27, "ind_agricola_acq", "Tipo acquisti IVA agricola",
     "Comportamento nel caso di acquisto con regime IVA agricola", TextKind::None, 0, 1, false},
    {E, "txtprc_forf_agr_con", 1, {}, "% forfait att. agr. connesse ", 28, "prc_forf_agr_con", "% forfait att. agricole connesse",
     "Percentuale forfait attività agricole connesse", TextKind::Percent, 6, 1},
    {B, "cboind_agvia", 2, {}, "Agenzie di viaggio", 29, "ind_agvia", "Agenzie di viaggio",
     "Selez. in caso di utilizzo regime agenzie di viaggio", TextKind::None, 0, 2, false},
    {B, "cboind_regnor_agv", 2, {}, "Tipo regime normale", 30, "ind_regnor_agv", "Tipo regime normale",
     "Selezionare il tipo di attivita' in regime normale", TextKind::None, 0, 2, false},
    {B, "cboind_regspec_agv", 2, {}, "Tipo regime speciale", 31, "ind_regspec_agv", "Tipo regime speciale",
     "Selezionare il tipo di attivita' in regime speciale", TextKind::None, 0, 2, false},
    {E, "txtind_libero1", 4, {}, "", 32, "ind_libero1", {}, {}, TextKind::Text, 1, 4},
    {L, "lblind_libero1", 4, {}, "Indicatore libero 1", -1, {}, {}, {}, TextKind::None, 0, -1, false, "txtind_libero1", false},
    {E, "txtind_libero2", 4, {}, "", 33, "ind_libero2", {}, {}, TextKind::Text, 1, 4},
    {L, "lblind_libero2", 4, {}, "Indicatore libero 2", -1, {}, {}, {}, TextKind::None, 0, -1, false, "txtind_libero2", false},
    {E, "txtcod_tipo_merce_rsm", 5, {}, "", 34, "cod_tipo_merce_rsm", "Tipo merce RSM", "Tipo merce RSM", TextKind::GoodsCode, 3, 5},
    {L, "lblcod_tipo_merce_rsm", 5, {}, "Tipo merce", -1, {}, {}, {}, TextKind::None, 0, -1, false, "txtcod_tipo_merce_rsm", true},
    {C, "chkflg_rimbors_rsm", 5, {}, "Rimborsabile", 35, "flg_rimbors_rsm", "Flag rimborso RSM", "Attivare se l'imposta e' rimborsabile",
     TextKind::None, 0, 5},
    {B, "cboind_operazione_rsm", 5, {}, "Tipo modello", 36, "ind_operazione_rsm", "Tipo modello RSM", "Tipo modello RSM",
     TextKind::None, 0, 5, false},
    {E, "txtval_imp_fissa_rsm", 5, {}, "Imposta fissa", 37, "val_imp_fissa_rsm", "Imposta fissa RSM", "Imposta fissa RSM",
     TextKind::Amount, 24, 5},
    {E, "txtdes_tipo_merce", 5, {}, "", -1, "des_tipo_merce", "Tipologia merceologica", "Indicare la tipologia merceologica",
     TextKind::Description, 60, 5},
    {E, "txtcod_iva_imp_marg", 6, {}, "", 38, "cod_iva_imp_marg", "Cod. IVA imp. Associato margine",
     "Indicare il codice IVA imponibile associato al codice IVA a margine", TextKind::VatCode, 3, 6},
    {L, "lblcod_iva_imp_marg", 6, {}, "Cod. IVA Margine", -1, {}, {}, {}, TextKind::None, 0, -1, false, "txtcod_iva_imp_marg", true},
    {E, "txtdes_iva_imp_marg", 6, {}, "", -1, "des_iva", kRicerca, kRicercaTip, TextKind::Description, 30, 6},
    {E, "txtcod_iva_revcha", -1, {}, "", 39, "cod_iva_revcha", "Cod. IVA alt. rev. charge", "Codice IVA alternativo reverse charge",
     TextKind::VatCode, 3, -1},
    {L, "lblcod_iva_revcha", -1, {}, "C.I. ciclo attivo altern. reverse charge", -1, {}, {}, {}, TextKind::None, 0, -1, false,
     "txtcod_iva_revcha", true},
    {E, "txtdes_iva_revcha", -1, {}, "", -1, "des_iva", kRicerca, kRicercaTip, TextKind::Description, 30, -1},
    {E, "txtdes_annot_fatt", -1, {}, "Annot. su fattura", 40, "des_annot_fatt", "Annotazione su fattura",
     "Valorizzare con l'annotazione da riportare nella stampa delle fatture", TextKind::Text, 60, -1},
}};
// clang-format on

// The registration arrays have one element more than the fields they hold: the last stays empty.
inline constexpr int kNumClassiVisuali = 41, kClassiVisualiUBound = 41;

// The row of a control; nullptr when the catalogue has none.
constexpr const VatField* vatField(std::string_view control) {
    for (const VatField& f : kVatFields)
        if (f.control == control) return &f;
    return nullptr;
}

}  // namespace orv::vatcodes
