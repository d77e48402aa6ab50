// The clocks the benchmarks read, in seconds.
#pragma once

#include <ctime>

namespace zarn::bench {

// The wall clock, for figures tied to its seconds.
inline double realtime() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// A clock that nothing sets, for durations.
inline double monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Milliseconds from began, a reading of monotonic(), to now.
inline double milliseconds_since(double began) { return (monotonic() - began) * 1e3; }

}  // namespace zarn::bench
