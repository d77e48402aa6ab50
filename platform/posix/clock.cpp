/*
 * Reads two clocks: the wall clock in whole seconds, its fraction dropped, and the monotonic clock
 * in nanoseconds, which setting the date does not move.
 */
#include <ctime>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {

ClockReading clock_now() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<ClockReading>(now.tv_sec);
}

namespace posix {

std::chrono::nanoseconds monotonic_now() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace posix
}  // namespace zarn::platform
