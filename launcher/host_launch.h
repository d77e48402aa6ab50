// The hand-over to the host: telix.exe replaces the launcher. What is to run
// is worked out first as a plan, from the facts the platform gives: the
// telix.exe found, and for a DOS program DOSBox and its command.
#pragma once

#include "launcher/command_line.h"
#include "launcher/dos_install.h"
#include "platform/platform.h"

namespace zarn {

// A warning as row 22 of the status screen shows it, from column 15 on.
using WarningLine = char[platform::screen_cols + 1];

// What the launch would do as things stand.
struct LaunchPlan {
    bool runs;
    // When it would fail, or with runs when it is likely to: why, in zarn's
    // words, the line for the status screen, and the outside text at fault
    // ("" when none).
    const char* warning;
    WarningLine line;
    char offending[platform::max_path];
    platform::FileFacts host;  // the telix.exe found
    Command command;
};

// Works out how telix.exe would start with script_name, with the install's
// facts as read last.
void plan_launch(DosInstall& install, const char* script_name, LaunchPlan& plan);

// Fills line with the warning for the status screen when the launch would or
// is likely to fail now, else with a note when DOSBox's configuration was too
// long to read whole, else with the empty text; line, or nullptr when empty.
const char* check_launch(DosInstall& install, const char* script_name, WarningLine& line);

// Replaces the launcher with telix.exe /s<script name>, found in the current
// directory or else along PATH, or DOSBox for a DOS telix.exe, the install's
// facts read anew; on failure says so, with a line for each reason on
// standard error, and ends with 1.
[[noreturn]] void launch_host(DosInstall& install, const char* script_name);

// The same with a plan made a moment ago for script_name, so that the launch
// itself only has to run it; when it does not run, plans again and goes on as
// above.
[[noreturn]] void launch_host(DosInstall& install, const char* script_name, const LaunchPlan& ready);

}  // namespace zarn
