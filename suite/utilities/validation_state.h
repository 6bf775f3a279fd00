// The currency and validation-state object (clsDatiValuta) that a save hands
// to every check. The utilities create one per transaction; it has no ProgID
// and carries nothing yet: the checks receive it and pass it on unchanged.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::utilities {

class clsDatiValuta final : public DispatchObject<clsDatiValuta, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsDatiValuta>("clsDatiValuta", "", guid("{C4A19E37-2B65-4F0D-8E3A-71D5B9C2E604}"),
                                   guid("{C4A19E37-2B65-4F0D-8E3A-71D5B9C2E605}"))
                .build();
        return info;
    }
};

}  // namespace orv::utilities
