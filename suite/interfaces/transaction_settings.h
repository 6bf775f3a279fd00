// The settings of the suite's transaction object that a caller in the same
// process reads and restores without a call by name: the system-information
// flag and the batch-update type. Any other transaction object answers them
// only by name (InfoSystemDaTransazione, TipoUpdateBatch).
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

namespace orv {

struct ITransactionSettings : IUnknown {
    static constexpr Guid iid = guid("{74EE82D6-9664-445D-AC43-C21EBE6C1015}");
    using Base = IUnknown;
    virtual bool infoSystemDaTransazione() noexcept = 0;
    virtual int32_t tipoUpdateBatch() noexcept = 0;
    virtual void tipoUpdateBatch(int32_t mode) noexcept = 0;

protected:
    ~ITransactionSettings() = default;
};

}  // namespace orv
