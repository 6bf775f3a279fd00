// clsBtCO_GRUCLIFOR_PDC: the table object of CO_GRUCLIFOR_PDC, one row being an account of a group.
#pragma once

#include "masterdata/tables/table_object.h"

namespace orv::masterdata {

inline constexpr TableMember kCoGrucliforPdc{
    "clsBtCO_GRUCLIFOR_PDC", "ORVBGAnag.clsBtCO_GRUCLIFOR_PDC", "CO_GRUCLIFOR_PDC", "ORVVAAnag.clsVaCO_GRUCLIFOR_PDC", "ind_gruclifor cod_gruclifor cod_piacont",
    "ExtensionId ind_gruclifor cod_gruclifor cod_piacont flg_default prg_net",
    guid("{50B3BDA2-0F39-4E28-8B78-B0A1A8347A89}"), guid("{5F2CDB42-F768-4C89-AAC3-0455779E4DA5}")};

using clsBtCO_GRUCLIFOR_PDC = TableObject<kCoGrucliforPdc>;

}  // namespace orv::masterdata
