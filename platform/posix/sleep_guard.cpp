// The launch kept across the machine's sleep: an alarm on the clock that
// wakes a suspended machine where the system permits it, else the login
// manager's inhibitor.
#include <cerrno>
#include <ctime>

#include <unistd.h>
#ifdef __linux__
#include <sys/timerfd.h>
#endif

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

// Read by the signal handlers.
volatile int alarm_timer = -2;  // -2: not yet made; -1: not permitted
bool inhibitor_asked = false;
bool inhibitor_held = false;

#ifdef __linux__
bool arm_alarm(ClockReading launch) {
    if (alarm_timer == -2) alarm_timer = timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK);
    if (alarm_timer < 0) return false;
    struct itimerspec at {};
    at.it_value.tv_sec = static_cast<time_t>(launch);
    // Cancelled on a clock step, as the second timer is: the wait ends and
    // the countdown looks at the clock again.
    if (timerfd_settime(alarm_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0) return true;
    close(alarm_timer);
    alarm_timer = -1;
    return false;
}
#else
bool arm_alarm(ClockReading) { return false; }
#endif

}  // namespace

SleepGuard guard_from_sleep(ClockReading launch, const char* why) {
    if (arm_alarm(launch)) return SleepGuard::wakes;
    if (!inhibitor_asked) {
        inhibitor_asked = true;
        inhibitor_held = posix::take_sleep_inhibitor(why);
    }
    return inhibitor_held ? SleepGuard::held_off : SleepGuard::none;
}

ClockReading time_asleep() {
#ifdef __linux__
    // The boot-time clock goes on while the machine sleeps; the monotonic
    // one stands still.
    struct timespec boot {}, monotonic {};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    return static_cast<ClockReading>(boot.tv_sec - monotonic.tv_sec);
#else
    return 0;
#endif
}

namespace posix {

int launch_alarm_fd() { return alarm_timer; }

void drain_launch_alarm() {
    unsigned long long expirations = 0;
    // ECANCELED tells of a clock step; the alarm stays set for the launch.
    [[maybe_unused]] const ssize_t got = read(alarm_timer, &expirations, sizeof expirations);
}

void drop_sleep_guard() {
    const int timer = alarm_timer;
    if (timer >= 0) {
        alarm_timer = -1;
        close(timer);
    }
    release_sleep_inhibitor();
}

}  // namespace posix
}  // namespace zarn::platform
