// What /proc tells of processes: CPU time, context switches, peak resident
// set, and how many processes the system has made.
#pragma once

#include <sys/types.h>

namespace zarn::bench {

struct Cost {
    double cpu_seconds = 0;
    long voluntary_switches = 0;
};

// A process's own CPU time and voluntary context switches so far.
Cost cost_of(pid_t pid);

// A process's peak resident set in KiB (VmHWM); -1 when it cannot be read.
long peak_rss_kib(pid_t pid);

// CPU seconds and voluntary switches of the processes of a session, and how
// many processes have been made system-wide.
struct GroupCost {
    double cpu_seconds = 0;
    long switches = 0;
    long forks = 0;
};

// The cost so far of the processes of a session.
GroupCost cost_of_session(pid_t session);

}  // namespace zarn::bench
