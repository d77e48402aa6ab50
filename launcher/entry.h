// The launcher's entry point and its countdown loop.
#pragma once

#include "launcher/zarn_types.h"

namespace zarn {

// Everything the launcher keeps for the whole run.
struct LauncherState {
    ClockReading launch = 0;
    ClockReading last_shown = 0;  // 0: the clock has not been written since the last paint
    ScriptName script_name = "";
    ScriptDir script_dir = "";
    const char* warning = nullptr;  // why the launch would fail now, when it would
};

// Runs zarn with its arguments; never returns.
[[noreturn]] void run_zarn(int argc, const char* const argv[]);

// One pass of the countdown loop; gives the key it took, or 0.
KeyCode countdown_pass(LauncherState& state);

// Acts on the key of a pass, reduced to its character when it has one.
void dispatch_key(LauncherState& state, KeyCode key);

}  // namespace zarn
