#include "bench/waiting_costs.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "bench/clock.h"
#include "bench/install.h"
#include "bench/proc_stats.h"
#include "bench/zarn_session.h"

namespace zarn::bench {
namespace {

// Samples a running session over seconds or more of its waiting: the CPU
// time of its processes from schedstat, and its wake-ups, the voluntary
// switches of its processes and, for a waiter that starts programs, one for
// each process made meanwhile (one that comes and goes wakes at least once);
// that count is the system's, so take the figure on a quiet machine. Both
// ends of the span are read on the clock, so the whole seconds slept between
// readings take nothing from the figures; the span goes on until the wake-ups
// are counted to a tenth, ten of them or none.
Idle sample_idle(pid_t session, int seconds, bool starts_programs) {
    const GroupCost before = cost_of_session(session);
    const double began = monotonic();
    Idle idle;
    for (int slept = 1;; ++slept) {
        sleep(1);
        const GroupCost after = cost_of_session(session);
        idle.seconds = monotonic() - began;
        const long wakes = after.switches - before.switches + (starts_programs ? after.forks - before.forks : 0);
        idle.cpu_percent = 100.0 * (after.cpu_seconds - before.cpu_seconds) / idle.seconds;
        idle.wakeups_per_second = static_cast<double>(wakes) / idle.seconds;
        if ((slept >= seconds && (wakes == 0 || wakes >= 10)) || slept >= most_seconds) return idle;
    }
}

struct Life {
    double seconds = 0;      // from the terminal's making to the program's kill
    double cpu_seconds = 0;  // its own and that of the children it waited for, from its rusage
};

// Runs a waiter in a terminal of its own, calls while_waiting once it has
// settled, with the terminal drained meanwhile, then ends it.
Life run_waiter(const e2e::Launch& launch, const std::function<void(pid_t)>& while_waiting) {
    const double made = monotonic();
    e2e::PtySession s(launch);
    s.settle(1500ms);  // past its start-up
    std::atomic<bool> sampled{false};
    std::thread reader([&] {
        while (!sampled) s.settle(100ms);
    });
    while_waiting(s.pid());
    sampled = true;
    reader.join();
    Life life;
    life.seconds = monotonic() - made;
    kill(s.pid(), SIGKILL);
    s.wait_exit(10s);
    life.cpu_seconds = static_cast<double>(s.cpu_time().count()) / 1e6;
    return life;
}

}  // namespace

// Every waiter waits two hours, and is sampled after it has settled. The
// programs that a waiter starts end before they can be sampled, and /proc
// gives their time only in ticks of 10 ms; for such a waiter the CPU share is
// the rusage of a run through the sampling less that of a run to its
// settling, to the microsecond.
std::array<Idle, waiters> waiting_costs(int seconds) {
    std::array<Idle, waiters> out;
    const std::string later = std::to_string(static_cast<long long>(realtime()) + 7200);
    for (int w = 0; w < waiters; ++w) {
        Install install;
        e2e::Launch launch = zarn_due_later(install);
        if (w == sleep_waiter) launch.argv = {"/bin/bash", "-c", "sleep 7200; exec ./telix.exe /sLOGON"};
        if (w == watch_waiter) launch.argv = {"/usr/bin/watch", "-n1", "date"};
        if (w == loop_waiter) launch.argv = {"/bin/bash", "-c", "while :; do date; sleep 1; done"};
        if (w == busy_waiter) launch.argv = {BUSY_LOOP, later, "./telix.exe", "/sLOGON"};
        if (w != zarn_waiter && access(launch.argv[0].c_str(), X_OK) != 0) continue;
        const bool starts_programs = w == watch_waiter || w == loop_waiter;
        Idle& idle = out[w];
        const Life sampled = run_waiter(launch, [&](pid_t p) { idle = sample_idle(p, seconds, starts_programs); });
        if (!starts_programs) continue;
        const Life settled = run_waiter(launch, [](pid_t) {});
        idle.cpu_percent = 100.0 * (sampled.cpu_seconds - settled.cpu_seconds) / (sampled.seconds - settled.seconds);
        idle.by_rusage = true;
    }
    return out;
}

Stats clock_text_lateness(int seconds) {
    Install install;
    const auto s = waiting_zarn(install);
    std::string shown = s->text_at(5, 32, 24);
    s->wait_until([&] { return s->text_at(5, 32, 24) != shown; }, 2s);
    shown = s->text_at(5, 32, 24);
    Stats lateness;
    while (static_cast<int>(lateness.values.size()) < seconds) {
        if (!s->wait_until([&] { return s->text_at(5, 32, 24) != shown; }, 2s)) break;
        const double arrived = realtime();
        shown = s->text_at(5, 32, 24);
        if (std::stoi(shown.substr(17, 2)) == static_cast<long long>(arrived) % 60)
            lateness.values.push_back((arrived - std::floor(arrived)) * 1e3);
    }
    return lateness;
}

}  // namespace zarn::bench
