#include "launcher/entry.h"

#include <cstdio>
#include <cstring>

#include "launcher/host_check.h"
#include "launcher/host_launch.h"
#include "launcher/launch_time.h"
#include "launcher/script_selection.h"
#include "launcher/status_screen.h"
#include "launcher/options.h"

namespace zarn {
namespace {

namespace pf = platform;

// Where the abort line stands on its blank screen.
constexpr int abort_row = 5;
constexpr int abort_col = 25;

// The character of a key that has one; the countdown takes such a key as
// its character alone.
constexpr KeyCode character_of(KeyCode key) { return key & 0xFF; }

// A longer name could only be cut into the name of another script.
void refuse_long_name(int argc, const char* const argv[]) {
    if (argc < 2 || std::strlen(argv[1]) <= longest_script_name) return;
    char line[64];
    std::snprintf(line, sizeof line, "zarn: the script name is longer than %zu characters", longest_script_name);
    pf::write_error_line(line);
    pf::end_program(1);
}

void repaint(LauncherState& state) {
    state.last_shown = 0;
    state.asleep = pf::time_asleep();
    draw_status_screen(state.launch, state.script_name, state.script_dir, state.warning,
                       sleep_guard_text(state.sleep_guard));
}

// "hh:mm" of a clock reading, or the empty text.
void clock_hh_mm(ClockReading reading, char (&out)[6]) {
    pf::TimeText text;
    pf::format_time(reading, text);
    out[0] = '\0';
    if (text[0] != '\0') std::snprintf(out, sizeof out, "%.5s", text + 11);
}

// Guards the launch against the machine's sleep, with a reason that the
// login manager can show: "Telix starts at 06:30 with LOGON".
void guard_launch(LauncherState& state) {
    char at[6];
    clock_hh_mm(state.launch, at);
    char why[96];
    std::snprintf(why, sizeof why, "Telix starts at %s%s%s", at, state.script_name[0] ? " with " : "",
                  state.script_name);
    state.sleep_guard = pf::guard_from_sleep(state.launch, why);
}

// Says on standard error how late a launch is that the machine slept through.
void report_sleep_through(const LauncherState& state, ClockReading now) {
    if (now <= state.launch || pf::time_asleep() <= state.asleep) return;
    const long long late = now - state.launch;
    char length[32];
    if (late >= 3600) {
        std::snprintf(length, sizeof length, "%lld h %lld min", late / 3600, late / 60 % 60);
    } else if (late >= 60) {
        std::snprintf(length, sizeof length, "%lld min", late / 60);
    } else {
        std::snprintf(length, sizeof length, "%lld s", late);
    }
    char at[6];
    clock_hh_mm(state.launch, at);
    char line[96];
    std::snprintf(line, sizeof line, "zarn: launching %s late: the machine was asleep at %s", length, at);
    pf::write_error_line(line);
}

[[noreturn]] void abort_by_operator() {
    pf::clear_screen();
    pf::set_text_position(abort_row, abort_col);
    // Kept: the bell and the blank line are part of the text.
    pf::write_output_line("\aZARN aborted by operator request!\n");
    pf::end_program(1);
}

void start_up(LauncherState& state, int argc, const char* const argv[]) {
    state.last_shown = 0;
    compute_launch_time(state.launch, argc >= 3 ? argv[2] : "0:0");
    forget_dos_install(state.dos);  // read once for the check, and kept for the plan
    pf::clear_screen();
    locate_host(state.dos, state.script_dir);
    state.script_name[0] = '\0';
    if (argc >= 2) {
        std::strcpy(state.script_name, argv[1]);  // its length was checked
        select_script(state.dos, state.script_name, state.script_dir, 0);
    }
    check_launch(state.dos, state.script_name, state.warning);
    guard_launch(state);
    pf::clear_screen();
    repaint(state);
}

}  // namespace

void dispatch_key(LauncherState& state, KeyCode key) {
    switch (key) {
    case character_of(pf::key_esc): abort_by_operator();
    case character_of(pf::key_ctrl_l):  // as in other full-screen programs
        pf::redraw_screen();
        return;
    case pf::key_alt_s:
        forget_dos_install(state.dos);
        select_script(state.dos, state.script_name, state.script_dir, 1);
        state.planned_at = 0;
        check_launch(state.dos, state.script_name, state.warning);
        repaint(state);
        return;
    case pf::key_up:
    case pf::key_pgup:
    case pf::key_down:
    case pf::key_pgdn:
        adjust_launch_time(state.launch, key);
        guard_launch(state);
        repaint(state);
        return;
    default: return;
    }
}

namespace {

// A plan is trusted in the second after it was made, no longer: after a stop
// or a change of the clock the files may be others.
[[noreturn]] void start_host(LauncherState& state, ClockReading now) {
    report_sleep_through(state, now);
    if (now >= state.planned_at && now - state.planned_at <= 1)
        launch_host(state.dos, state.script_name, state.plan);
    launch_host(state.dos, state.script_name);
}

// Works the launch out once in the second before it.
void plan_ahead(LauncherState& state, ClockReading now) {
    if (state.launch != now + 1 || state.planned_at == now) return;
    plan_launch(state.dos, state.script_name, state.plan);
    state.planned_at = now;
}

}  // namespace

KeyCode countdown_pass(LauncherState& state) {
    KeyCode key = pf::key_ready();
    if (key != 0) key = pf::read_key();
    // Kept: a key with a character is that character alone, its scan code
    // dropped: Esc is 27 and Ctrl-L 12 whichever key sent them.
    if (character_of(key) != 0) key = character_of(key);
    const ClockReading now = pf::clock_now();
    if (now >= state.launch) start_host(state, now);
    if (now != state.last_shown) {
        state.last_shown = now;
        state.asleep = pf::time_asleep();
        pf::set_text_position(status_layout::clock_row, status_layout::value_col);
        pf::TimeText text;
        pf::format_time(now, text);
        pf::write_text(text);
    }
    dispatch_key(state, key);
    plan_ahead(state, now);
    return key;
}

[[noreturn]] void run_zarn(int argc, const char* const argv[]) {
    answer_options(argc, argv);  // needs no terminal
    pf::start();
    refuse_long_name(argc, argv);
    LauncherState state;
    start_up(state, argc, argv);
    for (;;) {
        // After a key the next pass runs at once: more keys may wait, and a
        // launch time moved into the past is due now.
        if (countdown_pass(state) == 0) pf::wait_for_event(state.launch);
    }
}

}  // namespace zarn
