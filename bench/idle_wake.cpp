// How late the idle wait wakes after each second boundary, and what the
// waiting costs. Runs the terminal platform in a pseudo-terminal of its own
// and prints median and maximum lateness, CPU share and wake-ups per second.
//   idle_wake [SECONDS]   (default 22)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/clock.h"
#include "platform/platform.h"

namespace {

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// In the pseudo-terminal: waits through the seconds and reports on fd out.
[[noreturn]] void measure(int seconds, int out) {
    zarn::platform::start();
    zarn::platform::wait_for_event();  // line up on a second boundary
    std::vector<double> late_us;
    const double began = zarn::bench::monotonic();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    int wakes = 0;
    while (static_cast<int>(late_us.size()) < seconds) {
        zarn::platform::wait_for_event();
        ++wakes;
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        late_us.push_back(t.tv_nsec / 1e3);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double wall = zarn::bench::monotonic() - began;
    const double cpu = seconds_of(after.ru_utime) - seconds_of(before.ru_utime) + seconds_of(after.ru_stime) -
                       seconds_of(before.ru_stime);
    std::sort(late_us.begin(), late_us.end());
    dprintf(out,
            "idle wait over %d seconds\n"
            "  lateness after the second boundary: median %.1f us, maximum %.1f us\n"
            "  CPU while waiting: %.4f%% of one core (%.3f ms in %.1f s)\n"
            "  wake-ups: %.2f per second; voluntary context switches: %.2f per second\n",
            seconds, late_us[late_us.size() / 2], late_us.back(), 100.0 * cpu / wall, cpu * 1e3, wall, wakes / wall,
            static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / wall);
    zarn::platform::end_program(0);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 22;
    int report[2];
    if (pipe(report) != 0) return 1;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return 1;
    if (child == 0) {
        close(report[0]);
        setenv("TERM", "xterm", 1);
        measure(seconds, report[1]);
    }
    close(report[1]);
    char bytes[4096];
    // Keep the terminal drained, then print the child's report.
    for (;;) {
        if (read(master, bytes, sizeof bytes) <= 0) break;
    }
    ssize_t got = 0;
    while ((got = read(report[0], bytes, sizeof bytes)) > 0) fwrite(bytes, 1, static_cast<std::size_t>(got), stdout);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
