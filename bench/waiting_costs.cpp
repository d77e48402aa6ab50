#include "bench/waiting_costs.h"

#include <unistd.h>

#include <cmath>
#include <string>
#include <thread>

#include "bench/clock.h"
#include "bench/install.h"
#include "bench/proc_stats.h"
#include "bench/zarn_session.h"

namespace zarn::bench {
namespace {

// Samples a running session over seconds of its waiting. Wake-ups are the
// voluntary switches of its processes and, for a waiter that starts programs,
// one for each process made meanwhile (one that comes and goes wakes at least
// once); that count is the system's, so take the figure on a quiet machine.
Idle sample_idle(pid_t session, int seconds, bool starts_programs) {
    const GroupCost before = cost_of_session(session);
    const double began = realtime();
    sleep(static_cast<unsigned>(seconds));
    const GroupCost after = cost_of_session(session);
    const double wall = realtime() - began;
    Idle idle;
    idle.cpu_percent = 100.0 * (after.cpu_seconds - before.cpu_seconds) / wall;
    const long made = starts_programs ? after.forks - before.forks : 0;
    idle.wakeups_per_second = static_cast<double>(after.switches - before.switches + made) / wall;
    return idle;
}

}  // namespace

// Every waiter waits two hours, and is sampled after it has settled.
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
        e2e::PtySession s(launch);
        s.settle(1500ms);  // past its start-up
        std::thread reader([&] { s.settle(std::chrono::seconds(seconds + 1)); });
        out[w] = sample_idle(s.pid(), seconds, w == watch_waiter || w == loop_waiter);
        reader.join();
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
