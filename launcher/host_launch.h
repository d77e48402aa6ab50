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

// What the launch would do as things stand.
struct LaunchPlan {
    bool runs;
    // When it would fail: why, in zarn's words for the status screen, and the
    // outside text at fault, when there is one.
    const char* warning;
    const char* offending;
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

// The warning for the status screen when the launch would fail now, else
// nullptr, or a note when DOSBox's configuration was too long to read whole.
const char* check_launch(const char* script_name);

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
