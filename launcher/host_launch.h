// The hand-over to the host: telix.exe replaces the launcher. What is to run
// is worked out first as a plan, from the facts the platform gives: the
// telix.exe found, and for a DOS program DOSBox, its drives and its command.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zarn {

// One directory of a list like PATH; an empty entry is the current directory.
struct PathEntry {
    char dir[platform::max_path];
    bool fits;  // false: too long to be a directory, so nothing is found there
};

// Takes the next entry of a ':'-separated list from rest, which becomes
// nullptr after the last; false when none is left.
bool next_path_entry(const char*& rest, PathEntry& entry);

// A program and its arguments, in buffers of the command's own.
struct Command {
    char program[platform::max_path];
    char text[16384];  // the arguments, each with its terminator
    std::size_t used;
    const char* argv[72];
    int argc;
};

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

// Works out how telix.exe would start with script_name, with the drives as
// read last.
void plan_launch(const char* script_name, LaunchPlan& plan);

// DOSBox's command for the DOS telix.exe in host_dir (absolute) with
// script_name: skip its autoexec, mount the drives (and host_dir, when no
// drive holds it, as the first free letter from C on), change to its drive
// and directory, run it, exit. nullptr when built, else why not, with
// offending set to the text at fault.
const char* build_dosbox_command(const char* dosbox, const platform::DriveTable& drives, const char* host_dir,
                                 const char* script_name, Command& command, const char*& offending);

// A name on DOSBox's way to Telix or its script that is not a DOS 8.3 name.
struct LongDosName {
    const char* at;  // nullptr when there is none
    std::size_t size;
    bool script;  // a part of the script name, which Telix opens with ".slc"
};

// The first folder on DOSBox's way from its drive to host_dir (absolute), or
// the first part of script_name, that DOSBox 0.74 cannot reach: it shows
// only DOS 8.3 names.
LongDosName long_dos_name(const platform::DriveTable& drives, const char* host_dir, const char* script_name);

// Fills line with the warning for the status screen when the launch would or
// is likely to fail now, else with a note when DOSBox's configuration was too
// long to read whole, else with the empty text; line, or nullptr when empty.
const char* check_launch(const char* script_name, WarningLine& line);

// Replaces the launcher with telix.exe /s<script name>, found in the current
// directory or else along PATH, or DOSBox for a DOS telix.exe, the drives read
// anew; on failure
// says so, with a line for each reason on standard error, and ends with 1.
[[noreturn]] void launch_host(const char* script_name);

// The same with a plan made a moment ago for script_name, so that the launch
// itself only has to run it; when it does not run, plans again and goes on as
// above.
[[noreturn]] void launch_host(const char* script_name, const LaunchPlan& ready);

}  // namespace zarn
