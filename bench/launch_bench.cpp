// Measures zarn against the alternatives a user has (a literal busy-polling
// loop, the shell's sleep idiom, at(1), and for a live clock watch(1) and a
// date loop) and against the plain floor: clock_nanosleep to the second, then
// execv. Launches run in rounds, every kind once a round in random order;
// every goal is a ratio to a figure of the same run. Prints one Markdown
// table; a launch that misses its second fails the run.
//   launch_bench [--quick]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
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
#include <iterator>
#include <thread>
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

// --- launches ---------------------------------------------------------------

enum Kind { zarn_kind, floor_kind, busy_kind, sleep_kind, stopped_kind, kinds };
const char* const kind_names[kinds] = {"zarn", "floor", "busy loop", "sleep idiom", "zarn, output stopped"};

struct Launches {
    Stats lateness;  // ms after the due second
    int missed = 0;  // early, late by a second or more, or never
};

// One launch of zarn, due at the wall-clock minute three seconds ahead in a
// zone a whole number of seconds east of UTC; Down brings it there. With
// stopped, the terminal takes no output from then on, as after Ctrl-S.
std::optional<double> zarn_launch(double& due, bool stopped) {
    const long long now = static_cast<long long>(realtime());
    const int east = static_cast<int>((57 - now % 60 + 60) % 60);
    due = static_cast<double>(now + 3);
    Install install;
    PtySession s(zarn(install, {"LOGON", wall_clock_in(2, east)}, zone_east(east)));
    s.wait_until([&] { return status_screen_complete(s); });
    if (stopped) s.stop_output();
    s.send("\x1B[B");
    s.wait_exit(10s);
    return install.host_started();
}

pid_t spawn(const std::string& dir, const std::vector<std::string>& argv);

// One launch of a baseline program, due two seconds ahead, started at a
// random point of a second as a user would.
std::optional<double> baseline_launch(Kind kind, double& due) {
    Install install;
    usleep(static_cast<useconds_t>(std::rand() % 1000000));
    const long long at = static_cast<long long>(realtime()) + 2;
    due = static_cast<double>(at);
    const std::string t = std::to_string(at);
    std::vector<std::string> argv;
    if (kind == floor_kind) argv = {BARE_EXEC, t, "./telix.exe", "/sLOGON"};
    if (kind == busy_kind) argv = {BUSY_LOOP, t, "./telix.exe", "/sLOGON"};
    if (kind == sleep_kind) argv = {"/bin/bash", "-c", "T=" + t + "; sleep $((T - $(date +%s))); exec ./telix.exe /sLOGON"};
    const pid_t child = spawn(install.path, argv);
    int status = 0;
    waitpid(child, &status, 0);
    return install.host_started();
}

void count_launch(Launches& l, const std::optional<double>& started, double due) {
    if (!started || *started < due || *started >= due + 1) {
        ++l.missed;
        return;
    }
    l.lateness.values.push_back((*started - due) * 1e3);
}

struct Rounds {
    Launches of[kinds];
    Stats zarn_to_floor;  // zarn's lateness over the floor's, round by round
};

Rounds launch_rounds(int rounds) {
    Rounds r;
    std::mt19937 shuffle(static_cast<unsigned>(time(nullptr)));
    for (int round = 0; round < rounds; ++round) {
        std::array<Kind, kinds> order = {zarn_kind, floor_kind, busy_kind, sleep_kind, stopped_kind};
        std::shuffle(order.begin(), order.end(), shuffle);
        double late[kinds] = {-1, -1, -1, -1, -1};
        for (const Kind kind : order) {
            double due = 0;
            const bool of_zarn = kind == zarn_kind || kind == stopped_kind;
            const std::optional<double> started = of_zarn ? zarn_launch(due, kind == stopped_kind) : baseline_launch(kind, due);
            const std::size_t before = r.of[kind].lateness.values.size();
            count_launch(r.of[kind], started, due);
            if (r.of[kind].lateness.values.size() > before) late[kind] = r.of[kind].lateness.values.back();
        }
        if (late[zarn_kind] >= 0 && late[floor_kind] > 0) r.zarn_to_floor.values.push_back(late[zarn_kind] / late[floor_kind]);
        std::fprintf(stderr, "  round %d of %d\n", round + 1, rounds);
    }
    return r;
}

// --- waiting ---------------------------------------------------------------

// CPU seconds (own and of children that ended) and voluntary switches of the
// processes of a session, and how many processes have been made system-wide.
struct GroupCost {
    double cpu_seconds = 0;
    long switches = 0;
    long forks = 0;
};

