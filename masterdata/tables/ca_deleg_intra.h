// clsBtCA_DELEG_INTRA: the table object of CA_DELEG_INTRA, one row being an intra-community delegation of a subject.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCaDelegIntra{
    "clsBtCA_DELEG_INTRA", "ORVBGAnag.clsBtCA_DELEG_INTRA", "CA_DELEG_INTRA", "ORVVAAnag.clsVaCA_DELEG_INTRA", "cod_anagra data_invio",
    "ExtensionId cod_anagra cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod "
    "data_invio num_ult_invio prg_net",
    guid("{ECD0312A-60ED-48F7-9461-EB61229FB056}"), guid("{3D0A7F12-AF3B-4CB7-B9D9-90A478A2737C}")};

using clsBtCA_DELEG_INTRA = TableObject<kCaDelegIntra>;

}  // namespace orv::masterdata
