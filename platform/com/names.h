// Names compared as the automation layer compares them: member names,
// ProgIDs, field and column names match without regard to ASCII letter case.
// foldedHash agrees with sameName, for hash tables keyed that way; NameHash and
// NameEqual are those two for the standard unordered containers, with lookup
// by string_view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orv {

constexpr char foldAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // most names come spelled alike
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

constexpr uint64_t foldedHash(std::string_view s) noexcept {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<uint8_t>(foldAscii(c))) * 1099511628211ull;
    return h;
}

// Eight bytes at a time: setting bit 0x20 of every byte maps both cases of a
// letter to one value, so names that sameName calls equal hash equal.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        constexpr uint64_t kFold = 0x2020202020202020ull, kMul = 0x9E3779B97F4A7C15ull;
        uint64_t h = s.size() * kMul;
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            h = (h ^ (w | kFold)) * kMul;
            h ^= h >> 29;
        }
        uint64_t tail = 0;
        if (i < s.size()) std::memcpy(&tail, s.data() + i, s.size() - i);
        h = (h ^ (tail | kFold)) * kMul;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return sameName(a, b); }
};

}  // namespace orv
