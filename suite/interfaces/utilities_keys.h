// The controls bag between the company-utilities window and its job: the 28
// utilities' flags in registration order, each with its key and short name.
#pragma once

#include <array>

#include "suite/interfaces/control_key.h"

namespace orv::utilita {

// Pairs the key text of each utility flag with an Italian label at compile time, then gathers the
// pairs into one array. A key's text repeats its constant's identifier letter for letter, so
// renaming one without the other breaks that match. Code can name a single flag directly or walk
// `kControlli` for the whole set, and both ways yield the same texts.
inline constexpr ControlKey flg_utilita_cont{"flg_utilita_cont", "Ricos. Saldi Contabili"};
inline constexpr ControlKey flg_utilita_cont_chiusi{"flg_utilita_cont_chiusi", "Ricos. Saldi Contabili Esercizi Chiusi"};
inline constexpr ControlKey flg_utilita_mag{"flg_utilita_mag", "Ricos. Prog. Magazzino"};
inline constexpr ControlKey flg_utilita_ord{"flg_utilita_ord", "Ricos. Prog. Ordini/Impegni"};
inline constexpr ControlKey flg_utilita_part{"flg_utilita_part", "Ricos. Partite/Scadenze"};
inline constexpr ControlKey flg_utilita_fatt{"flg_utilita_fatt", "Ricos. Fatturato Clienti/Fornitori"};
inline constexpr ControlKey flg_utilita_provvi{"flg_utilita_provvi", "Ricos. Prog. Provvigioni"};
inline constexpr ControlKey flg_utilita_canc_tmp{"flg_utilita_canc_tmp", "Canc. tabelle temporanee"};
inline constexpr ControlKey flg_utilita_canc_partite{"flg_utilita_canc_partite", "Canc. Partite non util."};
// This key is also the beginning of `flg_utilita_saldiIVAMargine` and `flg_utilita_saldiIVA_sto`,
// so a lookup has to compare the whole text; a prefix match would take three flags for one.
inline constexpr ControlKey flg_utilita_saldiIVA{"flg_utilita_saldiIVA", "Ricos. Saldi IVA"};
inline constexpr ControlKey flg_utilita_progNumAzi{"flg_utilita_progNumAzi", "Ricos. Progressivi numerazione Aziendali"};
inline constexpr ControlKey flg_utilita_progNumCom{"flg_utilita_progNumCom", "Ricos. Progressivi numerazione Comuni"};
// From here on the `flg_utilita_` prefix is no longer uniform, so it cannot serve to pick out the
// set; `kControlli` can.
inline constexpr ControlKey flg_schede_art{"flg_schede_art", "Ricos. dati schede articoli inconsistenti"};
inline constexpr ControlKey flg_varianti_art{"flg_varianti_art", "Ricos. descr. varianti articoli"};
inline constexpr ControlKey flg_prezzo_acq{"flg_prezzo_acq", "Prezzo acq. su mov. vendita"};
inline constexpr ControlKey flg_allinea_crm{"flg_allinea_crm", "Allinea Prospect da anag. di z/"};
inline constexpr ControlKey flg_sincro_srv_std{"flg_sincro_srv_std", "Sincronizza servizi standard"};
inline constexpr ControlKey flg_sto_prezzi{"flg_sto_prezzi", "Ricos. storico prezzi"};
inline constexpr ControlKey flg_saldi_fidelity{"flg_saldi_fidelity", "Ricos. saldi fidelity"};
inline constexpr ControlKey flg_utilita_saldiIVAMargine{"flg_utilita_saldiIVAMargine", "Ricos. Saldi IVA Margine"};
inline constexpr ControlKey flg_IVAesigDiff{"flg_IVAesigDiff", "Associa IVA esig. diff. da Partite"};
inline constexpr ControlKey flg_FIFO{"flg_FIFO", "Ricos. carichi FIFO continuo esercizi chiusi"};
// The label holds a non-ASCII letter, so its byte length can exceed its character count, as it
// does in UTF-8.
inline constexpr ControlKey flg_CONTRIB{"flg_CONTRIB", "Ricos qtà utilizzate per contributi esenti"};
// Its work is the annual business volume, which its short name names.
inline constexpr ControlKey flg_utilita_volume{"flg_utilita_volume", "Ricos. Volume d'Affari"};
inline constexpr ControlKey flg_utilita_saldiIVA_sto{"flg_utilita_saldiIVA_sto", "Azzera Saldi IVA storici"};
inline constexpr ControlKey flg_saldi_comm{"flg_saldi_comm", "Quadratura saldi commesse"};
inline constexpr ControlKey flg_controp_param{"flg_controp_param", "Controp. Param. - Allinea des. campi param."};
inline constexpr ControlKey flg_dich_int{"flg_dich_int", "Plafond dich. intento"};

// Elements are copies in declaration order: index 0 is `flg_utilita_cont`, 9
// `flg_utilita_saldiIVA` and 27 `flg_dich_int`. Identify an entry by its key, not by its address.
// Inserting in the middle shifts every later index. The size is written out, so a 29th initialiser
// does not compile until it is raised.
inline constexpr std::array<ControlKey, 28> kControlli{
    flg_utilita_cont, flg_utilita_cont_chiusi, flg_utilita_mag, flg_utilita_ord, flg_utilita_part,
    flg_utilita_fatt, flg_utilita_provvi, flg_utilita_canc_tmp, flg_utilita_canc_partite, flg_utilita_saldiIVA,
    flg_utilita_progNumAzi, flg_utilita_progNumCom, flg_schede_art, flg_varianti_art, flg_prezzo_acq, flg_allinea_crm,
    flg_sincro_srv_std, flg_sto_prezzi, flg_saldi_fidelity, flg_utilita_saldiIVAMargine, flg_IVAesigDiff, flg_FIFO,
    flg_CONTRIB, flg_utilita_volume, flg_utilita_saldiIVA_sto, flg_saldi_comm, flg_controp_param, flg_dich_int
};

}  // namespace orv::utilita