long forks_so_far() {
    std::ifstream stat("/proc/stat");
    std::string word;
    while (stat >> word)
        if (word == "processes" && stat >> word) return std::stol(word);
    return 0;
}

GroupCost cost_of_session(pid_t session) {
    GroupCost cost;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> f((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
        // Field 6 is the session; 14 to 17 are utime, stime, cutime, cstime.
        if (f.size() < 15 || std::stol(f[3]) != session) continue;
        // Its own time from schedstat, in nanoseconds; its ended children's
        // only in the ticks of stat.
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        const Cost own = cost_of(std::stoi(name));
        cost.cpu_seconds += own.cpu_seconds + (std::stod(f[13]) + std::stod(f[14])) / ticks;
        cost.switches += own.voluntary_switches;
    }
    cost.forks = forks_so_far();
    return cost;
}

struct Idle {
    double cpu_percent = -1;
    double wakeups_per_second = -1;
};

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

enum Waiter { zarn_waiter, sleep_waiter, watch_waiter, loop_waiter, busy_waiter, waiters };
const char* const waiter_names[waiters] = {"zarn", "sleep idiom", "watch -n1 date", "date loop", "busy loop"};

// Each waiter alone in a terminal of its own, waiting two hours, sampled over
// the same number of seconds after it has settled.
std::array<Idle, waiters> waiting_costs(int seconds) {
    std::array<Idle, waiters> out;
    const std::string later = std::to_string(static_cast<long long>(realtime()) + 7200);
    for (int w = 0; w < waiters; ++w) {
        Install install;
        Launch launch = zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0");
        if (w == sleep_waiter) launch.argv = {"/bin/bash", "-c", "sleep 7200; exec ./telix.exe /sLOGON"};
        if (w == watch_waiter) launch.argv = {"/usr/bin/watch", "-n1", "date"};
        if (w == loop_waiter) launch.argv = {"/bin/bash", "-c", "while :; do date; sleep 1; done"};
        if (w == busy_waiter) launch.argv = {BUSY_LOOP, later, "./telix.exe", "/sLOGON"};
        if (w != zarn_waiter && access(launch.argv[0].c_str(), X_OK) != 0) continue;
        PtySession s(launch);
        s.settle(1500ms);  // past its start-up
        std::thread reader([&] { s.settle(std::chrono::seconds(seconds + 1)); });
        out[w] = sample_idle(s.pid(), seconds, w == watch_waiter || w == loop_waiter);
        reader.join();
    }
    return out;
}

// The clock text of zarn after each second boundary.
Stats clock_text_lateness(int seconds) {
    Install install;
    PtySession s(zarn(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0"));
    s.wait_until([&] { return status_screen_complete(s); });
    std::string shown = s.text_at(5, 32, 24);
    s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 2s);
    shown = s.text_at(5, 32, 24);
    Stats lateness;
    while (static_cast<int>(lateness.values.size()) < seconds) {
        if (!s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 2s)) break;
        const double arrived = realtime();
        shown = s.text_at(5, 32, 24);
        if (std::stoi(shown.substr(17, 2)) == static_cast<long long>(arrived) % 60)
            lateness.values.push_back((arrived - std::floor(arrived)) * 1e3);
    }
    return lateness;
}

// --- start-up and keys -------------------------------------------------------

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

// tput clear in the same kind of terminal: the least a full-screen program
// does at start-up.
StartUp tput_clear(int count) {
    StartUp result;
    for (int i = 0; i < count; ++i) {
        Launch launch;
        launch.argv = {"/usr/bin/tput", "clear"};
        launch.env = {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
        const double began = realtime();
        PtySession s(launch);
        s.wait_exit(10s);
        result.milliseconds.values.push_back((realtime() - began) * 1e3);
        result.peak_rss_kib.values.push_back(static_cast<double>(s.peak_rss_kib()));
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

// at(1) runs jobs only at whole minutes: all of them are due at the next one.
Launches at_jobs(int count, std::string& why_not, bool& started_atd) {
    Launches result;
    if (system("command -v at >/dev/null 2>&1 && command -v atd >/dev/null 2>&1") != 0) {
        why_not = "the Debian package at is not installed";
        return result;
    }
    started_atd = system("pgrep -x atd >/dev/null 2>&1") != 0;
    if (started_atd && system("atd >/dev/null 2>&1") != 0) {
        started_atd = false;
        why_not = "atd could not be started (it needs root)";
        return result;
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
            return result;
        }
    }
    const double give_up = static_cast<double>(due) + 30;
    auto all_started = [&] {
        for (const auto& install : installs)
            if (!install->host_started()) return false;
        return true;
    };
    while (realtime() < give_up && !all_started()) usleep(100000);
    for (const auto& install : installs) count_launch(result, install->host_started(), static_cast<double>(due));
    return result;
}

// --- the table -------------------------------------------------------------

std::string number(double value, const char* unit = "") {
    char text[48];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f%s" : value >= 10 ? "%.1f%s" : "%.3g%s", value, unit);
    return text;
}

std::string median_max(const Stats& s, const char* unit = " ms") {
    if (s.empty()) return "n/a";
    return number(s.median(), "") + " / " + number(s.max(), unit);
}

std::string times(double ratio) { return number(ratio, "x"); }

// Prints rows as a Markdown table with its columns lined up.
void print_table(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> width;
    auto cells = [](const std::string& s) {
        std::size_t n = 0;
        for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (width.size() <= c) width.push_back(3);
            width[c] = std::max(width[c], cells(row[c]));
        }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line = "|";
        for (std::size_t c = 0; c < width.size(); ++c) {
            const std::string cell = c < rows[r].size() ? rows[r][c] : "";
            line += " " + cell + std::string(width[c] - cells(cell), ' ') + " |";
        }
        std::puts(line.c_str());
        if (r == 0) {
            line = "|";
            for (const std::size_t w : width) line += " " + std::string(w, '-') + " |";
            std::puts(line.c_str());
        }
    }
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

void print_help() {
    std::puts("Usage: bench/run [--quick] [--help]\n"
              "\n"
              "Measures zarn's launch, idle cost, start-up and keys against the plain floor\n"
              "(clock_nanosleep to the second, then execv) and the alternatives: a busy loop,\n"
              "the shell's sleep idiom, at(1), watch -n1 date and a date loop.\n"
              "\n"
              "  (default)  20 rounds of launches, every kind once a round in random order;\n"
              "             10 at(1) jobs at the next minute; 20 s of waiting for each waiter\n"
              "  --quick    5 rounds, no at(1), 5 s of waiting: a check, not a figure to quote\n"
              "\n"
              "Every goal is a ratio to a figure of the same run. A launch that misses its\n"
              "second, early or late, fails the run (exit status 1).");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        print_help();
        return 0;
    }
    const bool quick = option == "--quick";
    const int rounds = quick ? 5 : 20;
    const int seconds = quick ? 5 : 20;

    std::fprintf(stderr, "launches, %d rounds...\n", rounds);
    const Rounds launches = launch_rounds(rounds);
    std::string why_not = "left out of a quick run";
    bool started_atd = false;
    Launches at;
    if (!quick) {
        std::fprintf(stderr, "at(1), waiting for the next minute...\n");
        why_not.clear();
        at = at_jobs(10, why_not, started_atd);
        if (started_atd && system("pkill -x atd >/dev/null 2>&1") != 0) std::fprintf(stderr, "could not stop atd\n");
    }
    std::fprintf(stderr, "waiting, %d s for each waiter...\n", seconds);
    const std::array<Idle, waiters> idle = waiting_costs(seconds);
    const Stats clock_text = clock_text_lateness(seconds);
    std::fprintf(stderr, "start-up, keys, big telix.cnf...\n");
    const StartUp start = zarn_start_up(10);
    const StartUp tput = tput_clear(10);
    const Stats pgup = zarn_pgup_response(10);
    const Stats esc = zarn_esc_response(5);
    const Stats resize = zarn_resize_repaint(10);
    const StartUp big = zarn_start_up(quick ? 1 : 3, std::string(200 << 20, 'x') + "\nscriptdir \"scripts/\"\n");
    const StartUp long_line = zarn_start_up(quick ? 1 : 3, std::string(10 << 20, 'y') + "\nscriptdir \"scripts/\"\n");

    const Launches& z = launches.of[zarn_kind];
    const Launches& f = launches.of[floor_kind];
    std::printf("zarn benchmark: %d rounds of launches, %d s of waiting; median / maximum\n\n", rounds, seconds);
    std::vector<std::vector<std::string>> rows = {{"figure", "zarn", "against", "ratio", "goal", "verdict"}};
    const double launch_ratio = z.lateness.empty() || f.lateness.empty() ? 0 : z.lateness.median() / f.lateness.median();
    rows.push_back({"launch lateness", median_max(z.lateness), "floor " + median_max(f.lateness), times(launch_ratio),
                    "median <= 1.0x the floor's", verdict(launch_ratio > 0 && launch_ratio <= 1.0)});
    const double max_ratio = z.lateness.empty() || f.lateness.empty() ? 0 : z.lateness.max() / f.lateness.max();
    rows.push_back({"launch lateness, maximum", "", "", times(max_ratio), "maximum <= 1.0x the floor's",
                    verdict(max_ratio > 0 && max_ratio <= 1.0)});
    const Stats& per_round = launches.zarn_to_floor;
    rows.push_back({"zarn / floor, round by round", per_round.empty() ? "n/a" : times(per_round.median()),
                    per_round.empty() ? "" : "spread " + times(*std::min_element(per_round.values.begin(), per_round.values.end())) +
                                             " to " + times(per_round.max()),
                    "", "median <= 1.0x", verdict(!per_round.empty() && per_round.median() <= 1.0)});
    const Launches& stopped = launches.of[stopped_kind];
    const double stopped_ratio = stopped.lateness.empty() || z.lateness.empty() ? 0 : stopped.lateness.median() / z.lateness.median();
    rows.push_back({"launch lateness, output stopped", median_max(stopped.lateness), "zarn " + median_max(z.lateness),
                    times(stopped_ratio), "median <= 1.1x zarn's", verdict(stopped_ratio > 0 && stopped_ratio <= 1.1)});
    for (int k = busy_kind; k <= sleep_kind; ++k) {
        const Launches& b = launches.of[k];
        rows.push_back({std::string("launch lateness: ") + kind_names[k], "", median_max(b.lateness),
                        b.lateness.empty() || z.lateness.empty() ? "" : times(b.lateness.median() / z.lateness.median()) + " zarn",
                        "", ""});
    }
    rows.push_back({"launch lateness: at(1)", "", at.lateness.empty() ? "left out: " + why_not : median_max(at.lateness),
                    at.lateness.empty() || z.lateness.empty() ? "" : times(at.lateness.median() / z.lateness.median()) + " zarn",
                    "", ""});
    int missed = 0;
    std::string missed_text;
    for (int k = 0; k < kinds; ++k) {
        missed += launches.of[k].missed;
        missed_text += std::string(k ? ", " : "") + kind_names[k] + " " + std::to_string(launches.of[k].missed);
    }
    missed += at.missed;
    missed_text += ", at(1) " + std::to_string(at.missed);
    rows.push_back({"launches that missed their second", std::to_string(z.missed), missed_text, "", "none", verdict(missed == 0)});
    for (int w = 0; w < waiters; ++w) {
        const Idle& i = idle[w];
        const std::string cpu = i.cpu_percent < 0 ? "not run" : number(i.cpu_percent, "% CPU") + ", " + number(i.wakeups_per_second, " wake-ups/s");
        if (w == zarn_waiter) {
            rows.push_back({"while waiting", cpu, "", "", "<= 1.1 wake-ups/s", verdict(i.wakeups_per_second >= 0 && i.wakeups_per_second <= 1.1)});
        } else {
            rows.push_back({std::string("while waiting: ") + waiter_names[w], "", cpu, "", "", ""});
        }
    }
    rows.push_back({"clock text after its second", median_max(clock_text), "", "", "", ""});
    const double start_ratio = start.milliseconds.median() / tput.milliseconds.median();
    rows.push_back({"start-up to full status screen", median_max(start.milliseconds), "tput clear " + median_max(tput.milliseconds),
                    times(start_ratio), "<= 1.2x tput clear", verdict(start_ratio <= 1.2)});
    const double rss_ratio = start.peak_rss_kib.median() / tput.peak_rss_kib.median();
    rows.push_back({"peak RSS", median_max(start.peak_rss_kib, " KiB"), "tput clear " + median_max(tput.peak_rss_kib, " KiB"),
                    times(rss_ratio), "<= 1.2x tput clear", verdict(rss_ratio <= 1.2)});
    rows.push_back({"PgUp to repainted launch time", median_max(pgup), "", "", "", ""});
    rows.push_back({"Esc to abort line (" + std::to_string(zarn::keys::esc_wait.count()) + " ms Esc wait)", median_max(esc), "", "", "", ""});
    rows.push_back({"resize 60x20 to 80x25, repainted", median_max(resize), "", "", "", ""});
    rows.push_back({"start-up, 200 MiB telix.cnf", median_max(big.milliseconds), "peak RSS " + median_max(big.peak_rss_kib, " KiB"), "", "", ""});
    rows.push_back({"start-up, 10 MiB line first", median_max(long_line.milliseconds), "peak RSS " + median_max(long_line.peak_rss_kib, " KiB"), "", "", ""});
    print_table(rows);
    if (missed > 0) {
        std::printf("\n%d launches missed their second: the run fails.\n", missed);
        return 1;
    }
    return 0;
}
