// The controls bag between the income-transfer window and its job: the 45
// registered controls in registration order, each with its key and short name.
#pragma once

#include <array>

#include "suite/interfaces/control_key.h"

namespace orv::tfredditi {

// Gives the controls' text keys and short names one compile-time spelling, so that code can name a
// control by identifier instead of repeating a string. Each identifier matches its key text letter
// for letter. The array at the end copies the constants in the order they are declared, so a
// control's index there is its registration position, from cod_azienda_da at 0 to flg_cu_inps at
// 44. Because the constants are inline, several sources can include the header without duplicate
// definitions.
inline constexpr ControlKey cod_azienda_da{"cod_azienda_da", "Da Codice Soggetto"};
inline constexpr ControlKey des_unita_p{"des_unita_p", "Unita' di installazione procedura redditi"};
// The upper end of the range that cod_azienda_da opens. The two ends are not neighbours:
// des_unita_p stands between them, so they hold positions 0 and 2.
inline constexpr ControlKey cod_azienda_a{"cod_azienda_a", "A Codice Soggetto"};
inline constexpr ControlKey des_unita_a{"des_unita_a", "Unita' di installazione archivi redditi"};
inline constexpr ControlKey des_pathtemp{"des_pathtemp", "Percorso archivi temporanei"};
inline constexpr ControlKey ind_mod_presiva{"ind_mod_presiva", "Modalità di presentaz.(solo dich. iva)"};
inline constexpr ControlKey periodo_anno{"periodo_anno", "Periodo di imposta"};
inline constexpr ControlKey flg_stlista{"flg_stlista", "Stampa lista"};
inline constexpr ControlKey flg_iva{"flg_iva", "Dich. iva annuale"};
inline constexpr ControlKey flg_cent{"flg_cent", "Trasf. al cent. VH/prosp. B/acq./cess."};
inline constexpr ControlKey flg_ritenute{"flg_ritenute", "Ritenute mod. 770"};
// This key and the next are in mixed case, unlike the lower-case keys around them; the text has to
// keep this spelling wherever letter case counts.
inline constexpr ControlKey IndDatiTrasfContab{"IndDatiTrasfContab", "Canc. dati già trasferiti da contab.  ai quadri"};
inline constexpr ControlKey IndDatiTrasfPaghe{"IndDatiTrasfPaghe", "Canc. dati già trasferiti da paghe  ai quadri"};
// Its short name marks it as not visible, yet it still takes position 13, so dropping it would
// move each later control down by one.
inline constexpr ControlKey flg_tf_tesmo{"flg_tf_tesmo", "Trasferimento vs Tesmo (non visibile)"};
inline constexpr ControlKey ind_tipomod770{"ind_tipomod770", "Tipo mod. 770"};
inline constexpr ControlKey ind_recup{"ind_recup", "Modalità recupero"};
// Starts four pairs, accounting then Irap, in the order SC, ENC, SP, PF, at positions 16 to 23.
inline constexpr ControlKey flg_unicosc{"flg_unicosc", "Contab. Unico SC"};
inline constexpr ControlKey flg_irapsc{"flg_irapsc", "Irap Unico SC"};
inline constexpr ControlKey flg_unicoenc{"flg_unicoenc", "Contab. Unico ENC"};
inline constexpr ControlKey flg_irapenc{"flg_irapenc", "Irap Unico ENC"};
inline constexpr ControlKey flg_unicosp{"flg_unicosp", "Contab. Unico SP"};
inline constexpr ControlKey flg_irapsp{"flg_irapsp", "Irap Unico SP"};
inline constexpr ControlKey flg_unicopf{"flg_unicopf", "Contab. Unico PF"};
inline constexpr ControlKey flg_irappf{"flg_irappf", "Irap Unico PF"};
inline constexpr ControlKey flg_studsett{"flg_studsett", "Studi di settore"};
inline constexpr ControlKey flg_param{"flg_param", "Parametri"};
inline constexpr ControlKey flg_elabinfr{"flg_elabinfr", "Elaborazione infrannuale"};
inline constexpr ControlKey elab_anno{"elab_anno", "Anno elaborazione"};
inline constexpr ControlKey colleg_anno{"colleg_anno", "Anno collegamenti"};
inline constexpr ControlKey raggr_infr{"raggr_infr", "Raggr. infr.:"};
inline constexpr ControlKey flg_calc_imp{"flg_calc_imp", "Calcolo imposte (solo aziende ord.)"};
inline constexpr ControlKey flg_sim_imp{"flg_sim_imp", "Sim. calc.fisc. corr./diff./ant."};
inline constexpr ControlKey flg_sim_iva{"flg_sim_iva", "Simulazione dichiarazione Iva"};
// The simulation flags run ENC, PF, SC, SP, not in the order of the pairs above, so no fixed
// offset leads from a transfer flag to its simulation flag.
inline constexpr ControlKey flg_sim_unienc{"flg_sim_unienc", "Simulazione Unico ENC"};
inline constexpr ControlKey flg_sim_unipf{"flg_sim_unipf", "Simulazione Unico PF"};
inline constexpr ControlKey flg_sim_unisc{"flg_sim_unisc", "Simulazione Unico SC"};
inline constexpr ControlKey flg_sim_unisp{"flg_sim_unisp", "Simulazione Unico SP"};
// One flag covers both sector studies and parameters, which have separate flags for the transfer
// itself (flg_studsett and flg_param).
inline constexpr ControlKey flg_sim_stsett{"flg_sim_stsett", "Simulazione Studi di Settore/Parametri"};
inline constexpr ControlKey cod_area{"cod_area", "Area"};
inline constexpr ControlKey cod_attivita{"cod_attivita", "Attività contab."};
inline constexpr ControlKey flg_redditi_sole{"flg_redditi_sole", "Trasf. verso 24 ORE Software"};
inline constexpr ControlKey flg_valida_xml{"flg_valida_xml", "Valida file XML"};
inline constexpr ControlKey flg_export_sole_da_z{"flg_export_sole_da_z", "Trasf. da Z/"};
inline constexpr ControlKey flg_cu{"flg_cu", "Certificazione Unica (CU)"};
inline constexpr ControlKey flg_cu_inps{"flg_cu_inps", "Prestatori occasionali soggetti alla contribuzione INPS Gestione Separata"};

// A new control needs its constant, its place here and a larger size. One entry too many does not
// compile, but with one too few the last element would be value-initialized, if ControlKey allows
// that, and carry no key.
inline constexpr std::array<ControlKey, 45> kControlli{
    cod_azienda_da, des_unita_p, cod_azienda_a, des_unita_a, des_pathtemp, ind_mod_presiva, periodo_anno, flg_stlista,
    flg_iva, flg_cent, flg_ritenute, IndDatiTrasfContab, IndDatiTrasfPaghe, flg_tf_tesmo, ind_tipomod770, ind_recup,
    flg_unicosc, flg_irapsc, flg_unicoenc, flg_irapenc, flg_unicosp, flg_irapsp, flg_unicopf, flg_irappf,
    flg_studsett, flg_param, flg_elabinfr, elab_anno, colleg_anno, raggr_infr, flg_calc_imp, flg_sim_imp, flg_sim_iva,
    flg_sim_unienc, flg_sim_unipf, flg_sim_unisc, flg_sim_unisp, flg_sim_stsett, cod_area, cod_attivita,
    flg_redditi_sole, flg_valida_xml, flg_export_sole_da_z, flg_cu, flg_cu_inps,
};

}  // namespace orv::tfredditi
