// The wrappers of the income-transfer form in creation order: the control,
// the wrapper's class, the parameter key it is registered under (none for
// the description boxes and the labels) and, for a label, the code field it
// names. The registered ones fill the two parallel registration arrays from
// index 0 in this order; the arrays have one slot more, left empty.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orv::incometransfer {

enum class Classe { Edit, Check, Combo, Label };

struct Wrapper {
    std::string_view controllo;
    Classe classe;
    std::string_view chiave;  // empty: not registered
    std::string_view campo;   // a label's code field
};

inline constexpr std::array<Wrapper, 53> kWrappers{{
    {"txtcod_azienda_da", Classe::Edit, "cod_azienda_da", ""},
    {"lblcod_azienda_da", Classe::Label, "", "txtcod_azienda_da"},
    {"txtdes_unita_p", Classe::Edit, "des_unita_p", ""},
    {"txtcod_azienda_a", Classe::Edit, "cod_azienda_a", ""},
    {"lblcod_azienda_a", Classe::Label, "", "txtcod_azienda_a"},
    {"txtdes_unita_a", Classe::Edit, "des_unita_a", ""},
    {"txtdes_azienda_a", Classe::Edit, "", ""},
    {"txtdes_pathtemp", Classe::Edit, "des_pathtemp", ""},
    {"txtdes_azienda_da", Classe::Edit, "", ""},
    {"cboind_mod_presiva", Classe::Combo, "ind_mod_presiva", ""},
    {"txtperiodo_anno", Classe::Edit, "periodo_anno", ""},
    {"chkflg_stlista", Classe::Check, "flg_stlista", ""},
    {"chkflg_iva", Classe::Check, "flg_iva", ""},
    {"chkflg_cent", Classe::Check, "flg_cent", ""},
    {"chkflg_ritenute", Classe::Check, "flg_ritenute", ""},
    {"cboIndDatiTrasfContab", Classe::Combo, "IndDatiTrasfContab", ""},
    {"cboIndDatiTrasfPaghe", Classe::Combo, "IndDatiTrasfPaghe", ""},
    {"chkflg_tf_tesmo", Classe::Check, "flg_tf_tesmo", ""},
    {"cboind_tipomod770", Classe::Combo, "ind_tipomod770", ""},
    {"cboind_recup", Classe::Combo, "ind_recup", ""},
    {"chkflg_unicosc", Classe::Check, "flg_unicosc", ""},
    {"chkflg_irapsc", Classe::Check, "flg_irapsc", ""},
    {"chkflg_unicoenc", Classe::Check, "flg_unicoenc", ""},
    {"chkflg_irapenc", Classe::Check, "flg_irapenc", ""},
    {"chkflg_unicosp", Classe::Check, "flg_unicosp", ""},
    {"chkflg_irapsp", Classe::Check, "flg_irapsp", ""},
    {"chkflg_unicopf", Classe::Check, "flg_unicopf", ""},
    {"chkflg_irappf", Classe::Check, "flg_irappf", ""},
    {"chkflg_studsett", Classe::Check, "flg_studsett", ""},
    {"chkflg_param", Classe::Check, "flg_param", ""},
    {"chkflg_elabinfr", Classe::Check, "flg_elabinfr", ""},
    {"txtelab_anno", Classe::Edit, "elab_anno", ""},
    {"txtcolleg_anno", Classe::Edit, "colleg_anno", ""},
    {"txtraggr_infr", Classe::Edit, "raggr_infr", ""},
    {"chkflg_calc_imp", Classe::Check, "flg_calc_imp", ""},
    {"chkflg_sim_imp", Classe::Check, "flg_sim_imp", ""},
    {"chkflg_sim_iva", Classe::Check, "flg_sim_iva", ""},
    {"chkflg_sim_unienc", Classe::Check, "flg_sim_unienc", ""},
    {"chkflg_sim_unipf", Classe::Check, "flg_sim_unipf", ""},
    {"chkflg_sim_unisc", Classe::Check, "flg_sim_unisc", ""},
    {"chkflg_sim_unisp", Classe::Check, "flg_sim_unisp", ""},
    {"chkflg_sim_stsett", Classe::Check, "flg_sim_stsett", ""},
    {"txtcod_area", Classe::Edit, "cod_area", ""},
    {"lblcod_area", Classe::Label, "", "txtcod_area"},
    {"txtcod_attivita", Classe::Edit, "cod_attivita", ""},
    {"lblcod_attivita", Classe::Label, "", "txtcod_attivita"},
    {"txtdes_attivita", Classe::Edit, "", ""},
    {"txtdes_area", Classe::Edit, "", ""},
    {"chkflg_redditi_sole", Classe::Check, "flg_redditi_sole", ""},
    {"chkflg_valida_xml", Classe::Check, "flg_valida_xml", ""},
    {"chkflg_export_sole_da_z", Classe::Check, "flg_export_sole_da_z", ""},
    {"chkflg_cu", Classe::Check, "flg_cu", ""},
    {"chkflg_cu_inps", Classe::Check, "flg_cu_inps", ""},
}};

// Slots of the registration arrays: the 45 registered keys and one empty slot.
inline constexpr size_t kSlotClassiVisuali = 46;

// The key array as the form's set-up fills it: the keys in creation order, the last slot empty.
std::array<std::string, kSlotClassiVisuali> NomiClassiVisuali();

// The index of `chiave` in the key array, -1 when no wrapper is registered under it.
int IndiceClassiVisuali(std::string_view chiave);

}  // namespace orv::incometransfer
