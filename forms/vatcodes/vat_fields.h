// The field table of the VAT-code form frmURIva: its 46 field wrappers
// (24 text, 9 check, 13 combo) and 7 label wrappers in creation order, then the
// two captioned frames of the agricultural page; each field row comes
// with its control, its place, its design caption, the CA_IVA column it is
// registered under (the registered rows fill the two registration arrays in
// order) and the settings the form gives it at load. The wrapper of a row is
// "cv" + control. Every rule of the form names fields through this table;
// nothing else lists them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "forms/fields/field.h"

namespace orv::vatcodes {

using fields::Field;
using fields::Kind;
using fields::kHeader;
using fields::Text;

// Label and hint shared by the four rows that show the description of a VAT code entered in
// another field: the deductible, ventilation, margin and reverse-charge codes. Those rows are of
// type Text::Description, have the column des_iva and no key, so they are not registered under a
// column of their own. The form's own description, txtdes_iva, carries the same two texts as
// separate literals: a change of wording here does not reach it and has to be made in that row as
// well.
inline constexpr std::string_view kRicerca = "Descr. IVA (per ricerca)", kRicercaTip = "Descrizione utilizzata nelle ricerche";
// The hint that the table gives txtcod_iva_detr at design time. Its label, "Cod. IVA
// detr./autof.", and the caption of lblcod_iva_detr are separate texts in their own rows, so a
// change of wording here leaves them as they are. Being a view of a literal, it can be copied into
// the constexpr table and stays valid for the whole run.
inline constexpr std::string_view kDetrTipParziale = "Codice IVA detraibile per operazioni parzialmente indetraibili";
inline constexpr std::string_view kDetrTipAutofatture = "Utilizzare solo se si generano automaticamente autofatture da acquisti";

// clang-format off
inline constexpr std::array<Field, 55> kVatFields{{
    {.control = "txtcod_iva", .kind = Kind::Text, .page = kHeader, .caption = "Codice", .label = "Cod. IVA", .hint = "Codice IVA", .key = "cod_iva", .text = Text::Code, .length = 3, .zeroFill = "d_cod_iva"},
    {.control = "txtdes_iva", .kind = Kind::Text, .page = kHeader, .label = "Descr. IVA (per ricerca)", .hint = "Descrizione utilizzata nelle ricerche", .key = "des_iva", .text = Text::Plain, .length = 30},
    {.control = "txtdes_iva_reg", .kind = Kind::Text, .page = kHeader, .caption = "Desc. Registri", .label = "Descr. IVA (per registri IVA fatture)", .hint = "Decrizione da stampare nei registri IVA e nelle fatture", .key = "des_iva_reg", .text = Text::Plain, .length = 30},
    {.control = "txtdes_iva_agg", .kind = Kind::Text, .page = kHeader, .caption = "Desc. Aggiuntiva", .label = "Descr. aggiuntiva IVA", .hint = "Descrizione aggiuntiva (opzionale)", .key = "des_iva_agg", .text = Text::Plain, .length = 30},
    {.control = "txtprc_iva", .kind = Kind::Text, .page = kHeader, .caption = "Aliquota IVA", .label = "% IVA", .hint = "Percentuale IVA da attribuire al codice", .key = "prc_iva", .text = Text::Percent, .length = 6},
    {.control = "txtprc_indetraibile", .kind = Kind::Text, .page = kHeader, .caption = "% Indetraibilità IVA", .label = "% IVA Indetraibile", .hint = "Percentuale di indetraibilità del codice IVA", .key = "prc_indetraibile", .text = Text::Percent, .length = 6},
    {.control = "txtprc_scorp_autom", .kind = Kind::Text, .page = kHeader, .caption = "Al.scorporo autom. in liq.", .label = "% scorp. autom.", .hint = "Percentuale scorporo automatico in liquidazione", .key = "prc_scorp_autom", .text = Text::Percent, .length = 6},
    {.control = "txtcod_iva_detr", .kind = Kind::Text, .page = kHeader, .label = "Cod. IVA detr./autof.", .hint = kDetrTipParziale, .key = "cod_iva_detr", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_detr", .kind = Kind::Label, .page = kHeader, .caption = "C.I. detr./autof.", .captionOf = "txtcod_iva_detr", .associated = true},
    {.control = "txtdes_iva_detr", .kind = Kind::Text, .page = kHeader, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtcod_iva_vent", .kind = Kind::Text, .page = kHeader, .label = "Cod. IVA per ventilazione", .hint = "Indicare solo se l'aliquota di ventilazione è diversa da quella del cod. IVA", .key = "cod_iva_vent", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_vent", .kind = Kind::Label, .page = kHeader, .caption = "Cod. IVA vent.", .captionOf = "txtcod_iva_vent", .associated = true},
    {.control = "txtdes_iva_vent", .kind = Kind::Text, .page = kHeader, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtdat_obsoleto", .kind = Kind::Text, .page = kHeader, .caption = "Obsoleto dal", .label = "Data obsoleto Codici IVA", .hint = "Indicare il giorno a partire dal quale il codice non è più utilizzabile", .key = "dat_obsoleto", .text = Text::Date},
    {.control = "chkflg_agg_release", .kind = Kind::Check, .page = kHeader, .caption = "Agg.to automatico", .label = "Agg.to automatico", .hint = "Indicare se le informazioni devono essere sovrascritte con quelle precaricate", .key = "flg_agg_release"},
    {.control = "cboind_74ter", .kind = Kind::Combo, .page = 2, .caption = "Ind. IVA art. 74 ter", .label = "Art. 74 ter", .hint = "Indicare l'aggancio per la gestione del regime IVA agenzie di viaggio", .key = "ind_74ter", .listOption = true, .numeroTab = -1},
    {.control = "cboind_allegato", .kind = Kind::Combo, .caption = "Tipo Elenchi Cli/For", .label = "Tipo Elenchi Clienti/Fornitori", .hint = "Valorizzare per l'invio telematico degli elenchi clienti / fornitori", .key = "ind_allegato", .listOption = true},
    {.control = "cboind_dich_per", .kind = Kind::Combo, .caption = "Utilizzo codice IVA", .label = "Comunicazione dati IVA/Liq.IVA", .hint = "Specificare se riportare il codice in Comunicazione Dati IVA e/o liquidazione IVA", .key = "ind_dich_per", .listOption = true},
    {.control = "cboind_tipo_iva", .kind = Kind::Combo, .caption = "Tipo operazione IVA", .label = "Tipo operazione IVA", .hint = "Specificare il tipo di operazione IVA ai fini della compilazione Comunicazione Dati IVA ", .key = "ind_tipo_iva", .listOption = true},
    {.control = "chkflg_stp_dich_int", .kind = Kind::Check, .caption = "Gestione dichiarazione intento", .label = "Ind.  Gest. dich. Intento", .hint = "Indica se gestire la dichiarazione di intento sui documenti", .key = "flg_stp_dich_int"},
    {.control = "chkflg_vol_affari", .kind = Kind::Check, .caption = "Interessa il volume di affari", .label = "Flag volume d'affari", .hint = "Attivare se il codice IVA concorre a formare il volume d'affari", .key = "flg_vol_affari"},
    {.control = "chkflg_plafond", .kind = Kind::Check, .caption = "Gestione plafond", .label = "Flag codice IVA per plafond", .hint = "Attivare se il codice IVA concorre al calcolo del plafond", .key = "flg_plafond"},
    {.control = "chkflg_iva_esente", .kind = Kind::Check, .caption = "Bolli su fatt. esenti", .label = "Flag codice IVA esente per bolli in fattura", .hint = "Attivare se il codice concorre alla composizione della base calcolo esente per bolli in fattura", .key = "flg_iva_esente"},
    {.control = "chkflg_sogg_rit", .kind = Kind::Check, .caption = "Operazioni soggette a ritenute", .label = "Operazioni soggette a ritenuta", .hint = "Attivare per distinguere le operazioni non imponibili IVA ma soggette a ritenuta", .key = "flg_sogg_rit"},
    {.control = "cboind_tipo_blk_lst", .kind = Kind::Combo, .caption = "Tipo Black-List", .label = "Tipo Black-List", .hint = "Valorizzare per l'invio telematico della Comunicazione Black-List", .key = "ind_tipo_blk_lst", .listOption = true},
    {.control = "cboind_tipo_3000", .kind = Kind::Combo, .caption = "Tipo Comunicazione 3000 Euro", .label = "Tipo Comunicazione 3000 Euro", .hint = "Valorizzare per l'invio telematico della Comunicazione 3000 Euro", .key = "ind_tipo_3000", .listOption = true},
    {.control = "chkflg_benistrum", .kind = Kind::Check, .caption = "Cessioni/acquisti beni strum. Com.dati Iva annuale", .label = "Cess./Acq. beni strum. Com.dati Iva ann.", .hint = "Attivare se codice Iva per cessioni o acquisti di beni strumentali per Com.dati Iva annuale", .key = "flg_benistrum"},
    {.control = "cboind_opeintra", .kind = Kind::Combo, .caption = "Tip.op.intra Com.dati IVA annuale", .label = "Tip. op.intra Com.dati IVA ann.", .hint = "Indicare la tipologia di operazione intracomunitaria Com. dati IVA annuale", .key = "ind_opeintra"},
    {.control = "chkflg_agricola", .kind = Kind::Check, .page = 1, .caption = "Regime agricolo", .label = "Flag codice IVA per regime agricolo", .hint = "Attivare se il codice IVA rientra nella gestione del regime agricolo", .key = "flg_agricola"},
    {.control = "cboind_agricola_ven", .kind = Kind::Combo, .page = 1, .container = "FrameVen", .caption = "Tipo vendita", .label = "Tipo vendita IVA agricola", .hint = "Comportamento nel caso di vendita con regime IVA agricola", .key = "ind_agricola_ven"},
    {.control = "txtprc_agricola_comp", .kind = Kind::Text, .page = 1, .container = "FrameVen", .caption = "% compensazione", .label = "% IVA Comp. IVA agricola", .hint = "Percentuale IVA di compensazione nel regime IVA agricola", .key = "prc_agricola_comp", .text = Text::Percent, .length = 6},
    {.control = "cboind_agricola_acq", .kind = Kind::Combo, .page = 1, .container = "FrameAcq", .caption = "Tipo acquisto", .label = "Tipo acquisti IVA agricola", .hint = "Comportamento nel caso di acquisto con regime IVA agricola", .key = "ind_agricola_acq"},
    {.control = "txtprc_forf_agr_con", .kind = Kind::Text, .page = 1, .caption = "% forfait att. agr. connesse ", .label = "% forfait att. agricole connesse", .hint = "Percentuale forfait attività agricole connesse", .key = "prc_forf_agr_con", .text = Text::Percent, .length = 6},
    {.control = "cboind_agvia", .kind = Kind::Combo, .page = 2, .caption = "Agenzie di viaggio", .label = "Agenzie di viaggio", .hint = "Selez. in caso di utilizzo regime agenzie di viaggio", .key = "ind_agvia"},
    {.control = "cboind_regnor_agv", .kind = Kind::Combo, .page = 2, .caption = "Tipo regime normale", .label = "Tipo regime normale", .hint = "Selezionare il tipo di attivita' in regime normale", .key = "ind_regnor_agv"},
    {.control = "cboind_regspec_agv", .kind = Kind::Combo, .page = 2, .caption = "Tipo regime speciale", .label = "Tipo regime speciale", .hint = "Selezionare il tipo di attivita' in regime speciale", .key = "ind_regspec_agv"},
    {.control = "txtind_libero1", .kind = Kind::Text, .page = 4, .key = "ind_libero1", .text = Text::Plain, .length = 1},
    {.control = "lblind_libero1", .kind = Kind::Label, .page = 4, .caption = "Indicatore libero 1", .numeroTab = -1, .captionOf = "txtind_libero1"},
    {.control = "txtind_libero2", .kind = Kind::Text, .page = 4, .key = "ind_libero2", .text = Text::Plain, .length = 1},
    {.control = "lblind_libero2", .kind = Kind::Label, .page = 4, .caption = "Indicatore libero 2", .numeroTab = -1, .captionOf = "txtind_libero2"},
    {.control = "txtcod_tipo_merce_rsm", .kind = Kind::Text, .page = 5, .label = "Tipo merce RSM", .hint = "Tipo merce RSM", .key = "cod_tipo_merce_rsm", .text = Text::Code, .length = 3, .lookup = {"CA_TIPO_MERCE_RSM", "cod_tipo_merce_rsm"}},
    {.control = "lblcod_tipo_merce_rsm", .kind = Kind::Label, .page = 5, .caption = "Tipo merce", .numeroTab = -1, .captionOf = "txtcod_tipo_merce_rsm", .associated = true},
    {.control = "chkflg_rimbors_rsm", .kind = Kind::Check, .page = 5, .caption = "Rimborsabile", .label = "Flag rimborso RSM", .hint = "Attivare se l'imposta e' rimborsabile", .key = "flg_rimbors_rsm"},
    {.control = "cboind_operazione_rsm", .kind = Kind::Combo, .page = 5, .caption = "Tipo modello", .label = "Tipo modello RSM", .hint = "Tipo modello RSM", .key = "ind_operazione_rsm"},
    {.control = "txtval_imp_fissa_rsm", .kind = Kind::Text, .page = 5, .caption = "Imposta fissa", .label = "Imposta fissa RSM", .hint = "Imposta fissa RSM", .key = "val_imp_fissa_rsm", .text = Text::Amount, .length = 24},
    {.control = "txtdes_tipo_merce", .kind = Kind::Text, .page = 5, .label = "Tipologia merceologica", .hint = "Indicare la tipologia merceologica", .column = "des_tipo_merce", .text = Text::Description, .length = 60},
    {.control = "txtcod_iva_imp_marg", .kind = Kind::Text, .page = 6, .label = "Cod. IVA imp. Associato margine", .hint = "Indicare il codice IVA imponibile associato al codice IVA a margine", .key = "cod_iva_imp_marg", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_imp_marg", .kind = Kind::Label, .page = 6, .caption = "Cod. IVA Margine", .numeroTab = -1, .captionOf = "txtcod_iva_imp_marg", .associated = true},
    {.control = "txtdes_iva_imp_marg", .kind = Kind::Text, .page = 6, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtcod_iva_revcha", .kind = Kind::Text, .page = kHeader, .label = "Cod. IVA alt. rev. charge", .hint = "Codice IVA alternativo reverse charge", .key = "cod_iva_revcha", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_revcha", .kind = Kind::Label, .page = kHeader, .caption = "C.I. ciclo attivo altern. reverse charge", .captionOf = "txtcod_iva_revcha", .associated = true},
    {.control = "txtdes_iva_revcha", .kind = Kind::Text, .page = kHeader, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtdes_annot_fatt", .kind = Kind::Text, .page = kHeader, .caption = "Annot. su fattura", .label = "Annotazione su fattura", .hint = "Valorizzare con l'annotazione da riportare nella stampa delle fatture", .key = "des_annot_fatt", .text = Text::Plain, .length = 60},
    {.control = "FrameVen", .kind = Kind::Frame, .page = 1, .caption = "Vendite"},
    {.control = "FrameAcq", .kind = Kind::Frame, .page = 1, .caption = "Acquisti"},
}};
// clang-format on

// The registration arrays have one element more than the fields they hold: the last stays empty.
inline constexpr int kNumClassiVisuali = 41, kClassiVisualiUBound = 41;

// The row of a control; nullptr when the table has none.
constexpr const Field* vatField(std::string_view control) { return fields::find(kVatFields, control); }

}  // namespace orv::vatcodes
