#include "block_pool.h"

namespace orv::ado {

std::shared_ptr<BlockPool> BlockPool::shared() {
    static const std::shared_ptr<BlockPool> pool = std::make_shared<BlockPool>();
    return pool;
}

std::unique_ptr<std::byte[]> BlockPool::take() {
    {
        std::lock_guard lock(m_);
        if (!kept_.empty()) {
            auto b = std::move(kept_.back());
            kept_.pop_back();
            return b;
        }
    }
    return std::make_unique_for_overwrite<std::byte[]>(kBlock);
}

void BlockPool::give(std::unique_ptr<std::byte[]> block) noexcept {
    std::lock_guard lock(m_);
    if (kept_.size() < kKept) kept_.push_back(std::move(block));  // reserved: does not allocate
}

}  // namespace orv::ado
