// clsBtCO_SEDI_AGE: the table object of CO_SEDI_AGE, one row being the agent data of one site.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoSediAge{
    "clsBtCO_SEDI_AGE", "ORVBGAnag.clsBtCO_SEDI_AGE", "CO_SEDI_AGE", "ORVVAAnag.clsVaCO_SEDI_AGE", "cod_anagra_sede ind_sede cdn_sede",
    "ExtensionId cod_pag cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod "
    "cod_anagra_sede ind_sede cdn_sede cod_agente cod_szona cod_zona prg_net",
    guid("{4F0C5641-DB9D-41EA-84ED-BE54B35F3751}"), guid("{B9C26F9B-2E86-494B-80AB-BCCD2D6E7A10}")};

using clsBtCO_SEDI_AGE = TableObject<kCoSediAge>;

}  // namespace orv::masterdata
