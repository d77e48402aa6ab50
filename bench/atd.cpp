#include "bench/atd.h"

#include <cstdio>
#include <cstdlib>

namespace zarn::bench {

AtDaemon::AtDaemon() {
    if (system("command -v at >/dev/null 2>&1 && command -v atd >/dev/null 2>&1") != 0) {
        why_not_ = "the Debian package at is not installed";
        return;
    }
    started_ = system("pgrep -x atd >/dev/null 2>&1") != 0;
    if (started_ && system("atd >/dev/null 2>&1") != 0) {
        started_ = false;
        why_not_ = "atd could not be started (it needs root)";
    }
}

AtDaemon::~AtDaemon() {
    if (started_ && system("pkill -x atd >/dev/null 2>&1") != 0) std::fprintf(stderr, "could not stop atd\n");
}

bool queue_at(const std::string& command, const std::string& when) {
    const std::string job = "echo '" + command + "' | at " + when + " >/dev/null 2>&1";
    return system(job.c_str()) == 0;
}

}  // namespace zarn::bench
