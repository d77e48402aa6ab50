// How long zarn takes to show its whole status screen, and its peak resident
// set then, against tput clear, the least a full-screen program does.
#pragma once

#include <string>

#include "bench/install.h"
#include "bench/stats.h"

namespace zarn::bench {

struct StartUp {
    Stats milliseconds;  // from the terminal's making to the screen's output seen in it
    Stats peak_rss_kib;  // the program's own VmHWM
};

// count start-ups of zarn in an install whose telix.cnf holds cnf; its peak
// is read once the status screen is whole.
StartUp zarn_start_up(int count, const std::string& cnf = plain_cnf);

// count runs of tput clear in the same kind of terminal, timed to its output
// seen in the terminal as zarn's is; its peak is read at its exit.
StartUp tput_clear(int count);

}  // namespace zarn::bench
