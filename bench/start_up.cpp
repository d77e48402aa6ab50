#include "bench/start_up.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "bench/clock.h"
#include "bench/proc_stats.h"
#include "bench/zarn_session.h"

namespace zarn::bench {
namespace {

e2e::Launch tput_program() {
    e2e::Launch launch;
    launch.argv = {"/usr/bin/tput", "clear"};
    launch.env = {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
    return launch;
}

// tput's peak from its own VmHWM, read at its exit by peak_at_exit: its
// rusage would count the benchmark's pages that it was forked with. Returns
// what it wrote to the terminal; -1 in kib when the peak could not be read.
std::string tput_traced(long& kib) {
    char path[] = "/tmp/zarn-bench-peak-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    e2e::Launch launch = tput_program();
    launch.argv.insert(launch.argv.begin(), {PEAK_AT_EXIT, path});
    e2e::PtySession s(launch);
    s.wait_exit(10s);
    kib = -1;
    std::ifstream(path) >> kib;
    unlink(path);
    return s.raw();
}

}  // namespace

StartUp zarn_start_up(int count, const std::string& cnf) {
    Install install(cnf);
    StartUp result;
    for (int i = 0; i < count; ++i) {
        const double began = monotonic();
        const auto s = waiting_zarn(install, 60s);
        result.milliseconds.values.push_back(milliseconds_since(began));
        result.peak_rss_kib.values.push_back(static_cast<double>(peak_rss_kib(s->pid())));
    }
    return result;
}

// The traced runs come first: they give the output that the timed runs wait for.
StartUp tput_clear(int count) {
    StartUp result;
    std::string output;
    for (int i = 0; i < count; ++i) {
        long kib = -1;
        output = tput_traced(kib);
        if (kib > 0) result.peak_rss_kib.values.push_back(static_cast<double>(kib));
    }
    for (int i = 0; i < count && !output.empty(); ++i) {
        const double began = monotonic();
        e2e::PtySession s(tput_program());
        const bool seen = s.wait_until([&] { return s.raw().find(output) != std::string::npos; });
        if (seen) result.milliseconds.values.push_back(milliseconds_since(began));
        s.wait_exit(10s);
    }
    return result;
}

}  // namespace zarn::bench
