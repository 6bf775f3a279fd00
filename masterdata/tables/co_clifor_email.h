// clsBtCO_CLIFOR_EMAIL: the table object of CO_CLIFOR_EMAIL, the e-mail addresses of a customer or supplier by
// site and e-mail group; prg_riga is stored as the row holds it.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoCliforEmail{
    "clsBtCO_CLIFOR_EMAIL", "ORVBGAnag.clsBtCO_CLIFOR_EMAIL", "CO_CLIFOR_EMAIL", "ORVVAAnag.clsVaCO_CLIFOR_EMAIL",
    "ind_clifor cod_clifor prg_riga",
    "ExtensionId ind_clifor cod_clifor prg_riga ind_sede cdn_sede cod_gruppo_email ind_tipo_invio prg_net "
    "des_email_a des_email_cc des_email_ccn",
    guid("{126130AF-82DC-4F08-88A1-914BDAAAE630}"), guid("{805FF9FD-AE68-4712-A5D1-139BDBCD27CE}")};

using clsBtCO_CLIFOR_EMAIL = TableObject<kCoCliforEmail>;

}  // namespace orv::masterdata
