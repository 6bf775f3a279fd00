// The controls of the income-transfer window as designed, in the order they
// are made: each one's container and place, caption and, for the 53 that have
// a wrapper, the wrapper's creation position, its settings, the parameter key
// it is registered under (none for the description boxes and the labels) and,
// for a label, the code field it names. The registered ones fill the two
// parallel registration arrays from index 0 in creation order; the arrays have
// one slot more, left empty. "FrametabStampaElab_0" and "_4" are the
// borderless frames of pages 0 and 4.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "forms/fields/field.h"
#include "suite/interfaces/income_transfer_keys.h"

namespace orv::incometransfer {

using fields::Field;
using fields::Kind;
using fields::Text;

// These names must match the form's frames exactly, because addControls finds a container by name.
// Neither frame has a row in kControlli, nor have Frame1 and frmSole, so all four must be on the
// form before the table is walked. Frame2 has a row, placed ahead of its two check boxes. Rows in
// kPagina4 also give page 4: it does not affect where they are created, since a contained control
// is added with page -1, but tab() returns it as the wrapper's page. Rows in kPagina0 keep the
// default page 0.
inline constexpr std::string_view kPagina0 = "FrametabStampaElab_0", kPagina4 = "FrametabStampaElab_4";

// clang-format off
inline constexpr Field kControlli[] = {
    {.control = "lbldes_unita_p", .kind = Kind::Label, .container = kPagina0, .at = {0, 60, 2775, 195}, .caption = "Unita' di installazione procedura redditi"},
    {.control = "txtdes_unita_p", .kind = Kind::Text, .container = kPagina0, .at = {3000, 0, 270, 285}, .label = "Unità procedure redditi", .hint = "Indicare l'unità sulla quale sono installate le procedure redditi", .key = tfredditi::des_unita_p.key, .length = 255, .order = 2},
    {.control = "chkflg_tf_tesmo", .kind = Kind::Check, .container = kPagina0, .at = {7620, 120, 3255, 195}, .caption = "Trasferimento vs Tesmo (non visibile)", .label = "Trasferimento verso Tesmo", .hint = "Trasferimento verso Tesmo", .key = tfredditi::flg_tf_tesmo.key, .enabled = false, .order = 17},
    {.control = "lbldes_unita_a", .kind = Kind::Label, .container = kPagina0, .at = {0, 480, 2595, 195}, .caption = "Unita' di installazione archivi redditi"},
    {.control = "txtdes_unita_a", .kind = Kind::Text, .container = kPagina0, .at = {3000, 420, 270, 285}, .label = "Unità archivi redditi", .hint = "Indicare l'unità sulla quale sono installati gli archivi redditi", .key = tfredditi::des_unita_a.key, .length = 255, .order = 5},
    {.control = "lbldes_pathtemp", .kind = Kind::Label, .container = kPagina0, .at = {0, 900, 2715, 195}, .caption = "Percorso archivi temporanei"},
    {.control = "txtdes_pathtemp", .kind = Kind::Text, .container = kPagina0, .at = {3000, 840, 5970, 285}, .label = "Percorso archivi temporanei", .hint = "Indicare il percorso per gli archivi temporanei", .key = tfredditi::des_pathtemp.key, .length = 255, .order = 7},
    {.control = "lblperiodo_anno", .kind = Kind::Label, .container = kPagina0, .at = {0, 1320, 2715, 195}, .caption = "Periodo di imposta"},
    {.control = "txtperiodo_anno", .kind = Kind::Text, .container = kPagina0, .at = {3000, 1260, 525, 285}, .label = "Periodo di imposta da trasferire", .hint = "Indicare il periodo di imposta oggetto di trasferimento", .key = tfredditi::periodo_anno.key, .text = Text::Year, .length = 4, .order = 10},
    {.control = "chkflg_stlista", .kind = Kind::Check, .container = kPagina0, .at = {3840, 1320, 1245, 255}, .caption = "Stampa lista", .label = "Stampa lista soggetti elaborati", .hint = "Barrare per stampare la lista dei soggetti elaborati", .key = tfredditi::flg_stlista.key, .order = 11},
    {.control = "Frame2", .kind = Kind::Frame, .container = kPagina0, .at = {60, 6840, 11295, 675}},
    {.control = "chkflg_calc_imp", .kind = Kind::Check, .container = "Frame2", .at = {120, 240, 3645, 255}, .caption = "Calcolo imposte (solo aziende ord.)", .label = "Calcolo Imposte", .hint = "Barrare per trasferire i dati verso la procedura Calcolo Imposte", .key = tfredditi::flg_calc_imp.key, .order = 34},
    {.control = "chkflg_sim_imp", .kind = Kind::Check, .container = "Frame2", .at = {5580, 240, 3645, 255}, .caption = "Sim. calc.fisc. corr./diff./ant.", .label = "Calcolo Imposte", .hint = "Barrare per trasferire i dati verso la procedura Calcolo Imposte", .key = tfredditi::flg_sim_imp.key, .order = 35},
    {.control = "chkflg_redditi_sole", .kind = Kind::Check, .container = "frmSole", .at = {180, 240, 2445, 255}, .caption = "Trasf. verso 24 ORE Software", .label = "Trasferimento verso Redditi 24 ORE Software", .hint = "Trasferimento verso Redditi 24 ORE Software", .key = tfredditi::flg_redditi_sole.key, .enabled = false, .order = 48},
    {.control = "chkflg_export_sole_da_z", .kind = Kind::Check, .container = "frmSole", .at = {2820, 240, 1365, 255}, .caption = "Trasf. da Z/", .label = "Flag", .key = tfredditi::flg_export_sole_da_z.key, .enabled = false, .order = 50},
    {.control = "chkflg_valida_xml", .kind = Kind::Check, .container = "frmSole", .at = {4440, 240, 1365, 255}, .caption = "Valida file XML", .label = "Barrare per validare il file XM", .hint = "Barrare per validare il file XM", .key = tfredditi::flg_valida_xml.key, .enabled = false, .order = 49},
    {.control = "lbliva", .kind = Kind::Label, .container = "Frame1", .at = {60, 0, 1635, 195}, .caption = "Moduli da elaborare"},
    {.control = "chkflg_iva", .kind = Kind::Check, .container = "Frame1", .at = {120, 240, 1755, 255}, .caption = "Dich. iva annuale", .label = "Trasferimento Dich. Iva annuale", .hint = "Barrare per trasferire verso la Dich. Iva annuale", .key = tfredditi::flg_iva.key, .order = 12},
    {.control = "chkflg_cent", .kind = Kind::Check, .container = "Frame1", .at = {2400, 240, 3195, 255}, .caption = "Trasf. al cent. VH/prosp. B/acq./cess.", .label = "Traf. importi in centesimi di Euro", .hint = "Barrare per trasferire gli importi al centesimo di Euro nei quadri indicati", .key = tfredditi::flg_cent.key, .order = 13},
    {.control = "lblind_mod_presiva", .kind = Kind::Label, .container = "Frame1", .at = {5700, 300, 2925, 255}, .caption = "Modalità di presentaz.(solo dich. iva)"},
    {.control = "cboind_mod_presiva", .kind = Kind::Combo, .container = "Frame1", .at = {8340, 240, 2865, 315}, .label = "Presentazione dich. Iva", .hint = "Indicare la modalità di presentazione dich. Iva", .key = tfredditi::ind_mod_presiva.key, .order = 9},
    {.control = "chkflg_sim_iva", .kind = Kind::Check, .container = "Frame1", .at = {2400, 540, 2595, 255}, .caption = "Simulazione dichiarazione Iva", .label = "Dich. Iva ", .hint = "Barrare se simulazione", .key = tfredditi::flg_sim_iva.key, .order = 36},
    {.control = "chkflg_ritenute", .kind = Kind::Check, .container = "Frame1", .at = {120, 960, 1935, 255}, .caption = "Ritenute mod. 770", .label = "Trasferimento Modello 770", .hint = "Barrare per trasferire verso il Modello 770", .key = tfredditi::flg_ritenute.key, .order = 14},
    {.control = "lblind_tipomod770", .kind = Kind::Label, .container = "Frame1", .at = {2400, 1020, 1335, 255}, .caption = "Tipo mod. 770"},
    {.control = "cboind_tipomod770", .kind = Kind::Combo, .container = "Frame1", .at = {3780, 960, 2235, 315}, .label = "Tipo Modello 770", .hint = "Indicare il tipo di Modello 770 oggetto di trasferimento", .key = tfredditi::ind_tipomod770.key, .order = 18},
    {.control = "lblind_recup", .kind = Kind::Label, .container = "Frame1", .at = {7320, 1020, 1335, 255}, .caption = "Modalità recupero"},
    {.control = "cboind_recup", .kind = Kind::Combo, .container = "Frame1", .at = {9240, 960, 1965, 315}, .label = "Modalità recupero Mod. 770 Sempl", .hint = "Indicare la modalità di recupero delle ritenute nel Modello 770 Semplificato", .key = tfredditi::ind_recup.key, .order = 19},
    {.control = "Label1", .kind = Kind::Label, .container = "Frame1", .at = {2400, 1380, 3195, 255}, .caption = "Canc. dati già trasferiti da contab.  ai quadri"},
    {.control = "cboIndDatiTrasfContab", .kind = Kind::Combo, .container = "Frame1", .at = {5700, 1320, 4395, 315}, .label = "Dati trasf. contab.", .hint = "Indicare se mantenere o cancellare i dati già trasf. da contabilità", .key = tfredditi::IndDatiTrasfContab.key, .order = 15},
    {.control = "Label2", .kind = Kind::Label, .container = "Frame1", .at = {2400, 1740, 3075, 255}, .caption = "Canc. dati già trasferiti da paghe  ai quadri"},
    {.control = "cboIndDatiTrasfPaghe", .kind = Kind::Combo, .container = "Frame1", .at = {5700, 1680, 4395, 315}, .label = "Dati trasf. paghe", .hint = "Indicare se mantenere o cancellare i dati già trasf. da paghe", .key = tfredditi::IndDatiTrasfPaghe.key, .order = 16},
    {.control = "chkflg_cu", .kind = Kind::Check, .container = "Frame1", .at = {120, 1980, 2145, 255}, .caption = "Certificazione Unica (CU)", .label = "Barrare per trasferire verso la Certificazion", .hint = "Barrare per trasferire verso la Certificazione Unica", .key = tfredditi::flg_cu.key, .order = 51},
    {.control = "chkflg_cu_inps", .kind = Kind::Check, .container = "Frame1", .at = {2400, 1980, 7305, 255}, .caption = "Prestatori occasionali soggetti alla contribuzione INPS Gestione Separata", .label = "Barrare se INPS gestione separata", .hint = "Barrare se si gestiscono solo i contributi INPS gestione separata", .key = tfredditi::flg_cu_inps.key, .order = 52},
    {.control = "chkflg_unicosc", .kind = Kind::Check, .container = "Frame1", .at = {120, 2340, 1845, 255}, .caption = "Contab. Unico SC", .label = "Trasferimento Unico SC", .hint = "Barrare per trasferire i dati contabili verso il Modello Unico SC", .key = tfredditi::flg_unicosc.key, .order = 20},
    {.control = "chkflg_irapsc", .kind = Kind::Check, .container = "Frame1", .at = {2400, 2340, 255, 255}, .label = "Trasferimento Irap Unico SC", .hint = "Barrare per trasferire i dati contabili verso il quadro Irap Unico SC", .key = tfredditi::flg_irapsc.key, .order = 21},
    {.control = "lblcod_rigo_iq_unisc", .kind = Kind::Label, .container = "Frame1", .at = {2730, 2370, 2715, 195}, .caption = "Irap Unico SC"},
    {.control = "chkflg_sim_unisc", .kind = Kind::Check, .container = "Frame1", .at = {4980, 2400, 2595, 255}, .caption = "Simulazione Unico SC", .label = "Unico SC", .hint = "Barrare se simulazione", .key = tfredditi::flg_sim_unisc.key, .order = 39},
    {.control = "chkflg_unicoenc", .kind = Kind::Check, .container = "Frame1", .at = {120, 2700, 1815, 255}, .caption = "Contab. Unico ENC", .label = "Trasferimento Unico ENC", .hint = "Barrare per trasferire i dati contabili verso il Modello Unico ENC", .key = tfredditi::flg_unicoenc.key, .order = 22},
    {.control = "chkflg_irapenc", .kind = Kind::Check, .container = "Frame1", .at = {2400, 2700, 285, 255}, .label = "Trasferimento Irap Unico ENC", .hint = "Barrare per trasferire i dati contabili verso il quadro Irap Unico ENC", .key = tfredditi::flg_irapenc.key, .order = 23},
    {.control = "lblcod_rigo_iq_unienc", .kind = Kind::Label, .container = "Frame1", .at = {2730, 2700, 2655, 195}, .caption = "Irap Unico ENC"},
    {.control = "chkflg_sim_unienc", .kind = Kind::Check, .container = "Frame1", .at = {4980, 2760, 2595, 255}, .caption = "Simulazione Unico ENC", .label = "Unico ENC", .hint = "Barrare se simulazione", .key = tfredditi::flg_sim_unienc.key, .order = 37},
    {.control = "chkflg_unicosp", .kind = Kind::Check, .container = "Frame1", .at = {120, 3060, 1995, 255}, .caption = "Contab. Unico SP", .label = "Trasferimento Unico SP", .hint = "Barrare per trasferire i dati contabili verso il Modello Unico SP", .key = tfredditi::flg_unicosp.key, .order = 24},
    {.control = "chkflg_irapsp", .kind = Kind::Check, .container = "Frame1", .at = {2400, 3060, 225, 255}, .caption = "Irap Unico SP", .label = "Trasferimento Irap Unico SP", .hint = "Barrare per trasferire i dati contabili verso il quadro Irap Unico SP", .key = tfredditi::flg_irapsp.key, .order = 25},
    {.control = "lblcod_rigo_iq_unisp", .kind = Kind::Label, .container = "Frame1", .at = {2730, 3090, 1755, 255}, .caption = "Irap Unico SP"},
    {.control = "chkflg_sim_unisp", .kind = Kind::Check, .container = "Frame1", .at = {4980, 3120, 2235, 195}, .caption = "Simulazione Unico SP", .label = "Unico SP", .hint = "Barrare se simulazione", .key = tfredditi::flg_sim_unisp.key, .order = 40},
    {.control = "chkflg_unicopf", .kind = Kind::Check, .container = "Frame1", .at = {120, 3420, 1965, 255}, .caption = "Contab. Unico PF", .label = "Trasferimento Unico PF", .hint = "Barrare per trasferire i dati contabili verso il Modello Unico PF", .key = tfredditi::flg_unicopf.key, .order = 26},
    {.control = "chkflg_irappf", .kind = Kind::Check, .container = "Frame1", .at = {2400, 3420, 225, 255}, .caption = "Irap Unico PF", .label = "Trasferimento Irap Unico PF", .hint = "Barrare per trasferire i dati contabili verso il quadro Irap PF", .key = tfredditi::flg_irappf.key, .order = 27},
    {.control = "lblcod_rigo_iq_unipf", .kind = Kind::Label, .container = "Frame1", .at = {2700, 3450, 1635, 195}, .caption = "Irap Unico PF"},
    {.control = "chkflg_sim_unipf", .kind = Kind::Check, .container = "Frame1", .at = {4980, 3420, 2595, 255}, .caption = "Simulazione Unico PF", .label = "Unico PF", .hint = "Barrare se simulazione", .key = tfredditi::flg_sim_unipf.key, .order = 38},
    {.control = "chkflg_studsett", .kind = Kind::Check, .container = "Frame1", .at = {120, 3780, 1695, 255}, .caption = "Studi di settore", .label = "Trasferimento Studi di Settore", .hint = "Barrare per trasferire i dati contabili verso gli Studi di Settore", .key = tfredditi::flg_studsett.key, .order = 28},
    {.control = "chkflg_param", .kind = Kind::Check, .container = "Frame1", .at = {2460, 3780, 1515, 255}, .caption = "Parametri", .label = "Trasferimento Parametri", .hint = "Barrare per trasferire i dati contabili verso il prospetto Parametri", .key = tfredditi::flg_param.key, .order = 29},
    {.control = "chkflg_sim_stsett", .kind = Kind::Check, .container = "Frame1", .at = {4980, 3780, 3135, 255}, .caption = "Simulazione Studi di Settore/Parametri", .label = "Studi di Settore/Parametri", .hint = "Barrare se simulazione", .key = tfredditi::flg_sim_stsett.key, .order = 41},
    {.control = "chkflg_elabinfr", .kind = Kind::Check, .container = "Frame1", .at = {1980, 4170, 2325, 255}, .caption = "Elaborazione infrannuale", .label = "Elab. infrannuale Studi di Settore/Parametri", .hint = "Barrare per l'elaborazione infrannuale degli Studi di Settore/Parametri", .key = tfredditi::flg_elabinfr.key, .order = 30},
    {.control = "lblelab_anno", .kind = Kind::Label, .container = "Frame1", .at = {4500, 4170, 1395, 195}, .caption = "Anno elaborazione"},
    {.control = "txtelab_anno", .kind = Kind::Text, .container = "Frame1", .at = {6060, 4110, 525, 285}, .label = "Anno per elaborazione infrannuale", .hint = "Indicare l'anno in caso di elaborazione infrannuale", .key = tfredditi::elab_anno.key, .text = Text::Year, .length = 4, .order = 31},
    {.control = "lblcolleg_anno", .kind = Kind::Label, .container = "Frame1", .at = {6720, 4170, 1395, 195}, .caption = "Anno collegamenti"},
    {.control = "txtcolleg_anno", .kind = Kind::Text, .container = "Frame1", .at = {8280, 4110, 525, 285}, .label = "Anno di riferimento dei collegamenti", .hint = "Indicare l'anno di riferimento dei collegamenti", .key = tfredditi::colleg_anno.key, .text = Text::Year, .length = 4, .order = 32},
    {.control = "lblraggr_infr", .kind = Kind::Label, .container = "Frame1", .at = {9270, 4140, 945, 195}, .caption = "Raggr. infr.:"},
    {.control = "txtraggr_infr", .kind = Kind::Text, .container = "Frame1", .at = {10140, 4080, 525, 285}, .label = "Raggruppamento infrannuale", .hint = "Indicare il raggruppamento in caso di elab. infrannuale", .key = tfredditi::raggr_infr.key, .text = Text::Code, .length = 3, .zeroFill = "d_cod_3_zeri", .order = 33},
    {.control = "lblcod_attivita", .kind = Kind::Label, .container = "Frame1", .at = {600, 4560, 1395, 195}, .caption = "Attività contab.", .captionOf = "txtcod_attivita", .order = 45},
    {.control = "txtcod_attivita", .kind = Kind::Text, .container = "Frame1", .at = {2100, 4500, 525, 285}, .label = "Codice Attività contabile", .hint = "Indicare il codice Attività contab. per il trasferimento da visualizzazione bilancio", .key = tfredditi::cod_attivita.key, .text = Text::Code, .length = 2, .lookup = {"CO_ATTIVITA", "cod_attivita"}, .zeroFill = "d_cod_attivita", .related = true, .order = 44},
    {.control = "txtdes_attivita", .kind = Kind::Text, .container = "Frame1", .at = {2760, 4500, 3030, 285}, .label = "Descrizione attività", .hint = "Descrizione dell'attività", .length = 60, .enabled = false, .order = 46},
    {.control = "lblcod_area", .kind = Kind::Label, .container = "Frame1", .at = {6120, 4560, 675, 195}, .caption = "Area", .captionOf = "txtcod_area", .order = 43},
    {.control = "txtcod_area", .kind = Kind::Text, .container = "Frame1", .at = {7020, 4500, 525, 285}, .label = "Codice Area contabile", .hint = "Indicare il codice Area contab. per il trasferimento da visualizzazione bilancio", .key = tfredditi::cod_area.key, .text = Text::Code, .length = 3, .lookup = {"CO_AREE_EXTRA_CONT", "cod_area"}, .zeroFill = "d_cod_area", .related = true, .order = 42},
    {.control = "txtdes_area", .kind = Kind::Text, .container = "Frame1", .at = {7680, 4500, 3030, 285}, .label = "Descr. Area contabile", .hint = "Descrizione Area contabile/extra-contabile", .length = 30, .enabled = false, .order = 47},
    {.control = "lblcod_azienda_da", .kind = Kind::Label, .page = 4, .container = kPagina4, .at = {60, 135, 1485, 195}, .caption = "Da Codice Soggetto", .captionOf = "txtcod_azienda_da", .order = 1},
    {.control = "txtcod_azienda_da", .kind = Kind::Text, .page = 4, .container = kPagina4, .at = {1680, 90, 1170, 285}, .label = "Codice soggetto iniziale", .hint = "Indicare il codice soggetto iniziale", .key = tfredditi::cod_azienda_da.key, .text = Text::Code, .length = 6, .lookup = {"CA_ANAGRAFICHE", "cod_anagra"}, .zeroFill = "d_cod_anagra", .order = 0},
    {.control = "txtdes_azienda_da", .kind = Kind::Text, .page = 4, .container = kPagina4, .at = {3000, 90, 8325, 285}, .label = "Descrizione 255", .length = 255, .enabled = false, .order = 8},
    {.control = "lblcod_azienda_a", .kind = Kind::Label, .page = 4, .container = kPagina4, .at = {60, 525, 1425, 195}, .caption = "A Codice Soggetto", .captionOf = "txtcod_azienda_a", .order = 4},
    {.control = "txtcod_azienda_a", .kind = Kind::Text, .page = 4, .container = kPagina4, .at = {1680, 480, 1170, 285}, .label = "Codice soggetto finale", .hint = "Indicare il codice soggetto finale", .key = tfredditi::cod_azienda_a.key, .text = Text::Code, .length = 6, .lookup = {"CA_ANAGRAFICHE", "cod_anagra"}, .zeroFill = "d_cod_anagra", .order = 3},
    {.control = "txtdes_azienda_a", .kind = Kind::Text, .page = 4, .container = kPagina4, .at = {3000, 480, 8325, 285}, .label = "Descrizione 255", .length = 255, .enabled = false, .order = 6},
    {.control = "cmdRicercaAziende", .kind = Kind::Button, .page = 4, .container = kPagina4, .at = {9720, 870, 1635, 315}, .caption = "&Ricerca Aziende"},
    {.control = "cvdetMultiAzi", .kind = Kind::Grid, .page = 4, .container = kPagina4, .at = {120, 1290, 11235, 4635}},
    {.control = "cmdSelect", .kind = Kind::Button, .page = 4, .container = kPagina4, .at = {180, 6210, 1755, 315}, .caption = "&Seleziona tutto"},
    {.control = "cmdDeselect", .kind = Kind::Button, .page = 4, .container = kPagina4, .at = {2400, 6210, 1755, 315}, .caption = "&Deseleziona tutto"},
};
// clang-format on
static_assert(fields::registersInOrder(kControlli, tfredditi::kControlli), "the registered controls are the job's, in its order");

// Slots of the registration arrays: the 45 registered keys and one empty slot.
inline constexpr size_t kSlotClassiVisuali = tfredditi::kControlli.size() + 1;

// The rows that have a wrapper, in creation order.
const std::vector<const Field*>& Wrappers();

// The key array as the form's set-up fills it: the keys in creation order, the last slot empty.
std::array<std::string, kSlotClassiVisuali> NomiClassiVisuali();

// The index of `chiave` in the key array, -1 when no wrapper is registered under it.
int IndiceClassiVisuali(std::string_view chiave);

}  // namespace orv::incometransfer
