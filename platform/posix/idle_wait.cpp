// The idle wait between passes of the countdown: on the terminal's keys, the
// signals, the output queue's room, the launch alarm and the timer of the
// clock's seconds, which wakes a little before the launch second so that the
// wait can follow the clock to it.
#include <cerrno>
#include <ctime>

#include <poll.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/timerfd.h>
#endif

#include "platform/posix/key_input.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

struct timespec realtime() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

constexpr long second_ns = 1000000000L;

#ifdef __linux__
// Beyond the next second: only a backstop for a second timer that did not
// fire, as under a time-faking preload that does not know timerfd.
constexpr long margin_ms = 20;
#else
constexpr long margin_ms = 1;  // poll's own wait is all there is
#endif

// How long before the launch second the wait ends, to follow the clock to it:
// about what a wake from an idle processor takes.
constexpr long early_ns = 300000;

// Milliseconds to the next second of the clock, rounded up, and the margin.
int second_timeout(bool early) {
    long nanoseconds_left = second_ns - realtime().tv_nsec;
    if (early) nanoseconds_left = nanoseconds_left > early_ns ? nanoseconds_left - early_ns : 0;
    return static_cast<int>(nanoseconds_left / 1000000L + (early ? 0 : margin_ms));
}

int smaller_timeout(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

#ifdef __linux__
int timer = -2;  // -2: not yet made; -1: none to be had

// A timer that fires when the next second of CLOCK_REALTIME begins (early_ns
// before it when early), and at once when the clock is set.
int second_timer(bool early) {
    if (timer == -2) timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) return -1;
    struct itimerspec next {};
    next.it_value.tv_sec = realtime().tv_sec + 1;
    if (early) {
        next.it_value.tv_sec -= 1;
        next.it_value.tv_nsec = second_ns - early_ns;
    }
    if (timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr) != 0) return -1;
    return timer;
}

void drain_timer(int fd) {
    unsigned long long expirations = 0;
    // ECANCELED tells of a clock step; either way the wait is over.
    [[maybe_unused]] const ssize_t got = read(fd, &expirations, sizeof expirations);
}
#endif

}  // namespace

namespace posix {

void close_second_timer() {
#ifdef __linux__
    if (timer >= 0) close(timer);
    timer = -2;  // made again when a wait needs it
#endif
}

void wait_for(int timeout, Clock clock) {
    // The terminal, watched for room only while output waits for it.
    const int output = output_waiting() ? terminal_fd() : -1;
    // The launch alarm matters only when it wakes the machine from sleep;
    // the ordinary timer has fired by then too, but it is drained here.
    struct pollfd watched[5] = {{key_input_fd(), POLLIN, 0}, {wake_fd(), POLLIN, 0}, {output, POLLOUT, 0},
                                {launch_alarm_fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 4;
    const bool early = clock == Clock::early;
#ifdef __linux__
    if (clock != Clock::none && (watched[4].fd = second_timer(early)) >= 0) count = 5;
#endif
    if (clock != Clock::none) timeout = smaller_timeout(timeout, second_timeout(early));
    const int ready = poll(watched, count, timeout);
    if (ready < 0 && errno != EINTR) terminal_lost();
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) terminal_lost();
#ifdef __linux__
    if (count == 5 && (watched[4].revents & POLLIN)) drain_timer(watched[4].fd);
#endif
    if (watched[3].revents & POLLIN) drain_launch_alarm();
    if (watched[2].revents & POLLOUT) flush_console();
    service_signals();
}

}  // namespace posix

void wait_for_event(ClockReading launch) {
    posix::pull_keys();
    if (posix::first_key() != 0) return;
    const bool launch_next = launch != 0 && launch == realtime().tv_sec + 1;
    posix::wait_for(posix::key_settle_timeout(), launch_next ? posix::Clock::early : posix::Clock::next_second);
    if (!launch_next) return;
    // The last stretch to the launch second on the clock itself, once: only
    // when the wait ended for it, not for a key or a signal.
    posix::pull_keys();
    const struct timespec now = realtime();
    if (posix::first_key() != 0 || now.tv_sec >= launch || now.tv_nsec < second_ns - 2 * early_ns) return;
    while (realtime().tv_sec < launch) {
    }
}

}  // namespace zarn::platform
