#include <ctime>

#include "platform/platform.h"

namespace zarn::platform {

ClockReading clock_now() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<ClockReading>(now.tv_sec);
}

}  // namespace zarn::platform
