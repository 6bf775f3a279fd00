// The indicator service's lists known by number, as a form reads them.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace orv::indicators {

// The interface of the indicator service through which a form reads a list by its number.
struct ListeNumerate : IDispatch {
    static constexpr Guid iid = guid("{3C3C13FB-2DFB-41BF-B54D-2922D8299443}");
    using Base = IDispatch;
    // The list `numero` as a collection of [code, description] arrays in display order;
    // an empty collection for a number that has no list.
    virtual Variant Lista(int32_t numero, Variant& transazione, Variant& infoSystem) = 0;
};

}  // namespace orv::indicators
