// Guid: a 128-bit class or interface identifier, parsed from and printed as
// the braced registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Parsing is constexpr so interfaces can declare their identifier inline.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace orv {

struct Guid {
    std::array<uint8_t, 16> bytes{};

    // Compared as two words: every interface query compares identifiers, and
    // a call of the library's byte compare costs more than the compare itself.
    constexpr bool operator==(const Guid& o) const {
        if (std::is_constant_evaluated()) return bytes == o.bytes;
        uint64_t a[2], b[2];
        std::memcpy(a, bytes.data(), sizeof a);
        std::memcpy(b, o.bytes.data(), sizeof b);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
    }
    constexpr auto operator<=>(const Guid&) const = default;

    bool isNull() const { return *this == Guid{}; }
    std::string str() const;  // braced, upper case

    // Throws ComError 5 on a malformed text.
    static Guid parse(std::string_view text);
    static bool tryParse(std::string_view text, Guid& out);
    static Guid random();  // version 4
};

namespace detail {
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace detail

// Compile-time identifier from a braced literal; a malformed literal does not compile.
consteval Guid guid(std::string_view t) {
    if (t.size() != 38 || t[0] != '{' || t[37] != '}') throw "malformed GUID literal";
    Guid g{};
    size_t b = 0;
    for (size_t i = 1; i < 37;) {
        if (t[i] == '-') {
            ++i;
            continue;
        }
        int hi = detail::hexDigit(t[i]), lo = detail::hexDigit(t[i + 1]);
        if (hi < 0 || lo < 0) throw "malformed GUID literal";
        g.bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (b != 16) throw "malformed GUID literal";
    return g;
}

}  // namespace orv

template <>
struct std::hash<orv::Guid> {
    size_t operator()(const orv::Guid& g) const noexcept {
        size_t h = 1469598103934665603ull;
        for (auto b : g.bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
