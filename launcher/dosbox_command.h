// DOSBox's command for a DOS telix.exe: the drives it mounts, the DOS folder
// it changes to, and what of the host's names DOSBox would change or cannot
// reach (its batch text takes '%', quotes, pipes and redirections; DOSBox 0.74
// shows only DOS 8.3 names).
#pragma once

#include <cstddef>

#include "launcher/command_line.h"
#include "launcher/dos_install.h"

namespace zarn {

// DOSBox's command for the DOS telix.exe in host_dir (absolute) with
// script_name: skip its autoexec, mount the drives (and host_dir, when no
// drive holds it, as the first free letter from C on), change to its drive
// and folder, run it, exit. nullptr when built, else why not, in zarn's
// words, with offending set to the text at fault.
const char* build_dosbox_command(const char* dosbox, const DriveTable& drives, const char* host_dir,
                                 const char* script_name, Command& command, const char*& offending);

// A name on DOSBox's way to Telix or its script that is not a DOS 8.3 name.
struct LongDosName {
    const char* at;  // nullptr when there is none
    std::size_t size;
    bool script;  // a part of the script name, which Telix opens with ".slc"
};

// The first folder on DOSBox's way from its drive to host_dir (absolute), or
// the first part of script_name, that DOSBox 0.74 cannot reach.
LongDosName long_dos_name(const DriveTable& drives, const char* host_dir, const char* script_name);

}  // namespace zarn
