/*
 * Reads control values for the rules and builds the state a form starts from. The two readers look
 * a key up without adding it, so asking about an unknown control leaves the state unchanged.
 */
#include "forms/incometransfer/tf_state.h"

namespace orv::incometransfer {

// Only the exact value "1" counts as ticked; a missing control, a null value or other text does
// not.
bool Stato::spuntato(const std::string& chiave) const {
    auto it = c.find(chiave);
    return it != c.end() && it->second.valore == "1";
}

// A missing control and a null value both read as empty text, so callers cannot tell them apart.
std::string Stato::testo(const std::string& chiave) const {
    auto it = c.find(chiave);
    return it == c.end() ? std::string() : it->second.valore.value_or(std::string());
}

Stato statoIniziale() {
    Stato s;
    // Text boxes need an explicit empty string because a new Controllo starts with "0".
    for (const char* k : {"cod_azienda_da", "des_unita_p", "cod_azienda_a", "des_unita_a", "des_pathtemp", "periodo_anno",
                          "elab_anno", "colleg_anno", "raggr_infr", "cod_area", "cod_attivita", "des_azienda_da",
                          "des_azienda_a", "des_attivita", "des_area"})
        s.c[k].valore = std::string();
    for (const char* k :
         {"flg_stlista", "flg_iva", "flg_cent", "flg_ritenute", "flg_tf_tesmo", "flg_unicosc", "flg_irapsc", "flg_unicoenc",
          "flg_irapenc", "flg_unicosp", "flg_irapsp", "flg_unicopf", "flg_irappf", "flg_studsett", "flg_param",
          "flg_elabinfr", "flg_calc_imp", "flg_sim_imp", "flg_sim_iva", "flg_sim_unienc", "flg_sim_unipf", "flg_sim_unisc",
          "flg_sim_unisp", "flg_sim_stsett", "flg_redditi_sole", "flg_valida_xml", "flg_export_sole_da_z", "flg_cu",
          "flg_cu_inps"})
        s.c[k].valore = std::string("0");
    s.c["lblcod_rigo_iq_unisc"].valore = "Irap Unico SC";
    s.c["lblcod_rigo_iq_unienc"].valore = "Irap Unico ENC";
    s.c["lblcod_rigo_iq_unisp"].valore = "Irap Unico SP";
    s.c["lblcod_rigo_iq_unipf"].valore = "Irap Unico PF";
    s.c["lblcod_attivita"].valore = "Attività contab.";
    s.c["lblcod_area"].valore = "Area";
    s.c["frmSole"].valore = std::string();
    // Naming the key is enough to create the combo, enabled, with no entries and no choice.
    for (const char* k : {"ind_mod_presiva", "ind_recup", "ind_tipomod770", "IndDatiTrasfContab", "IndDatiTrasfPaghe"})
        s.combo[k];
    return s;
}

}  // namespace orv::incometransfer
