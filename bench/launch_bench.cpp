// Measures zarn against the alternatives a user has: a literal busy-polling
// loop, the shell's sleep idiom, and at(1). Prints one table.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/key_decoder.h"
#include "tests/e2e/pty_session.h"

namespace {

namespace fs = std::filesystem;
using zarn::e2e::Launch;
using zarn::e2e::PtySession;
using namespace std::chrono_literals;

double realtime() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Stats {
    std::vector<double> values;  // milliseconds, or whatever the row says
    bool empty() const { return values.empty(); }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

// A directory with the stand-in host as telix.exe, telix.cnf and one script.
struct Install {
    explicit Install(const std::string& cnf = "scriptdir \"scripts/\"\n") {
        char pattern[] = "/tmp/zarn-bench-XXXXXX";
        path = mkdtemp(pattern);
        fs::copy_file(FAKE_TELIX, path + "/telix.exe");
        fs::create_directories(path + "/scripts");
        std::ofstream(path + "/scripts/LOGON.slc");
        std::ofstream(path + "/telix.cnf", std::ios::binary) << cnf;
    }
    ~Install() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // When the host started, from its log; nullopt when it has not.
    std::optional<double> host_started() const {
        std::ifstream log(path + "/host.log");
        std::string line;
        while (std::getline(log, line))
            if (line.rfind("started=", 0) == 0) return std::stod(line.substr(8));
        return std::nullopt;
    }
    std::string path;
};

Launch zarn(const Install& install, const std::vector<std::string>& args, const std::string& tz) {
    Launch launch;
    launch.argv = {ZARN_BINARY};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.dir = install.path;
    launch.env = {"TERM=xterm-256color", "TZ=" + tz, "PATH=/usr/bin:/bin", "HOME=/tmp"};
    return launch;
}

bool status_screen_complete(const PtySession& s) {
    return s.text_at(24, 5, 3) == "ESC" && s.text_at(5, 32, 3) != "   " && s.text_at(7, 32, 7) == "scripts";
}

// hh:mm of the wall clock `minutes` from now, for a zone `east` seconds east of UTC.
std::string wall_clock_in(int minutes, int east) {
    const long long local = static_cast<long long>(realtime()) + east + minutes * 60;
    char text[8];
    std::snprintf(text, sizeof text, "%lld:%02lld", local / 3600 % 24, local / 60 % 60);
    return text;
}

std::string zone_east(int seconds) {
    char tz[24];
    std::snprintf(tz, sizeof tz, "ZZZ-0:00:%02d", seconds);
    return tz;
}

struct Cost {
    double cpu_seconds = 0;
    long voluntary_switches = 0;
};

Cost cost_of(pid_t pid) {
    Cost cost;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) { stime = std::stoll(field); break; }
    }
    cost.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    // schedstat counts the time on a CPU in nanoseconds, finer than the ticks of stat.
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long on_cpu_ns = 0;
    if (schedstat >> on_cpu_ns) cost.cpu_seconds = static_cast<double>(on_cpu_ns) / 1e9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) cost.voluntary_switches = std::stol(line.substr(24));
    return cost;
}

long peak_rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// --- zarn ------------------------------------------------------------------

// Launches one after another. Each runs in a zone a whole number of seconds
// east of UTC, chosen so that its next wall-clock minute begins three seconds
// ahead; Down brings the launch time to that minute.
Stats zarn_launch_lateness(int count) {
    Stats lateness;
    for (int i = 0; i < count; ++i) {
        const long long now = static_cast<long long>(realtime());
        const int east = static_cast<int>((57 - now % 60 + 60) % 60);
        Install install;
        PtySession s(zarn(install, {"LOGON", wall_clock_in(2, east)}, zone_east(east)));
        s.wait_until([&] { return status_screen_complete(s); });
        s.send("\x1B[B");
        s.wait_exit(10s);
        const std::optional<double> started = install.host_started();
        if (!started) continue;
        const double due = std::floor(*started);
        if ((static_cast<long long>(due) + east) % 60 != 0) continue;  // not the boundary aimed at
        lateness.values.push_back((*started - due) * 1e3);
    }
    return lateness;
}

