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
        auto mix = [&](uint64_t w) {
            h = (h ^ w) * kMul;
            h ^= h >> 31;
        };
        // Whole words are read with a fixed-size copy (one load); only a short tail is copied by length.
        auto word = [&](size_t at) {
            uint64_t w;
            std::memcpy(&w, s.data() + at, 8);
            return w;
        };
        if (s.size() <= 256) {
            size_t at = 0;
            for (; at + 8 <= s.size(); at += 8) mix(word(at));
            if (at < s.size()) {
                uint64_t w = 0;
                std::memcpy(&w, s.data() + at, s.size() - at);
                mix(w);
            }
        } else {
            const size_t step = (s.size() - 8) / 31;  // 31 * step + 8 <= size: every word lies inside
            for (size_t k = 0; k < 32; ++k) mix(word(k * step));
        }
        return static_cast<size_t>(h);
    }
};

}  // namespace orv::db
