// The interface of the yearly progressive numbers of declarations of intent,
// as callers hold it.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace orv::numbering {

struct IclsCrProgrDicInt : IDispatch {
    static constexpr Guid iid = guid("{A6F08303-F6CB-4453-99FD-951532632436}");
    using Base = IDispatch;

    // `chiave` is the array [ind_clifor, num_anno]; `opzione` is not used.
    virtual int32_t NumeroDichiarazione(const Variant& chiave, int32_t numero, Variant& transazione,
                                        Variant& errori, const Variant& opzione) = 0;

protected:
    ~IclsCrProgrDicInt() = default;
};

}  // namespace orv::numbering
