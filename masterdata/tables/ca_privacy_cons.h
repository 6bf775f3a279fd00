// clsBtCA_PRIVACY_CONS: the table object of CA_PRIVACY_CONS, one row being a privacy-consent type.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCaPrivacyCons{
    "clsBtCA_PRIVACY_CONS", "ORVBGAnag.clsBtCA_PRIVACY_CONS", "CA_PRIVACY_CONS", "ORVVAAnag.clsVaCA_PRIVACY_CONS", "cod_privacy_cons",
    "ExtensionId cod_privacy_cons cod_utente_cre cod_utente_mod dat_obsoleto dat_utente_cre "
    "dat_utente_mod des_privacy_cons flg_agg_release prg_net",
    guid("{BBF35433-AA77-490A-A22F-98145158760C}"), guid("{26FA3074-1A52-41F9-9FC7-229833114718}")};

using clsBtCA_PRIVACY_CONS = TableObject<kCaPrivacyCons>;

}  // namespace orv::masterdata
