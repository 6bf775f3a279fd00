/*
 * Builds the session token from 32 kernel bytes, two hex digits each, and checks a presented token
 * against it.
 */
#include "platform/display/token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/com/com_error.h"

namespace orv::display {

std::string makeToken() {
    std::array<unsigned char, 32> bytes{};
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        // A signal can interrupt the call before it gives any bytes. A short read only advances
        // got, so the loop asks again for the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ComError(vberr::InvalidCall, "the kernel gave no random bytes for the session token", "display");
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool sameToken(std::string_view given, std::string_view expected) noexcept {
    // Every byte of the expected token is compared, whatever the given one holds.
    unsigned diff = given.size() == expected.size() ? 0u : 1u;
    for (size_t i = 0; i < expected.size(); ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        diff |= g ^ static_cast<unsigned char>(expected[i]);
    }
    // An empty expected token matches nothing, not even an empty given one.
    return diff == 0 && !expected.empty();
}

}  // namespace orv::display
