// The launch time: read from the launch-time text, placed on the clock, and
// moved by the adjust keys.
#pragma once

#include <cstdint>

#include "launcher/zarn_types.h"

namespace zarn {

struct RequestedTime {
    std::int16_t hours;
    std::int16_t minutes;
};

// Reads hours and minutes from a launch-time text such as "6:30"; never fails.
RequestedTime read_launch_text(const char* text);

// The Julian Day Number of a Gregorian date.
std::int32_t day_number(std::int16_t day, std::int16_t month, std::int16_t year);

// Sets launch to the reading at which the local wall clock next shows the
// requested time: today, or on the next day when that has passed.
void compute_launch_time(ClockReading& launch, const char* text);

// Moves launch by a minute (Up, Down) or an hour (PgUp, PgDn); 1 for other keys.
std::int16_t adjust_launch_time(ClockReading& launch, KeyCode key);

}  // namespace zarn
