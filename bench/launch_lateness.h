// How late after its second the host starts, launched by zarn and by the
// alternatives: rounds with every kind once in random order, and at(1) jobs.
#pragma once

#include <string>

#include "bench/stats.h"

namespace zarn::bench {

enum Kind { zarn_kind, floor_kind, busy_kind, sleep_kind, stopped_kind, kinds };
inline constexpr const char* kind_names[kinds] = {"zarn", "floor", "busy loop", "sleep idiom", "zarn, output stopped"};

struct Launches {
    Stats lateness;  // ms after the due second
    int missed = 0;  // early, late by a second or more, or never
};

struct Rounds {
    Launches of[kinds];
    Stats zarn_to_floor;  // zarn's lateness over the floor's, round by round
};

// Launches in rounds, every kind once a round in random order.
Rounds launch_rounds(int rounds);

// count at(1) jobs, all due at the next whole minute; why_not says why there
// are none when at(1) cannot take them.
Launches at_jobs(int count, std::string& why_not);

}  // namespace zarn::bench
