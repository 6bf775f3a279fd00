// Blocks of 64 KiB for the row stores' cells and texts. Blocks that a store
// gives back are kept, up to 64 MiB in all, for the next store of the process,
// so that a new read writes into pages already mapped instead of faulting in
// fresh ones; beyond that they are freed. Safe to use from any thread; every
// store holds the pool, so the pool outlives them all.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::ado {

class BlockPool {
public:
    static constexpr size_t kBlock = 64 * 1024;
    static constexpr size_t kKept = 1024;  // blocks, 64 MiB

    static std::shared_ptr<BlockPool> shared();
    BlockPool() { kept_.reserve(kKept); }

    // A block of kBlock bytes, its contents undefined.
    std::unique_ptr<std::byte[]> take();
    void give(std::unique_ptr<std::byte[]> block) noexcept;

private:
    std::mutex m_;
    std::vector<std::unique_ptr<std::byte[]>> kept_;
};

}  // namespace orv::ado
