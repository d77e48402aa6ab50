// The benchmark's figures, and the table that shows them against their goals.
#pragma once

#include <array>
#include <string>

#include "bench/launch_lateness.h"
#include "bench/start_up.h"
#include "bench/stats.h"
#include "bench/waiting_costs.h"

namespace zarn::bench {

struct Results {
    int rounds = 0;
    int seconds = 0;  // of waiting, for each waiter
    Rounds launches;
    Launches at;
    std::string at_left_out;  // why there are no at(1) launches
    std::array<Idle, waiters> idle;
    Stats clock_text;
    StartUp start;
    StartUp tput;
    Stats pgup;
    Stats esc;
    Stats resize;
    StartUp big_cnf;    // telix.cnf of 200 MiB
    StartUp long_line;  // a first line of 10 MiB
};

// Prints the table; returns how many launches missed their second.
int print_report(const Results& r);

}  // namespace zarn::bench
