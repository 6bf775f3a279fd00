// ORVParametriMTS.clsParametriMTS: the parameter service of the data domains.
// NumZeriRiempimento gives the zeros a code of a domain ("d_cod_iva") is padded
// to, from SY_DOMINI; 0 for a domain without a row.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::domains {

class clsParametriMTS final : public DispatchObject<clsParametriMTS, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv::domains