struct ClockAndIdle {
    Stats text_lateness;
    double cpu_percent = 0;
    double wakeups_per_second = 0;
};

ClockAndIdle zarn_clock_and_idle(int seconds) {
    Install install;
    PtySession s(zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0"));
    s.wait_until([&] { return status_screen_complete(s); });
    std::string shown = s.text_at(5, 32, 24);
    s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 2s);
    shown = s.text_at(5, 32, 24);
    const Cost before = cost_of(s.pid());
    const double began = realtime();
    ClockAndIdle result;
    while (static_cast<int>(result.text_lateness.values.size()) < seconds) {
        if (!s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 2s)) break;
        const double arrived = realtime();
        shown = s.text_at(5, 32, 24);
        const int second = std::stoi(shown.substr(17, 2));
        if (second == static_cast<long long>(arrived) % 60) result.text_lateness.values.push_back((arrived - std::floor(arrived)) * 1e3);
    }
    const Cost after = cost_of(s.pid());
    const double wall = realtime() - began;
    result.cpu_percent = 100.0 * (after.cpu_seconds - before.cpu_seconds) / wall;
    result.wakeups_per_second = static_cast<double>(after.voluntary_switches - before.voluntary_switches) / wall;
    return result;
}

struct StartUp {
    Stats milliseconds;
    Stats peak_rss_kib;
};

