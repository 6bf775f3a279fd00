// Waiting in tests for what another thread or process makes happen. A test
// goes on as soon as the awaited thing has come; kHangGuard only ends a wait
// that a fault would make endless, with the test's own message and well before
// ctest's time-out (600 s), so no outcome depends on how fast the machine is.
#pragma once

#include <chrono>
#include <thread>

namespace orv::test {

inline constexpr std::chrono::seconds kHangGuard{120};

// Asks `done` until it holds, `pause` apart, for kHangGuard at most: whether it held.
template <class Done>
bool eventually(Done&& done, std::chrono::microseconds pause = std::chrono::milliseconds(5)) {
    const auto guard = std::chrono::steady_clock::now() + kHangGuard;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= guard) return false;
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace orv::test
