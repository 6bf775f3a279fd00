// The session token of the display server: random bytes from the kernel as
// hexadecimal text, and a comparison whose time does not depend on where two
// texts first differ, so that a caller cannot find the token byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace orv::display {

// 32 random bytes as 64 hexadecimal digits; raises when the kernel gives none.
std::string makeToken();

// True when the two texts are equal; the time taken depends only on their lengths.
bool sameToken(std::string_view given, std::string_view expected) noexcept;

}  // namespace orv::display
