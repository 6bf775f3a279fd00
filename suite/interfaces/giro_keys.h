// The controls bag between the VAT giro posting window and its job: the 18
// registered controls in registration order, each with its key and short name.
#pragma once

#include <array>

#include "suite/interfaces/control_key.h"

namespace orv::giro {

// Compile-time pairs that give both sides of the bag one spelling of each control, so a mistyped
// constant name fails to compile where a mistyped string would not. Each constant can be used by
// itself, and the array at the end holds copies of them all in a fixed order. The views point at
// string literals, so they stay valid for the whole run.
inline constexpr ControlKey ind_tipo_elab{"ind_tipo_elab", "Tipo Elaborazione"};
inline constexpr ControlKey ind_period_iva{"ind_period_iva", "Periodicità Iva"};
inline constexpr ControlKey indPeriodoLiq{"indPeriodoLiq", "Mese iniziale"};
inline constexpr ControlKey ind_anno_ini{"ind_anno_ini", "Anno iniziale"};
inline constexpr ControlKey indPeriodoLiq_fin{"indPeriodoLiq_fin", "Mese finale"};
inline constexpr ControlKey ind_anno_fine{"ind_anno_fine", "Anno finale"};
// Labels repeat: "Mese iniziale" also belongs to indPeriodoLiq, so only the key tells the two
// controls apart.
inline constexpr ControlKey ind_trim_ini{"ind_trim_ini", "Mese iniziale"};
inline constexpr ControlKey ind_anno_ini_trim{"ind_anno_ini_trim", "Anno iniziale"};
inline constexpr ControlKey ind_trim_fin{"ind_trim_fin", "Mese finale"};
inline constexpr ControlKey ind_anno_fine_trim{"ind_anno_fine_trim", "Anno finale"};
inline constexpr ControlKey flg_elab_contsem{"flg_elab_contsem", "Contabilità semplificate"};
inline constexpr ControlKey flg_cont_destrim{"flg_cont_destrim", "Contabilizza dest. credito"};
inline constexpr ControlKey flg_cont_intrim{"flg_cont_intrim", "Interessi trimestrali"};
inline constexpr ControlKey flg_reg_fineliq{"flg_reg_fineliq", "Fine periodo liquidazione"};
inline constexpr ControlKey flg_reg_mese{"flg_reg_mese", "Entro 16 1° mese/2° mese succ."};
inline constexpr ControlKey dat_registrazione{"dat_registrazione", "Data registrazione"};
inline constexpr ControlKey cod_azienda_da{"cod_azienda_da", "Cod. Azienda"};
inline constexpr ControlKey cod_azienda_a{"cod_azienda_a", "Cod. Azienda"};

// The size is written out: a nineteenth entry would not compile, but removing one leaves a last
// element with empty key and label, so change the 18 together with the list.
inline constexpr std::array<ControlKey, 18> kControlli{
    ind_tipo_elab, ind_period_iva, indPeriodoLiq, ind_anno_ini, indPeriodoLiq_fin, ind_anno_fine,
    ind_trim_ini, ind_anno_ini_trim, ind_trim_fin, ind_anno_fine_trim, flg_elab_contsem, flg_cont_destrim,
    flg_cont_intrim, flg_reg_fineliq, flg_reg_mese, dat_registrazione, cod_azienda_da, cod_azienda_a,
};

}  // namespace orv::giro
