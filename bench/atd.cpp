/*
 * Shells out to look for at(1) and a running atd, forks a foreground atd when there is none, and
 * queues jobs through a shell pipeline. The destructor acts just on a positive own_, so a daemon
 * that was already running is left alone.
 */
#include "bench/atd.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace zarn::bench {

AtDaemon::AtDaemon() {
    if (system("command -v at >/dev/null 2>&1 && command -v atd >/dev/null 2>&1") != 0) {
        why_not_ = "the Debian package at is not installed";
        return;
    }
    if (system("pgrep -x atd >/dev/null 2>&1") == 0) return;
    own_ = fork();
    if (own_ == 0) {
        execlp("atd", "atd", "-f", static_cast<char*>(nullptr));
        _exit(127);
    }
    // One that cannot run (it needs root) ends at once.
    usleep(300000);
    int status = 0;
    // WNOHANG gives 0 while the child still runs; its own id means it has ended and is already
    // reaped, so own_ must no longer name it.
    if (own_ < 0 || waitpid(own_, &status, WNOHANG) == own_) {
        own_ = -1;
        why_not_ = "atd could not be started (it needs root)";
    }
}

AtDaemon::~AtDaemon() {
    if (own_ <= 0) return;
    if (kill(own_, SIGTERM) != 0) std::fprintf(stderr, "could not stop atd\n");
    waitpid(own_, nullptr, 0);
}

bool queue_at(const std::string& command, const std::string& when) {
    const std::string job = "echo '" + command + "' | at " + when + " >/dev/null 2>&1";
    return system(job.c_str()) == 0;
}

}  // namespace zarn::bench
