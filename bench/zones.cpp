/*
 * Works out clock times and TZ values from offsets in seconds.
 */
#include "bench/zones.h"

#include <cstdio>

#include "bench/clock.h"

namespace zarn::bench {

std::string wall_clock_in(int minutes, int east) {
    const long long local = static_cast<long long>(realtime()) + east + minutes * 60;
    char text[8];
    // At 23:30 UTC, 120 minutes and east 0 give "1:30": the hour wraps at 24 and seconds are
    // dropped.
    std::snprintf(text, sizeof text, "%lld:%02lld", local / 3600 % 24, local / 60 % 60);
    return text;
}

std::string zone_east(int seconds) {
    char tz[24];
    // POSIX counts TZ offsets westward, hence the minus: 5 gives "ZZZ-0:00:05".
    std::snprintf(tz, sizeof tz, "ZZZ-0:00:%02d", seconds);
    return tz;
}

}  // namespace zarn::bench
