#include "bench/start_up.h"

#include "bench/clock.h"
#include "bench/proc_stats.h"
#include "bench/zarn_session.h"

namespace zarn::bench {

StartUp zarn_start_up(int count, const std::string& cnf) {
    Install install(cnf);
    StartUp result;
    for (int i = 0; i < count; ++i) {
        const double began = realtime();
        const auto s = waiting_zarn(install, 60s);
        result.milliseconds.values.push_back(milliseconds_since(began));
        result.peak_rss_kib.values.push_back(static_cast<double>(peak_rss_kib(s->pid())));
    }
    return result;
}

StartUp tput_clear(int count) {
    StartUp result;
    for (int i = 0; i < count; ++i) {
        e2e::Launch launch;
        launch.argv = {"/usr/bin/tput", "clear"};
        launch.env = {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
        const double began = realtime();
        e2e::PtySession s(launch);
        s.wait_exit(10s);
        result.milliseconds.values.push_back(milliseconds_since(began));
        result.peak_rss_kib.values.push_back(static_cast<double>(s.peak_rss_kib()));
    }
    return result;
}

}  // namespace zarn::bench
