// How long zarn takes to show its whole status screen, and its peak resident
// set then, against tput clear, the least a full-screen program does.
#pragma once

#include <string>

#include "bench/install.h"
#include "bench/stats.h"

namespace zarn::bench {

struct StartUp {
    Stats milliseconds;
    Stats peak_rss_kib;
};

// count start-ups of zarn in an install whose telix.cnf holds cnf.
StartUp zarn_start_up(int count, const std::string& cnf = plain_cnf);

// count runs of tput clear in the same kind of terminal.
StartUp tput_clear(int count);

}  // namespace zarn::bench
