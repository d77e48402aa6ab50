#include "bench/launch_lateness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "bench/atd.h"
#include "bench/clock.h"
#include "bench/install.h"
#include "bench/zarn_session.h"
#include "bench/zones.h"

namespace zarn::bench {
namespace {

// One launch of zarn, due at the wall-clock minute three seconds ahead in a
// zone a whole number of seconds east of UTC; Down brings it there. With
// stopped, the terminal takes no output from then on, as after Ctrl-S.
std::optional<double> zarn_launch(double& due, bool stopped) {
    const long long now = static_cast<long long>(realtime());
    // Puts now + 3 on a whole minute of the zone: at second 10, east is 47 and 10 + 3 + 47 = 60.
    // Adding 60 before the last % matters at seconds 58 and 59, where 57 - now % 60 is negative;
    // at 58, east is 59 and 58 + 3 + 59 = 120.
    const int east = static_cast<int>((57 - now % 60 + 60) % 60);
    due = static_cast<double>(now + 3);
    Install install;
    e2e::PtySession s(zarn_program(install, {"LOGON", wall_clock_in(2, east)}, zone_east(east)));
    s.wait_until([&] { return status_screen_complete(s); });
    // Stopped only after the status screen is complete, since that wait itself needs the
    // terminal's output.
    if (stopped) s.stop_output();
    s.send("\x1B[B");
    s.wait_exit(10s);
    return host_started(install);
}

pid_t spawn(const std::string& dir, const std::vector<std::string>& argv) {
    const pid_t child = fork();
    if (child == 0) {
        // Changing directory first lets the relative ./telix.exe resolve inside the install. The
        // child leaves by _exit, so it does not flush stdio buffers copied from the parent.
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return child;
}

// One launch of a baseline program, due two seconds ahead, started at a
// random point of a second as a user would.
std::optional<double> baseline_launch(Kind kind, double& due) {
    Install install;
    usleep(static_cast<useconds_t>(std::rand() % 1000000));
    // Read after the random sleep, so the sleep does not eat into the lead. Dropping the fraction
    // leaves between one and two seconds: at 100.7 the launch is due at 102, 1.3 s ahead.
    const long long at = static_cast<long long>(realtime()) + 2;
    due = static_cast<double>(at);
    const std::string t = std::to_string(at);
    std::vector<std::string> argv;
    if (kind == floor_kind) argv = {BARE_EXEC, t, "./telix.exe", "/sLOGON"};
    if (kind == busy_kind) argv = {BUSY_LOOP, t, "./telix.exe", "/sLOGON"};
    if (kind == sleep_kind)
        argv = {"/bin/bash", "-c", "T=" + t + "; sleep $((T - $(date +%s))); exec ./telix.exe /sLOGON"};
    const pid_t child = spawn(install.path(), argv);
    int status = 0;
    waitpid(child, &status, 0);
    return host_started(install);
}

void count_launch(Launches& l, const std::optional<double>& started, double due) {
    // With due at 100, a start at 100.004 counts as 4 ms late, while 99.999, 101.0 and no start at
    // all are misses and add no lateness.
    if (!started || *started < due || *started >= due + 1) {
        ++l.missed;
        return;
    }
    l.lateness.values.push_back((*started - due) * 1e3);
}

}  // namespace

Rounds launch_rounds(int rounds) {
    Rounds r;
    std::mt19937 shuffle(static_cast<unsigned>(time(nullptr)));
    for (int round = 0; round < rounds; ++round) {
        std::array<Kind, kinds> order = {zarn_kind, floor_kind, busy_kind, sleep_kind, stopped_kind};
        std::shuffle(order.begin(), order.end(), shuffle);
        // -1 marks a kind that missed its second in this round.
        double late[kinds] = {-1, -1, -1, -1, -1};
        for (const Kind kind : order) {
            double due = 0;
            const bool of_zarn = kind == zarn_kind || kind == stopped_kind;
            const std::optional<double> started =
                of_zarn ? zarn_launch(due, kind == stopped_kind) : baseline_launch(kind, due);
            // A miss adds no value, so comparing sizes tells whether back() belongs to this launch
            // or to an earlier round.
            const std::size_t before = r.of[kind].lateness.values.size();
            count_launch(r.of[kind], started, due);
            if (r.of[kind].lateness.values.size() > before) late[kind] = r.of[kind].lateness.values.back();
        }
        // A round gives a ratio only when both kinds hit their second; the floor must be above
        // zero because it is the divisor.
        if (late[zarn_kind] >= 0 && late[floor_kind] > 0)
            r.zarn_to_floor.values.push_back(late[zarn_kind] / late[floor_kind]);
        std::fprintf(stderr, "  round %d of %d\n", round + 1, rounds);
    }
    return r;
}

// at(1) runs jobs only at whole minutes: all of them are due at the next one.
Launches at_jobs(int count, std::string& why_not) {
    Launches result;
    // Has to live until the jobs have started, as a daemon started here is ended when this goes
    // out of scope.
    const AtDaemon atd;
    if (!atd.ready()) {
        why_not = atd.why_not();
        return result;
    }
    while (static_cast<long long>(realtime()) % 60 > 50) usleep(200000);
    // The wait above ends at second 50 or earlier in a minute, which leaves at least nine seconds
    // to queue the jobs before they are due.
    const long long due = (static_cast<long long>(realtime()) / 60 + 1) * 60;
    const time_t due_time = static_cast<time_t>(due);
    struct tm local {};
    localtime_r(&due_time, &local);
    char when[16];
    std::strftime(when, sizeof when, "%H:%M", &local);
    std::vector<std::unique_ptr<Install>> installs;
    for (int i = 0; i < count; ++i) {
        installs.push_back(std::make_unique<Install>());
        if (!queue_at("cd " + installs.back()->path() + " && exec ./telix.exe /sLOGON", when)) {
            why_not = "at refused the job";
            return result;
        }
    }
    // A job with no start logged 30 s after the due second is given up and counted as missed.
    const double give_up = static_cast<double>(due) + 30;
    auto all_started = [&] {
        for (const auto& install : installs)
            if (!host_started(*install)) return false;
        return true;
    };
    while (realtime() < give_up && !all_started()) usleep(100000);
    for (const auto& install : installs) count_launch(result, host_started(*install), static_cast<double>(due));
    return result;
}

}  // namespace zarn::bench
