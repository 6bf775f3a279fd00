// The field table of the VAT-code form frmURIva: first the frames (the header
// frame that holds the header fields and the tab control, the frame of each
// tab page, the two captioned frames of the agricultural page), then its 46
// field wrappers (24 text, 9 check, 13 combo) and 7 label wrappers in creation
// order, then the labels without a wrapper. Each row comes with its control's
// container and place, its caption, and for a field the CA_IVA column it is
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

inline constexpr std::string_view kRicerca = "Descr. IVA (per ricerca)", kRicercaTip = "Descrizione utilizzata nelle ricerche";
inline constexpr std::string_view kDetrTipParziale = "Codice IVA detraibile per operazioni parzialmente indetraibili";
inline constexpr std::string_view kDetrTipAutofatture = "Utilizzare solo se si generano automaticamente autofatture da acquisti";

// The header frame and the frames of the tab pages, by page.
inline constexpr std::string_view kTesta = "fraGestione";
inline constexpr std::string_view kPagina[] = {"FrametabCodiciIVA_0", "FrametabCodiciIVA_1", "FrametabCodiciIVA_2", "FrametabCodiciIVA_3",
                                               "FrametabCodiciIVA_4", "FrametabCodiciIVA_5", "FrametabCodiciIVA_6"};

// clang-format off
inline constexpr std::array<Field, 87> kVatFields{{
    {.control = kTesta, .kind = Kind::Frame, .page = kHeader, .at = {60, 0, 8295, 6975}},
    {.control = kPagina[0], .kind = Kind::Frame, .page = 0, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = kPagina[1], .kind = Kind::Frame, .page = 1, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = kPagina[2], .kind = Kind::Frame, .page = 2, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = kPagina[3], .kind = Kind::Frame, .page = 3, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = kPagina[4], .kind = Kind::Frame, .page = 4, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = kPagina[5], .kind = Kind::Frame, .page = 5, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = kPagina[6], .kind = Kind::Frame, .page = 6, .at = {60, 360, 8055, 2895}, .border = false},
    {.control = "FrameVen", .kind = Kind::Frame, .page = 1, .container = kPagina[1], .at = {60, 480, 7935, 735}, .caption = "Vendite"},
    {.control = "FrameAcq", .kind = Kind::Frame, .page = 1, .container = kPagina[1], .at = {60, 1335, 7935, 735}, .caption = "Acquisti"},
    {.control = "txtcod_iva", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 60, 630, 285}, .label = "Cod. IVA", .hint = "Codice IVA", .key = "cod_iva", .text = Text::Code, .length = 3, .zeroFill = "d_cod_iva"},
    {.control = "txtdes_iva", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {2130, 60, 3810, 285}, .label = "Descr. IVA (per ricerca)", .hint = "Descrizione utilizzata nelle ricerche", .key = "des_iva", .text = Text::Plain, .length = 30},
    {.control = "txtdes_iva_reg", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 420, 4500, 285}, .label = "Descr. IVA (per registri IVA fatture)", .hint = "Decrizione da stampare nei registri IVA e nelle fatture", .key = "des_iva_reg", .text = Text::Plain, .length = 30},
    {.control = "txtdes_iva_agg", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 795, 4500, 285}, .label = "Descr. aggiuntiva IVA", .hint = "Descrizione aggiuntiva (opzionale)", .key = "des_iva_agg", .text = Text::Plain, .length = 30},
    {.control = "txtprc_iva", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 1530, 720, 285}, .label = "% IVA", .hint = "Percentuale IVA da attribuire al codice", .key = "prc_iva", .text = Text::Percent, .length = 6},
    {.control = "txtprc_indetraibile", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {3840, 1530, 720, 285}, .label = "% IVA Indetraibile", .hint = "Percentuale di indetraibilità del codice IVA", .key = "prc_indetraibile", .text = Text::Percent, .length = 6},
    {.control = "txtprc_scorp_autom", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {6690, 1530, 720, 285}, .label = "% scorp. autom.", .hint = "Percentuale scorporo automatico in liquidazione", .key = "prc_scorp_autom", .text = Text::Percent, .length = 6},
    {.control = "txtcod_iva_detr", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 1890, 630, 285}, .label = "Cod. IVA detr./autof.", .hint = kDetrTipParziale, .key = "cod_iva_detr", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_detr", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 1935, 1320, 225}, .caption = "C.I. detr./autof.", .captionOf = "txtcod_iva_detr", .associated = true},
    {.control = "txtdes_iva_detr", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {2130, 1890, 3810, 285}, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtcod_iva_vent", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 2670, 630, 285}, .label = "Cod. IVA per ventilazione", .hint = "Indicare solo se l'aliquota di ventilazione è diversa da quella del cod. IVA", .key = "cod_iva_vent", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_vent", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 2715, 1320, 225}, .caption = "Cod. IVA vent.", .captionOf = "txtcod_iva_vent", .associated = true},
    {.control = "txtdes_iva_vent", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {2130, 2670, 3810, 285}, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtdat_obsoleto", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 3060, 1215, 285}, .label = "Data obsoleto Codici IVA", .hint = "Indicare il giorno a partire dal quale il codice non è più utilizzabile", .key = "dat_obsoleto", .text = Text::Date},
    {.control = "chkflg_agg_release", .kind = Kind::Check, .page = kHeader, .container = kTesta, .at = {2880, 3075, 1800, 255}, .caption = "Agg.to automatico", .label = "Agg.to automatico", .hint = "Indicare se le informazioni devono essere sovrascritte con quelle precaricate", .key = "flg_agg_release"},
    {.control = "cboind_74ter", .kind = Kind::Combo, .page = 2, .container = kPagina[2], .at = {1800, 1380, 3000, 315}, .label = "Art. 74 ter", .hint = "Indicare l'aggancio per la gestione del regime IVA agenzie di viaggio", .key = "ind_74ter", .listOption = true, .numeroTab = -1},
    {.control = "cboind_allegato", .kind = Kind::Combo, .container = kPagina[0], .at = {5280, 1500, 2640, 315}, .label = "Tipo Elenchi Clienti/Fornitori", .hint = "Valorizzare per l'invio telematico degli elenchi clienti / fornitori", .key = "ind_allegato", .listOption = true},
    {.control = "cboind_dich_per", .kind = Kind::Combo, .container = kPagina[0], .at = {2700, 60, 2400, 315}, .label = "Comunicazione dati IVA/Liq.IVA", .hint = "Specificare se riportare il codice in Comunicazione Dati IVA e/o liquidazione IVA", .key = "ind_dich_per", .listOption = true},
    {.control = "cboind_tipo_iva", .kind = Kind::Combo, .container = kPagina[0], .at = {2700, 420, 2400, 315}, .label = "Tipo operazione IVA", .hint = "Specificare il tipo di operazione IVA ai fini della compilazione Comunicazione Dati IVA ", .key = "ind_tipo_iva", .listOption = true},
    {.control = "chkflg_stp_dich_int", .kind = Kind::Check, .container = kPagina[0], .at = {5280, 450, 2640, 255}, .caption = "Gestione dichiarazione intento", .label = "Ind.  Gest. dich. Intento", .hint = "Indica se gestire la dichiarazione di intento sui documenti", .key = "flg_stp_dich_int"},
    {.control = "chkflg_vol_affari", .kind = Kind::Check, .container = kPagina[0], .at = {60, 1170, 2580, 255}, .caption = "Interessa il volume di affari", .label = "Flag volume d'affari", .hint = "Attivare se il codice IVA concorre a formare il volume d'affari", .key = "flg_vol_affari"},
    {.control = "chkflg_plafond", .kind = Kind::Check, .container = kPagina[0], .at = {60, 1530, 2580, 255}, .caption = "Gestione plafond", .label = "Flag codice IVA per plafond", .hint = "Attivare se il codice IVA concorre al calcolo del plafond", .key = "flg_plafond"},
    {.control = "chkflg_iva_esente", .kind = Kind::Check, .container = kPagina[0], .at = {60, 1890, 2580, 255}, .caption = "Bolli su fatt. esenti", .label = "Flag codice IVA esente per bolli in fattura", .hint = "Attivare se il codice concorre alla composizione della base calcolo esente per bolli in fattura", .key = "flg_iva_esente"},
    {.control = "chkflg_sogg_rit", .kind = Kind::Check, .container = kPagina[0], .at = {60, 2250, 2580, 255}, .caption = "Operazioni soggette a ritenute", .label = "Operazioni soggette a ritenuta", .hint = "Attivare per distinguere le operazioni non imponibili IVA ma soggette a ritenuta", .key = "flg_sogg_rit"},
    {.control = "cboind_tipo_blk_lst", .kind = Kind::Combo, .container = kPagina[0], .at = {5280, 2220, 2640, 315}, .label = "Tipo Black-List", .hint = "Valorizzare per l'invio telematico della Comunicazione Black-List", .key = "ind_tipo_blk_lst", .listOption = true},
    {.control = "cboind_tipo_3000", .kind = Kind::Combo, .container = kPagina[0], .at = {5280, 1860, 2640, 315}, .label = "Tipo Comunicazione 3000 Euro", .hint = "Valorizzare per l'invio telematico della Comunicazione 3000 Euro", .key = "ind_tipo_3000", .listOption = true},
    {.control = "chkflg_benistrum", .kind = Kind::Check, .container = kPagina[0], .at = {2700, 1170, 4200, 255}, .caption = "Cessioni/acquisti beni strum. Com.dati Iva annuale", .label = "Cess./Acq. beni strum. Com.dati Iva ann.", .hint = "Attivare se codice Iva per cessioni o acquisti di beni strumentali per Com.dati Iva annuale", .key = "flg_benistrum"},
    {.control = "cboind_opeintra", .kind = Kind::Combo, .container = kPagina[0], .at = {2700, 780, 2400, 315}, .label = "Tip. op.intra Com.dati IVA ann.", .hint = "Indicare la tipologia di operazione intracomunitaria Com. dati IVA annuale", .key = "ind_opeintra"},
    {.control = "chkflg_agricola", .kind = Kind::Check, .page = 1, .container = kPagina[1], .at = {60, 90, 1500, 255}, .caption = "Regime agricolo", .label = "Flag codice IVA per regime agricolo", .hint = "Attivare se il codice IVA rientra nella gestione del regime agricolo", .key = "flg_agricola"},
    {.control = "cboind_agricola_ven", .kind = Kind::Combo, .page = 1, .container = "FrameVen", .at = {1260, 300, 3000, 315}, .label = "Tipo vendita IVA agricola", .hint = "Comportamento nel caso di vendita con regime IVA agricola", .key = "ind_agricola_ven"},
    {.control = "txtprc_agricola_comp", .kind = Kind::Text, .page = 1, .container = "FrameVen", .at = {6000, 300, 720, 285}, .label = "% IVA Comp. IVA agricola", .hint = "Percentuale IVA di compensazione nel regime IVA agricola", .key = "prc_agricola_comp", .text = Text::Percent, .length = 6},
    {.control = "cboind_agricola_acq", .kind = Kind::Combo, .page = 1, .container = "FrameAcq", .at = {1260, 300, 3000, 315}, .label = "Tipo acquisti IVA agricola", .hint = "Comportamento nel caso di acquisto con regime IVA agricola", .key = "ind_agricola_acq"},
    {.control = "txtprc_forf_agr_con", .kind = Kind::Text, .page = 1, .container = kPagina[1], .at = {4980, 60, 720, 285}, .label = "% forfait att. agricole connesse", .hint = "Percentuale forfait attività agricole connesse", .key = "prc_forf_agr_con", .text = Text::Percent, .length = 6},
    {.control = "cboind_agvia", .kind = Kind::Combo, .page = 2, .container = kPagina[2], .at = {1800, 60, 3000, 315}, .label = "Agenzie di viaggio", .hint = "Selez. in caso di utilizzo regime agenzie di viaggio", .key = "ind_agvia"},
    {.control = "cboind_regnor_agv", .kind = Kind::Combo, .page = 2, .container = kPagina[2], .at = {1800, 780, 3000, 315}, .label = "Tipo regime normale", .hint = "Selezionare il tipo di attivita' in regime normale", .key = "ind_regnor_agv"},
    {.control = "cboind_regspec_agv", .kind = Kind::Combo, .page = 2, .container = kPagina[2], .at = {1800, 420, 3000, 315}, .label = "Tipo regime speciale", .hint = "Selezionare il tipo di attivita' in regime speciale", .key = "ind_regspec_agv"},
    {.control = "txtind_libero1", .kind = Kind::Text, .page = 4, .container = kPagina[4], .at = {2880, 60, 255, 285}, .key = "ind_libero1", .text = Text::Plain, .length = 1},
    {.control = "lblind_libero1", .kind = Kind::Label, .page = 4, .container = kPagina[4], .at = {60, 105, 2760, 225}, .caption = "Indicatore libero 1", .numeroTab = -1, .captionOf = "txtind_libero1"},
    {.control = "txtind_libero2", .kind = Kind::Text, .page = 4, .container = kPagina[4], .at = {2880, 420, 255, 285}, .key = "ind_libero2", .text = Text::Plain, .length = 1},
    {.control = "lblind_libero2", .kind = Kind::Label, .page = 4, .container = kPagina[4], .at = {60, 465, 2760, 225}, .caption = "Indicatore libero 2", .numeroTab = -1, .captionOf = "txtind_libero2"},
    {.control = "txtcod_tipo_merce_rsm", .kind = Kind::Text, .page = 5, .container = kPagina[5], .at = {1440, 420, 930, 285}, .label = "Tipo merce RSM", .hint = "Tipo merce RSM", .key = "cod_tipo_merce_rsm", .text = Text::Code, .length = 3, .lookup = {"CA_TIPO_MERCE_RSM", "cod_tipo_merce_rsm"}},
    {.control = "lblcod_tipo_merce_rsm", .kind = Kind::Label, .page = 5, .container = kPagina[5], .at = {60, 465, 1320, 225}, .caption = "Tipo merce", .numeroTab = -1, .captionOf = "txtcod_tipo_merce_rsm", .associated = true},
    {.control = "chkflg_rimbors_rsm", .kind = Kind::Check, .page = 5, .container = kPagina[5], .at = {3480, 795, 1500, 255}, .caption = "Rimborsabile", .label = "Flag rimborso RSM", .hint = "Attivare se l'imposta e' rimborsabile", .key = "flg_rimbors_rsm"},
    {.control = "cboind_operazione_rsm", .kind = Kind::Combo, .page = 5, .container = kPagina[5], .at = {1440, 60, 3000, 315}, .label = "Tipo modello RSM", .hint = "Tipo modello RSM", .key = "ind_operazione_rsm"},
    {.control = "txtval_imp_fissa_rsm", .kind = Kind::Text, .page = 5, .container = kPagina[5], .at = {1440, 780, 1800, 285}, .label = "Imposta fissa RSM", .hint = "Imposta fissa RSM", .key = "val_imp_fissa_rsm", .text = Text::Amount, .length = 24},
    {.control = "txtdes_tipo_merce", .kind = Kind::Text, .page = 5, .container = kPagina[5], .at = {2430, 420, 5520, 285}, .label = "Tipologia merceologica", .hint = "Indicare la tipologia merceologica", .column = "des_tipo_merce", .text = Text::Description, .length = 60},
    {.control = "txtcod_iva_imp_marg", .kind = Kind::Text, .page = 6, .container = kPagina[6], .at = {1440, 60, 630, 285}, .label = "Cod. IVA imp. Associato margine", .hint = "Indicare il codice IVA imponibile associato al codice IVA a margine", .key = "cod_iva_imp_marg", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_imp_marg", .kind = Kind::Label, .page = 6, .container = kPagina[6], .at = {60, 105, 1320, 225}, .caption = "Cod. IVA Margine", .numeroTab = -1, .captionOf = "txtcod_iva_imp_marg", .associated = true},
    {.control = "txtdes_iva_imp_marg", .kind = Kind::Text, .page = 6, .container = kPagina[6], .at = {2130, 60, 3810, 285}, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtcod_iva_revcha", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {2940, 2280, 630, 285}, .label = "Cod. IVA alt. rev. charge", .hint = "Codice IVA alternativo reverse charge", .key = "cod_iva_revcha", .text = Text::Code, .length = 3, .lookup = {"CA_IVA", "cod_iva"}, .zeroFill = "d_cod_iva"},
    {.control = "lblcod_iva_revcha", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 2325, 2820, 225}, .caption = "C.I. ciclo attivo altern. reverse charge", .captionOf = "txtcod_iva_revcha", .associated = true},
    {.control = "txtdes_iva_revcha", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {3630, 2280, 2310, 285}, .label = kRicerca, .hint = kRicercaTip, .column = "des_iva", .text = Text::Description, .length = 30},
    {.control = "txtdes_annot_fatt", .kind = Kind::Text, .page = kHeader, .container = kTesta, .at = {1440, 1140, 6675, 285}, .label = "Annotazione su fattura", .hint = "Valorizzare con l'annotazione da riportare nella stampa delle fatture", .key = "des_annot_fatt", .text = Text::Plain, .length = 60},
    {.control = "lblcod_iva", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 105, 1320, 225}, .caption = "Codice"},
    {.control = "lbldes_iva_reg", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 465, 1320, 225}, .caption = "Desc. Registri"},
    {.control = "lbldes_iva_agg", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 840, 1320, 225}, .caption = "Desc. Aggiuntiva"},
    {.control = "lbldes_annot_fatt", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 1185, 1320, 225}, .caption = "Annot. su fattura"},
    {.control = "lblprc_iva", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 1575, 1320, 225}, .caption = "Aliquota IVA"},
    {.control = "lblprc_indetraibile", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {2280, 1575, 1500, 225}, .caption = "% Indetraibilità IVA"},
    {.control = "lblprc_scorp_autom", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {4680, 1575, 1950, 225}, .caption = "Al.scorporo autom. in liq."},
    {.control = "lbldat_obsoleto", .kind = Kind::Label, .page = kHeader, .container = kTesta, .at = {60, 3105, 1320, 225}, .caption = "Obsoleto dal"},
    {.control = "lblind_dich_per", .kind = Kind::Label, .page = 0, .container = kPagina[0], .at = {60, 105, 2580, 225}, .caption = "Utilizzo codice IVA"},
    {.control = "lblind_tipo_iva", .kind = Kind::Label, .page = 0, .container = kPagina[0], .at = {60, 465, 2580, 225}, .caption = "Tipo operazione IVA"},
    {.control = "lblind_opeintra", .kind = Kind::Label, .page = 0, .container = kPagina[0], .at = {60, 825, 2580, 225}, .caption = "Tip.op.intra Com.dati IVA annuale"},
    {.control = "lblind_allegato", .kind = Kind::Label, .page = 0, .container = kPagina[0], .at = {3720, 1545, 1500, 225}, .caption = "Tipo Elenchi Cli/For"},
    {.control = "lblind_tipo_3000", .kind = Kind::Label, .page = 0, .container = kPagina[0], .at = {2820, 1905, 2400, 225}, .caption = "Tipo Comunicazione 3000 Euro"},
    {.control = "lblind_tipo_blk_lst", .kind = Kind::Label, .page = 0, .container = kPagina[0], .at = {4050, 2265, 1170, 225}, .caption = "Tipo Black-List"},
    {.control = "lblprc_forf_agr_con", .kind = Kind::Label, .page = 1, .container = kPagina[1], .at = {2700, 105, 2160, 225}, .caption = "% forfait att. agr. connesse "},
    {.control = "lblind_agricola_ven", .kind = Kind::Label, .page = 1, .container = "FrameVen", .at = {120, 345, 1080, 225}, .caption = "Tipo vendita"},
    {.control = "lblprc_agricola_comp", .kind = Kind::Label, .page = 1, .container = "FrameVen", .at = {4440, 345, 1440, 225}, .caption = "% compensazione"},
    {.control = "lblind_agricola_acq", .kind = Kind::Label, .page = 1, .container = "FrameAcq", .at = {120, 345, 1080, 225}, .caption = "Tipo acquisto"},
    {.control = "lblind_agvia", .kind = Kind::Label, .page = 2, .container = kPagina[2], .at = {60, 105, 1680, 225}, .caption = "Agenzie di viaggio"},
    {.control = "lblind_regspec_agv", .kind = Kind::Label, .page = 2, .container = kPagina[2], .at = {60, 465, 1680, 225}, .caption = "Tipo regime speciale"},
    {.control = "lblind_regnor_agv", .kind = Kind::Label, .page = 2, .container = kPagina[2], .at = {60, 825, 1680, 225}, .caption = "Tipo regime normale"},
    {.control = "lblind_74ter", .kind = Kind::Label, .page = 2, .container = kPagina[2], .at = {60, 1425, 1680, 225}, .caption = "Ind. IVA art. 74 ter"},
    {.control = "lblind_operazione_rsm", .kind = Kind::Label, .page = 5, .container = kPagina[5], .at = {60, 105, 1320, 225}, .caption = "Tipo modello"},
    {.control = "lblval_imp_fissa_rsm", .kind = Kind::Label, .page = 5, .container = kPagina[5], .at = {60, 825, 1320, 225}, .caption = "Imposta fissa"},
}};
// clang-format on

// The registration arrays have one element more than the fields they hold: the last stays empty.
inline constexpr int kNumClassiVisuali = 41, kClassiVisualiUBound = 41;

// The row of a control; nullptr when the table has none.
constexpr const Field* vatField(std::string_view control) { return fields::find(kVatFields, control); }

}  // namespace orv::vatcodes
