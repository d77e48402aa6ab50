// DOS paths, as text: which paths are DOS paths, and how their drives map to
// host directories.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// DOSBox configuration that the table does not have yet; options may stand
// before or after the drive and the directory; "~" is home.
void read_mounts(std::string_view conf, std::string_view home, DriveTable& table);

// The host path of a DOS path: a drive maps through the table, no drive means
// the current directory; ".." stops at the drive's root. nullopt when the
// drive is not in the table.
std::optional<std::string> host_path(std::string_view dos_path, const DriveTable& table);

}  // namespace zarn::dos