StartUp zarn_start_up(int count, const std::string& cnf = "scriptdir \"scripts/\"\n") {
    Install install(cnf);
    StartUp result;
    for (int i = 0; i < count; ++i) {
        const double began = realtime();
        PtySession s(zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0"));
        s.wait_until([&] { return status_screen_complete(s); }, 60s);
        result.milliseconds.values.push_back((realtime() - began) * 1e3);
        result.peak_rss_kib.values.push_back(static_cast<double>(peak_rss_kib(s.pid())));
    }
    return result;
}

Stats zarn_pgup_response(int count) {
    Install install;
    PtySession s(zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0"));
    s.wait_until([&] { return status_screen_complete(s); });
    Stats response;
    for (int i = 0; i < count; ++i) {
        const std::string before = s.text_at(6, 32, 24);
        const double sent = realtime();
        s.send("\x1B[5~");
        s.wait_until([&] { return s.text_at(6, 32, 24) != before; });
        response.values.push_back((realtime() - sent) * 1e3);
        s.settle(20ms);
    }
    return response;
}

Stats zarn_esc_response(int count) {
    Install install;
    Stats response;
    for (int i = 0; i < count; ++i) {
        PtySession s(zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0"));
        s.wait_until([&] { return status_screen_complete(s); });
        const double sent = realtime();
        s.send("\x1B");
        s.wait_until([&] { return s.text_at(5, 25, 4) == "ZARN"; });
        response.values.push_back((realtime() - sent) * 1e3);
    }
    return response;
}

// From a 60x20 window to 80x25 and back: the resize until the screen is whole.
Stats zarn_resize_repaint(int count) {
    Install install;
    PtySession s(zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0"));
    s.wait_until([&] { return status_screen_complete(s); });
    Stats response;
    for (int i = 0; i < count; ++i) {
        s.resize(20, 60);
        s.wait_until([&] { return s.text_at(20, 1, 6) == "Window"; });
        s.settle(20ms);
        const double sent = realtime();
        s.resize(25, 80);
        s.wait_until([&] { return status_screen_complete(s) && s.text_at(1, 70, 4) == "name"; });
        response.values.push_back((realtime() - sent) * 1e3);
        s.settle(20ms);
    }
    return response;
}

// --- baselines -------------------------------------------------------------

pid_t spawn(const std::string& dir, const std::vector<std::string>& argv) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return child;
}

struct Baseline {
    Stats lateness;
    double cpu_percent = -1;
    double wakeups_per_second = -1;
};

// Runs one launch after another, each due two seconds ahead.
Baseline sequential(int count, const std::function<std::vector<std::string>(long long due)>& command) {
    Baseline result;
    double cpu = 0, wall = 0;
    long switches = 0;
    for (int i = 0; i < count; ++i) {
        Install install;
        // Start at a random point of a second, as a user would.
        usleep(static_cast<useconds_t>(std::rand() % 1000000));
        const long long due = static_cast<long long>(realtime()) + 2;
        const double began = realtime();
        const pid_t child = spawn(install.path, command(due));
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        wall += realtime() - began;
        cpu += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        switches += usage.ru_nvcsw;
        if (const auto started = install.host_started()) result.lateness.values.push_back((*started - due) * 1e3);
    }
    result.cpu_percent = 100.0 * cpu / wall;
    result.wakeups_per_second = static_cast<double>(switches) / wall;
    return result;
}

Baseline busy_loop(int count) {
    return sequential(count, [](long long due) {
        return std::vector<std::string>{BUSY_LOOP, std::to_string(due), "./telix.exe", "/sLOGON"};
    });
}

Baseline bare_exec(int count) {
    return sequential(count, [](long long due) {
        return std::vector<std::string>{BARE_EXEC, std::to_string(due), "./telix.exe", "/sLOGON"};
    });
}

Baseline shell_sleep(int count) {
    return sequential(count, [](long long due) {
        return std::vector<std::string>{"/bin/bash", "-c",
                                        "T=" + std::to_string(due) + "; sleep $((T - $(date +%s))); exec ./telix.exe /sLOGON"};
    });
}

// at(1) runs jobs only at whole minutes: all of them are due at the next one.
std::optional<Baseline> at_jobs(int count, std::string& why_not) {
    if (system("command -v at >/dev/null 2>&1 && command -v atd >/dev/null 2>&1") != 0) {
        why_not = "the Debian package at is not installed";
        return std::nullopt;
    }
    if (system("pgrep -x atd >/dev/null 2>&1 || atd >/dev/null 2>&1") != 0) {
        why_not = "atd could not be started (it needs root)";
        return std::nullopt;
    }
    while (static_cast<long long>(realtime()) % 60 > 50) usleep(200000);
    const long long due = (static_cast<long long>(realtime()) / 60 + 1) * 60;
    const time_t due_time = static_cast<time_t>(due);
    struct tm local {};
    localtime_r(&due_time, &local);
    char when[16];
    std::strftime(when, sizeof when, "%H:%M", &local);
    std::vector<std::unique_ptr<Install>> installs;
    for (int i = 0; i < count; ++i) {
        installs.push_back(std::make_unique<Install>());
        const std::string job = "echo 'cd " + installs.back()->path + " && exec ./telix.exe /sLOGON' | at " + when +
                                " >/dev/null 2>&1";
        if (system(job.c_str()) != 0) {
            why_not = "at refused the job";
            return std::nullopt;
        }
    }
    Baseline result;
    const double give_up = static_cast<double>(due) + 30;
    while (realtime() < give_up && result.lateness.values.size() < installs.size()) {
        usleep(100000);
        result.lateness.values.clear();
        for (const auto& install : installs)
            if (const auto started = install->host_started()) result.lateness.values.push_back((*started - due) * 1e3);
    }
    if (result.lateness.empty()) {
        why_not = "no job ran within 30 s of its minute";
        return std::nullopt;
    }
    return result;
}

// --- the table -------------------------------------------------------------

std::string figure(const Stats& s, const char* unit = "ms") {
    if (s.empty()) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f / %.3f %s", s.median(), s.max(), unit);
    return text;
}

std::string ratio(const Stats& baseline, const Stats& ours) {
    if (baseline.empty() || ours.empty() || ours.median() <= 0) return "";
    char text[48];
    std::snprintf(text, sizeof text, " (%.0fx zarn's median)", baseline.median() / ours.median());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const int launches = quick ? 3 : 10;
    const int seconds = quick ? 5 : 22;

    std::fprintf(stderr, "zarn: launches...\n");
    const Stats launch = zarn_launch_lateness(launches);
    std::fprintf(stderr, "zarn: clock text and idle cost over %d s...\n", seconds);
    const ClockAndIdle idle = zarn_clock_and_idle(seconds);
    std::fprintf(stderr, "zarn: start-up, keys, big telix.cnf...\n");
    const StartUp start = zarn_start_up(10);
    const Stats pgup = zarn_pgup_response(10);
    const Stats esc = zarn_esc_response(5);
    const Stats resize = zarn_resize_repaint(10);
    const StartUp big = zarn_start_up(quick ? 1 : 3, std::string(200 << 20, 'x') + "\nscriptdir \"scripts/\"\n");
    const StartUp long_line = zarn_start_up(quick ? 1 : 3, std::string(10 << 20, 'y') + "\nscriptdir \"scripts/\"\n");
    std::fprintf(stderr, "baseline (a): busy loop...\n");
    const Baseline busy = busy_loop(launches);
    std::fprintf(stderr, "reference: bare exec...\n");
    const Baseline bare = bare_exec(launches);
    std::fprintf(stderr, "baseline (b): shell sleep...\n");
    const Baseline shell = shell_sleep(launches);
    std::fprintf(stderr, "baseline (c): at(1), waiting for the next minute...\n");
    std::string why_not;
    const std::optional<Baseline> at = quick ? std::nullopt : at_jobs(launches, why_not);
    if (quick) why_not = "left out of a quick run";

    std::printf("zarn benchmark, median / maximum (%d launches, %d seconds of waiting)\n\n", launches, seconds);
    std::printf("| figure | goal | zarn | (a) busy loop | (b) sleep idiom | (c) at(1) | floor: clock_nanosleep + execv |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    std::printf("| launch lateness | median <= 0.5 ms, max <= 2 ms | %s | %s%s | %s%s | %s%s | %s |\n", figure(launch).c_str(),
                figure(busy.lateness).c_str(), ratio(busy.lateness, launch).c_str(), figure(shell.lateness).c_str(),
                ratio(shell.lateness, launch).c_str(), at ? figure(at->lateness).c_str() : ("left out: " + why_not).c_str(),
                at ? ratio(at->lateness, launch).c_str() : "", figure(bare.lateness).c_str());
    std::printf("| clock-text lateness | median <= 0.5 ms, max <= 2 ms | %s | no clock | no clock | no clock |\n",
                figure(idle.text_lateness).c_str());
    std::printf("| CPU while waiting | <= 0.01%% of a core | %.4f%% | %.1f%% | %.4f%% | atd: not measured |\n",
                idle.cpu_percent, busy.cpu_percent, shell.cpu_percent);
    std::printf("| wake-ups (voluntary switches) | <= 1.1 per second | %.2f/s | %.2f/s | %.2f/s | |\n",
                idle.wakeups_per_second, busy.wakeups_per_second, shell.wakeups_per_second);
    std::printf("| start-up to full status screen | <= 10 ms | %s | no screen | no screen | no screen |\n",
                figure(start.milliseconds).c_str());
    std::printf("| peak RSS | <= 4 MiB | %s | | | |\n", figure(start.peak_rss_kib, "KiB").c_str());
    std::printf("| PgUp to repainted launch time | <= 5 ms | %s | no keys | no keys | no keys |\n", figure(pgup).c_str());
    std::printf("| Esc to abort line (with the %lld ms lone-Esc wait) | | %s | | | |\n",
                static_cast<long long>(zarn::keys::esc_wait.count()), figure(esc).c_str());
    std::printf("| resize 60x20 to 80x25, to the whole screen repainted | <= 5 ms | %s | no screen | | |\n",
                figure(resize).c_str());
    std::printf("| start-up, telix.cnf of 200 MiB without a match first | linear | %s, peak RSS %s | | | |\n",
                figure(big.milliseconds).c_str(), figure(big.peak_rss_kib, "KiB").c_str());
    std::printf("| start-up, a 10 MiB line before scriptdir | linear | %s, peak RSS %s | | | |\n",
                figure(long_line.milliseconds).c_str(), figure(long_line.peak_rss_kib, "KiB").c_str());
    return 0;
}
