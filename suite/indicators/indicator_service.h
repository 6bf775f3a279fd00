// The indicator lists and the free-indicator definitions of the company's
// tables, from the system tables SY_INDICATORI and SY_INDICATORI_LIBERI.
//   ORVIndMTS.clsIndMTS                one list operation per indicator column
//                                      ("Lista_" + column, taking the transaction and
//                                      the system information): a collection of
//                                      [code, description] arrays in display order;
//                                      the element standing for no value has a Null code.
//                                      The lists known by number (731, 439, ...) keep
//                                      their number as text in cod_colonna; Lista (number,
//                                      transaction, system information) answers them, also
//                                      through the interface ListeNumerate
//   ORVIndMTS.clsDefIndicatoriLiberi   NumeroIndicatori (company, table, Libraries),
//                                      which reads the table's definitions once, then
//                                      DescrizioneBreve and DescrizioneLunga of a column
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/module.h"
#include "suite/interfaces/indicator_lists.h"

namespace orv::indicators {

// The indicator columns that have a list.
inline constexpr std::string_view kColonne[] = {
    "ind_74ter", "ind_allegato", "ind_dich_per", "ind_tipo_iva", "ind_tipo_blk_lst", "ind_tipo_3000", "ind_opeintra",
    "ind_agricola_ven", "ind_agricola_acq", "ind_agvia", "ind_regnor_agv", "ind_regspec_agv", "ind_operazione_rsm",
    // The income-data transfer's option lists.
    "ind_mod_presiva", "ind_recup", "ind_tipomod770", "IndDatiTrasfContab", "IndDatiTrasfPaghe"};

std::vector<ClassEntry> classEntries();

}  // namespace orv::indicators
