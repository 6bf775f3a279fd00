// Texts kept for the life of a row store, copied into blocks of the block pool
// (a text longer than a quarter block gets an allocation of its own). A kept
// text never moves and is never changed, so cells and copies of cells may point
// at it; the blocks go back to the pool when the arena goes.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "block_pool.h"

namespace orv::ado {

class TextArena {
public:
    explicit TextArena(std::shared_ptr<BlockPool> pool) : pool_(std::move(pool)) {}
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena() {
        for (auto& b : blocks_) pool_->give(std::move(b));
    }

    std::string_view keep(std::string_view s) {
        if (!at_ || s.size() > room_) return keepAside(s);
        char* p = at_;
        std::memcpy(p, s.data(), s.size());
        at_ += s.size();
        room_ -= s.size();
        return {p, s.size()};
    }

private:
    std::string_view keepAside(std::string_view s) {
        if (s.size() > BlockPool::kBlock / 4) {
            large_.push_back(std::make_unique_for_overwrite<char[]>(s.size()));
            std::memcpy(large_.back().get(), s.data(), s.size());
            return {large_.back().get(), s.size()};
        }
        blocks_.push_back(pool_->take());
        at_ = reinterpret_cast<char*>(blocks_.back().get());
        room_ = BlockPool::kBlock;
        return keep(s);
    }

    std::shared_ptr<BlockPool> pool_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> large_;
    char* at_ = nullptr;
    size_t room_ = 0;
};

}  // namespace orv::ado
