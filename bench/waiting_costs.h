// What waiting costs: the CPU share and wake-ups of zarn and of the other
// waiters while they wait, and how late zarn's clock text follows the clock.
#pragma once

#include <array>

#include "bench/stats.h"

namespace zarn::bench {

struct Idle {
    double cpu_percent = -1;
    double wakeups_per_second = -1;
    double seconds = 0;      // the span sampled
    bool by_rusage = false;  // CPU from the rusage of two runs; wake-ups with the processes made
};

enum Waiter { zarn_waiter, sleep_waiter, watch_waiter, loop_waiter, busy_waiter, waiters };
inline constexpr const char* waiter_names[waiters] = {"zarn", "sleep idiom", "watch -n1 date", "date loop",
                                                      "busy loop"};

// The longest a waiter is sampled for.
inline constexpr int most_seconds = 60;

// Each waiter alone in a terminal of its own, sampled over seconds or more of
// its waiting; a waiter whose program is not installed keeps cpu_percent -1.
std::array<Idle, waiters> waiting_costs(int seconds);

// How late zarn's clock text changes after each of that many second boundaries, in ms.
Stats clock_text_lateness(int seconds);

}  // namespace zarn::bench
