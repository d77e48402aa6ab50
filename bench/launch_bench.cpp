// Measures zarn against the alternatives a user has (a literal busy-polling
// loop, the shell's sleep idiom, at(1), and for a live clock watch(1) and a
// date loop) and against the plain floor: clock_nanosleep to the second, then
// execv. Launches run in rounds, every kind once a round in random order;
// every goal is a ratio to a figure of the same run. Prints one Markdown
// table; a launch that misses its second fails the run.
//   launch_bench [--quick]
#include <cstdio>
#include <string>

#include "bench/key_response.h"
#include "bench/launch_lateness.h"
#include "bench/report.h"
#include "bench/start_up.h"
#include "bench/waiting_costs.h"

namespace {

void print_help() {
    std::puts("Usage: bench/run [--quick] [--help]\n"
              "\n"
              "Measures zarn's launch, idle cost, start-up and keys against the plain floor\n"
              "(clock_nanosleep to the second, then execv) and the alternatives: a busy loop,\n"
              "the shell's sleep idiom, at(1), watch -n1 date and a date loop.\n"
              "\n"
              "  (default)  20 rounds of launches, every kind once a round in random order;\n"
              "             10 at(1) jobs at the next minute; 20 s or more of waiting for\n"
              "             each waiter\n"
              "  --quick    5 rounds, no at(1), 5 s or more of waiting: a check, not a\n"
              "             figure to quote\n"
              "\n"
              "A waiter is sampled on, up to 60 s, until its wake-ups are counted to a tenth\n"
              "(ten of them, or none); for one whose programs end, which /proc shows only in\n"
              "ticks, the CPU is the rusage of a run through the sampling less a shorter one.\n"
              "The last column says how each figure was taken.\n"
              "\n"
              "Every goal is a ratio to a figure of the same run. A launch that misses its\n"
              "second, early or late, fails the run (exit status 1).");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarn::bench;
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        print_help();
        return 0;
    }
    const bool quick = option == "--quick";
    Results r;
    r.rounds = quick ? 5 : 20;
    r.seconds = quick ? 5 : 20;

    std::fprintf(stderr, "launches, %d rounds...\n", r.rounds);
    r.launches = launch_rounds(r.rounds);
    r.at_left_out = "left out of a quick run";
    if (!quick) {
        std::fprintf(stderr, "at(1), waiting for the next minute...\n");
        r.at_left_out.clear();
        r.at = at_jobs(10, r.at_left_out);
    }
    std::fprintf(stderr, "waiting, %d s or more for each waiter...\n", r.seconds);
    r.idle = waiting_costs(r.seconds);
    r.clock_text = clock_text_lateness(r.seconds);
    std::fprintf(stderr, "start-up, keys, big telix.cnf...\n");
    r.start = zarn_start_up(10);
    r.tput = tput_clear(10);
    r.pgup = zarn_pgup_response(10);
    r.esc = zarn_esc_response(5);
    r.resize = zarn_resize_repaint(10);
    r.big_cnf = zarn_start_up(quick ? 1 : 3, std::string(200 << 20, 'x') + "\n" + plain_cnf);
    r.long_line = zarn_start_up(quick ? 1 : 3, std::string(10 << 20, 'y') + "\n" + plain_cnf);
    return print_report(r) > 0 ? 1 : 0;
}
