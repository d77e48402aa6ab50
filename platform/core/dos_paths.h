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

// Whether path is read as a DOS path. Outside a DOS install none is, so that
// a host folder may hold a backslash; inside one, a path that begins with a
// drive letter and a colon, or with a backslash (the current drive's root),
// or that holds one anywhere and does not begin with a slash (the current
// directory's).
bool is_dos_path(std::string_view path, bool in_dos_install);

// Adds the drives of the "mount X DIR" lines in the [autoexec] section of a
// DOSBox configuration that the table does not have yet; options may stand
// before or after the drive and the directory; "~" is home.
void read_mounts(std::string_view conf, std::string_view home, DriveTable& table);

// The drive whose directory holds dir, the deepest one when several do, or 0;
// dir and the table's directories are to be absolute and resolved.
char drive_holding(const DriveTable& table, std::string_view dir);

// The host path of a DOS path: a drive maps through the table, "\" alone is
// the root of current_drive (the drive holding the current directory, 0 for
// none), and no backslash after the drive or none at all means the current
// directory (for a drive other than the current one, its root); ".." stops at
// the drive's root. nullopt when the drive is not in the table.
std::optional<std::string> host_path(std::string_view dos_path, const DriveTable& table, char current_drive);

}  // namespace zarn::dos
