// A hash for statement texts used as keys. The texts run to kilobytes and
// differ mostly in a few places, so the hash samples the length and some
// 8-byte words spread over the text; the full comparison that follows decides.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orv::db {

struct SqlTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
        uint64_t h = s.size() * kMul;
        auto mix = [&](size_t at) {
            uint64_t w = 0;
            std::memcpy(&w, s.data() + at, std::min<size_t>(8, s.size() - at));
            h = (h ^ w) * kMul;
            h ^= h >> 31;
        };
        if (s.size() <= 256) {
            for (size_t at = 0; at < s.size(); at += 8) mix(at);
        } else {
            const size_t step = (s.size() - 8) / 31;
            for (size_t k = 0; k < 32; ++k) mix(k * step);
        }
        return static_cast<size_t>(h);
    }
};

}  // namespace orv::db
