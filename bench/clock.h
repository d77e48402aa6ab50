// The clock the benchmarks read, in seconds.
#pragma once

#include <ctime>

namespace zarn::bench {

// The wall clock, for figures tied to its seconds.
inline double realtime() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Milliseconds from began, a reading of realtime(), to now.
inline double milliseconds_since(double began) { return (realtime() - began) * 1e3; }

}  // namespace zarn::bench
