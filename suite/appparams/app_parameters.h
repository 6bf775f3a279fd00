// ORVParametriAppMTS.clsParametriAppMTS, the application parameters as the
// company-utilities frame reads them: the numeric transaction setting a
// utilities run works with. Its meaning lies with the suite's database
// procedures; this installation gives every transaction the same value.
// The export setting of a print/processing run is 0 (no export).
#pragma once

#include "platform/com/dispatch.h"

namespace orv {

inline constexpr int32_t kParametroTransazioneUtilita = 1;

class clsParametriAppMTS final : public DispatchObject<clsParametriAppMTS, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv
