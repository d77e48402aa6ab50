// Wall-clock times and time zones that put a launch at a chosen second.
#pragma once

#include <string>

namespace zarn::bench {

// hh:mm of the wall clock `minutes` from now, for a zone `east` seconds east of UTC.
std::string wall_clock_in(int minutes, int east);

// The TZ value of a zone `seconds` east of UTC.
std::string zone_east(int seconds);

}  // namespace zarn::bench
