// DOS paths and DOSBox command lines, as text: which paths are DOS paths, how
// their drives map to host directories, and what DOSBox is told to run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::dos {

// The host directory of each drive letter A to Z; empty when not mapped.
struct DriveTable {
    std::string dirs[26];
    const std::string& of(char letter) const;
    std::string& of(char letter);
};

// Whether path is a DOS path: it holds a backslash, or begins with a drive
// letter and a colon.
bool is_dos_path(std::string_view path);

// Adds the drives of the "mount X DIR" lines in the [autoexec] section of a
// DOSBox configuration that the table does not have yet; "~" is home.
void read_mounts(std::string_view conf, std::string_view home, DriveTable& table);

// The host path of a DOS path: a drive maps through the table, no drive means
// the current directory; ".." stops at the drive's root. nullopt when the
// drive is not in the table.
std::optional<std::string> host_path(std::string_view dos_path, const DriveTable& table);

// What DOSBox is given to run program_dir's telix.exe with argument.
struct DosboxRun {
    std::vector<std::string> args;  // empty when refused
    std::string refusal;            // why, when refused
};

// DOSBox's arguments: skip its autoexec, mount the drives (and the program's
// directory, when no drive holds it, as the first free letter from C on),
// change to the program's drive and directory, run it, exit. All paths are
// absolute and free of "." and ".." components.
DosboxRun dosbox_run(const std::string& dosbox, const DriveTable& table, const std::string& program_dir,
                     const std::string& argument);

}  // namespace zarn::dos
