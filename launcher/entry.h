// The launcher's entry point and its countdown loop.
#pragma once

#include "launcher/host_launch.h"
#include "launcher/zarn_types.h"

namespace zarn {

// Everything the launcher keeps for the whole run.
struct LauncherState {
    ClockReading launch = 0;
    ClockReading last_shown = 0;  // 0: the clock has not been written since the last paint
    ScriptName script_name = "";
    ScriptDir script_dir = "";
    WarningLine warning = "";  // why the launch would or may fail now; empty when it would not
    // The launch worked out in the second before it, so that the launch second
    // is left only to run it; planned_at is the second it was made in, 0: none.
    LaunchPlan plan;
    ClockReading planned_at = 0;
    // The DOS naming of the install: read once per check, and kept for the
    // plan made in the second before the launch.
    DosInstall dos;
    platform::SleepGuard sleep_guard = platform::SleepGuard::none;
    // How long the machine had slept when the clock was last written.
    ClockReading asleep = 0;
};

// Runs zarn with its arguments; never returns.
[[noreturn]] void run_zarn(int argc, const char* const argv[]);

// One pass of the countdown loop; gives the key it took, or 0.
KeyCode countdown_pass(LauncherState& state);

// Acts on the key of a pass, reduced to its character when it has one.
void dispatch_key(LauncherState& state, KeyCode key);

}  // namespace zarn
