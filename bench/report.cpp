/*
 * Turns the collected results into rows of text and prints them as one table. Each row function
 * appends to the same vector, so the order of the calls in print_report is the order of the table.
 * Goals are judged while the rows are built, and an unmet one shows only as a verdict; what
 * print_report returns is the number of missed launches, which the benchmark's main turns into its
 * exit status.
 */
#include "bench/report.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "bench/table.h"
#include "platform/core/key_decoder.h"

namespace zarn::bench {
namespace {

// How each kind of figure is taken, for the last column.
const char* const by_host_clock = "host's own CLOCK_REALTIME at start";
// For a figure measured from a wall-clock second, which a monotonic reading could not be compared
// with.
const char* const by_pty_wall = "pty output seen, CLOCK_REALTIME";
// For durations, which a change of the wall clock must not distort.
const char* const by_pty = "pty output seen, CLOCK_MONOTONIC";

// A figure of zarn held to a ratio: met when 0 < ratio <= limit.
Row goal_row(const std::string& figure, const std::string& of_zarn, const std::string& against, double ratio,
             double limit, const std::string& goal, const std::string& how) {
    // With a limit of 1.1, a ratio of 1.05 is met and 1.2 is not; 0 is not met either, although it
    // is below the limit.
    return {figure, of_zarn, against, times(ratio), goal, verdict(ratio > 0 && ratio <= limit), how};
}

// A figure without a goal.
Row figure_row(const std::string& figure, const std::string& of_zarn, const std::string& beside,
               const std::string& how) {
    return {figure, of_zarn, beside, "", "", "", how};
}

// An alternative's launch lateness, with its ratio to zarn's.
Row alternative_row(const std::string& name, const std::string& shown, const Stats& lateness, const Stats& zarn) {
    // Here zarn is the divisor, the other way round from zarn's own goal rows: 6 ms against zarn's
    // 2 ms is 3 times zarn. The cell stays blank when either side has no launches to compare.
    const std::string ratio = lateness.empty() || zarn.empty() ? "" : times(median_ratio(lateness, zarn)) + " zarn";
    return {"launch lateness: " + name, "", shown, ratio, "", "", by_host_clock};
}

void launch_rows(const Results& r, std::vector<Row>& rows) {
    // Zarn's lateness is compared with the floor's first, then serves as the yardstick for the
    // stopped-output launches and the alternatives.
    const Stats& z = r.launches.of[zarn_kind].lateness;
    const Stats& f = r.launches.of[floor_kind].lateness;
    rows.push_back(goal_row("launch lateness", median_max(z), "floor " + median_max(f), median_ratio(z, f), 1.0,
                            "median <= 1.0x the floor's", by_host_clock));
    rows.push_back(goal_row("launch lateness, maximum", "", "", max_ratio(z, f), 1.0, "maximum <= 1.0x the floor's",
                            by_host_clock));
    // A median of ratios, not the ratio of medians used above. Zarn at 1, 4 and 6 ms against a
    // floor of 2, 3 and 6 ms gives 0.5, 1.33 and 1, so the median is 1, while the medians alone
    // give 4 / 3. With no usable round the row reads n/a and its goal is not met.
    const Stats& per_round = r.launches.zarn_to_floor;
    rows.push_back({"zarn / floor, round by round", per_round.empty() ? "n/a" : times(per_round.median()),
                    per_round.empty() ? "" : "spread " + times(per_round.min()) + " to " + times(per_round.max()), "",
                    "median <= 1.0x", verdict(!per_round.empty() && per_round.median() <= 1.0),
                    "host's clock, each round's ratio"});
    const Stats& stopped = r.launches.of[stopped_kind].lateness;
    rows.push_back(goal_row("launch lateness, output stopped", median_max(stopped), "zarn " + median_max(z),
                            median_ratio(stopped, z), 1.1, "median <= 1.1x zarn's", by_host_clock));
    for (const Kind k : {busy_kind, sleep_kind}) {
        const Stats& b = r.launches.of[k].lateness;
        rows.push_back(alternative_row(kind_names[k], median_max(b), b, z));
    }
    const Stats& at = r.at.lateness;
    // When there are no at(1) figures, the reason takes their place in the row.
    rows.push_back(alternative_row("at(1)", at.empty() ? "left out: " + r.at_left_out : median_max(at), at, z));
}

// The row of launches that missed their second; returns how many did.
int missed_row(const Results& r, std::vector<Row>& rows) {
    // The sum takes in the baselines and at(1) as well as zarn. One miss by the sleep idiom alone
    // therefore fails the verdict, even though zarn's own column shows 0.
    int missed = 0;
    std::string missed_text;
    for (int k = 0; k < kinds; ++k) {
        missed += r.launches.of[k].missed;
        missed_text += std::string(k ? ", " : "") + kind_names[k] + " " + std::to_string(r.launches.of[k].missed);
    }
    missed += r.at.missed;
    missed_text += ", at(1) " + std::to_string(r.at.missed);
    rows.push_back({"launches that missed their second", std::to_string(r.launches.of[zarn_kind].missed), missed_text,
                    "", "none", verdict(missed == 0), "host's clock against the due second"});
    return missed;
}

// How a waiter's figures were counted, and over how long.
std::string idle_method(const Idle& i) {
    // A negative CPU share marks a waiter that was not run, so there is no method to name.
    if (i.cpu_percent < 0) return "";
    const std::string seconds = ", " + number(i.seconds, " s");
    if (i.by_rusage) return "rusage, long run - short; switches + forks" + seconds;
    return "schedstat, voluntary switches" + seconds;
}

void waiting_rows(const Results& r, std::vector<Row>& rows) {
    for (int w = 0; w < waiters; ++w) {
        const Idle& i = r.idle[w];
        const std::string cost = i.cpu_percent < 0 ? "not run"
                                                   : number(i.cpu_percent, "% CPU") + ", " +
                                                         number(i.wakeups_per_second, " wake-ups/s");
        if (w == zarn_waiter) {
            // The lower bound keeps a negative rate from passing as one below 1.1.
            rows.push_back({"while waiting", cost, "", "", "<= 1.1 wake-ups/s",
                            verdict(i.wakeups_per_second >= 0 && i.wakeups_per_second <= 1.1), idle_method(i)});
        } else {
            rows.push_back(figure_row(std::string("while waiting: ") + waiter_names[w], "", cost, idle_method(i)));
        }
    }
    // Uses the wall-clock label because the text is timed against the second it shows.
    rows.push_back(figure_row("clock text after its second", median_max(r.clock_text), "", by_pty_wall));
}

void start_up_rows(const Results& r, std::vector<Row>& rows) {
    rows.push_back(goal_row("start-up to full status screen", median_max(r.start.milliseconds),
                            "tput clear " + median_max(r.tput.milliseconds),
                            median_ratio(r.start.milliseconds, r.tput.milliseconds), 1.2, "<= 1.2x tput clear",
                            by_pty));
    // The two peaks are read at different moments, as the last column says: zarn is still running
    // at its full screen, while tput has reached its exit.
    rows.push_back(goal_row("peak RSS", median_max(r.start.peak_rss_kib, " KiB"),
                            "tput clear " + median_max(r.tput.peak_rss_kib, " KiB"),
                            median_ratio(r.start.peak_rss_kib, r.tput.peak_rss_kib), 1.2, "<= 1.2x tput clear",
                            "VmHWM: zarn's at full screen, tput's at exit"));
    rows.push_back(figure_row("PgUp to repainted launch time", median_max(r.pgup), "", by_pty));
    // The wait is printed from the key decoder's own constant, so the label follows when that
    // constant changes.
    rows.push_back(figure_row("Esc to abort line (" + std::to_string(keys::esc_wait.count()) + " ms Esc wait)",
                              median_max(r.esc), "", by_pty));
    rows.push_back(figure_row("resize 60x20 to 80x25, repainted", median_max(r.resize), "", by_pty));
    // Pointers let one loop format both results without copying their samples.
    const std::pair<const char*, const StartUp*> big[] = {{"start-up, 200 MiB telix.cnf", &r.big_cnf},
                                                          {"start-up, 10 MiB line first", &r.long_line}};
    for (const auto& [figure, s] : big) {
        const std::string rss = "peak RSS " + median_max(s->peak_rss_kib, " KiB");
        rows.push_back(figure_row(figure, median_max(s->milliseconds), rss, "pty output seen; VmHWM at full screen"));
    }
}

}  // namespace

int print_report(const Results& r) {
    std::printf("zarn benchmark: %d rounds of launches, %d s or more of waiting; median / maximum\n\n", r.rounds,
                r.seconds);
    // The header is an ordinary first row, and its cells give the order in which the rows built
    // above fill theirs.
    std::vector<Row> rows = {{"figure", "zarn", "against", "ratio", "goal", "verdict", "taken by"}};
    launch_rows(r, rows);
    const int missed = missed_row(r, rows);
    waiting_rows(r, rows);
    start_up_rows(r, rows);
    print_table(rows);
    // Repeated below the table because a miss, unlike an unmet goal, fails the whole run.
    if (missed > 0) std::printf("\n%d launches missed their second: the run fails.\n", missed);
    return missed;
}

}  // namespace zarn::bench
