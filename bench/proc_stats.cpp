#include "bench/proc_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::bench {
namespace {

namespace fs = std::filesystem;

fs::path proc_dir(pid_t pid) { return fs::path("/proc") / std::to_string(pid); }

// The fields of a stat file from the third (the state) on, so that field n of
// proc(5) is element n - 3; empty when it cannot be read.
std::vector<std::string> stat_fields(const fs::path& dir) {
    std::ifstream in(dir / "stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 2));
    return {std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
}

// The number after key in a process's status file; -1 when it has none.
long status_value(pid_t pid, const std::string& key) {
    std::ifstream status(proc_dir(pid) / "status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

long forks_so_far() {
    std::ifstream stat("/proc/stat");
    std::string word;
    while (stat >> word)
        if (word == "processes" && stat >> word) return std::stol(word);
    return 0;
}

}  // namespace

Cost cost_of(pid_t pid) {
    Cost cost;
    const std::vector<std::string> f = stat_fields(proc_dir(pid));
    // Fields 14 and 15 are utime and stime, in ticks.
    const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    if (f.size() > 12) cost.cpu_seconds = (std::stod(f[11]) + std::stod(f[12])) * tick;
    // schedstat counts the time on a CPU in nanoseconds, finer than the ticks of stat.
    std::ifstream schedstat(proc_dir(pid) / "schedstat");
    long long on_cpu_ns = 0;
    if (schedstat >> on_cpu_ns) cost.cpu_seconds = static_cast<double>(on_cpu_ns) / 1e9;
    const long switches = status_value(pid, "voluntary_ctxt_switches:");
    if (switches >= 0) cost.voluntary_switches = switches;
    return cost;
}

long peak_rss_kib(pid_t pid) { return status_value(pid, "VmHWM:"); }

GroupCost cost_of_session(pid_t session) {
    GroupCost cost;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<std::string> f = stat_fields(entry.path());
        // Field 6 is the session.
        if (f.size() < 4 || std::stol(f[3]) != session) continue;
        const Cost own = cost_of(std::stoi(name));
        cost.cpu_seconds += own.cpu_seconds;
        cost.switches += own.voluntary_switches;
    }
    cost.forks = forks_so_far();
    return cost;
}

}  // namespace zarn::bench
