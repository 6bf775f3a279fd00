// The smoke run: with ORV_BENCH_SMOKE set (to anything but "0"), every
// benchmark runs once over a small share of its data, which proves that it
// still runs end to end; its figures then mean nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace orv::bench {

inline bool smokeRun() {
    const char* s = std::getenv("ORV_BENCH_SMOKE");
    return s && *s && std::string_view(s) != "0";
}
// `full` rows, records or jobs; a hundredth of them (at least `least`) in a smoke run.
inline int sized(int full, int least = 2) { return smokeRun() ? std::max(least, full / 100) : full; }
// `full` iterations; one in a smoke run.
inline int64_t iterations(int64_t full) { return smokeRun() ? 1 : full; }

}  // namespace orv::bench
