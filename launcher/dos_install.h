// The DOS naming of a Telix install: its drives (ZARN_DRIVE_x, else the mount
// lines of DOSBox's configuration), the current drive, which paths are DOS
// paths, how they map to host paths, and names found without regard to case
// as DOS finds them. The facts are read from the platform once per check and
// kept in a DosInstall the entry point owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace zarn {

// The host names of a Telix install.
inline constexpr char host_program[] = "telix.exe";
inline constexpr char host_config[] = "telix.cnf";
inline constexpr char script_extension[] = ".slc";

// The DOS drives, A to Z.
inline constexpr int drive_count = 26;

// Room for the host folders of all drives together: a folder that no longer
// fits is left unmapped, as one too long for any path always is.
inline constexpr std::size_t drive_text_size = 4 * platform::max_path;

// The host folder of each drive; "" when not mapped. Folders are stored one
// after the other, so that the table is small enough for the stack.
struct DriveTable {
    char text[drive_text_size];
    std::uint16_t at[drive_count];  // 1 + the offset of a folder in text; 0: none
    std::size_t used;
};

// Empties table.
void clear_drives(DriveTable& table);
// The host folder of drive letter (either case), "" when not mapped.
const char* drive_folder(const DriveTable& table, char letter);
// Maps an unmapped drive to the n bytes at dir; false when there is no room
// or the drive is mapped already.
bool set_drive_folder(DriveTable& table, char letter, const char* dir, std::size_t n);

// At most this much of the DOSBox configuration is read for its mount lines.
inline constexpr std::size_t dosbox_conf_cap = std::size_t{1} << 20;

// What DOS paths are read with, read when first needed and kept until
// forget_dos_install: the drives, the drive holding the current folder (0 for
// none), whether this is a DOS install (a drive holds the current folder, or
// its telix.exe is a DOS program), and whether DOSBox's configuration was over
// dosbox_conf_cap, so that mount lines beyond it did not count.
struct DosInstall {
    bool known = false;
    DriveTable drives;
    char current_drive = 0;
    bool dos = false;
    bool conf_cut = false;
};

// Makes the next need read the facts anew.
void forget_dos_install(DosInstall& install);
// The facts, read first when they are not known.
const DosInstall& dos_facts(DosInstall& install);
// Whether DOSBox's configuration read last was over the cap; false when none
// has been read since the facts were forgotten.
bool dosbox_conf_cut(const DosInstall& install);

// Whether path is read as a DOS path. Outside a DOS install none is, so that
// a host folder may hold a backslash; inside one, a path that begins with a
// drive letter and a colon, or with a backslash (the current drive's root),
// or that holds one anywhere and does not begin with a slash (the current
// folder's).
bool is_dos_path(const char* path, bool in_dos_install);

// Adds the drives of the "mount X DIR" lines in the [autoexec] section of a
// DOSBox configuration that the table does not have yet; options may stand
// before or after the drive and the folder; "~" is home.
void read_mounts(std::string_view conf, const char* home, DriveTable& table);

// The drive whose folder holds dir, the deepest one when several do, or 0,
// with the length of its folder (without slashes at its end) in depth; dir and
// the table's folders are to be absolute and resolved.
char drive_holding(const DriveTable& table, const char* dir, std::size_t& depth);

// The host path of a DOS path: a drive maps through the table, "\" alone is
// the root of current_drive (the drive holding the current folder, 0 for
// none), and no backslash after the drive or none at all means the current
// folder (for a drive other than the current one, its root); ".." stops at
// the drive's root. False when the drive is not in the table or the path does
// not fit.
bool host_path(const char* dos_path, const DriveTable& table, char current_drive, char (&out)[platform::max_path]);

// The file a name stands for: the exact name when it exists, else a DOS path
// mapped through the drives and each part matched without regard to case,
// the first in byte order when several match; false when none is there.
bool find_file(DosInstall& install, const char* path, char (&found)[platform::max_path]);

// The platform's file tests and opens, on the file find_file finds (on the
// name itself when it finds none).
bool path_exists(DosInstall& install, const char* path);
bool can_open_for_reading(DosInstall& install, const char* path);
platform::TextFile* open_text_file(DosInstall& install, const char* path);
void examine_file(DosInstall& install, const char* path, platform::FileFacts& facts);

// Calls visit once with each NAME, in byte order, for which the script
// folder holds an entry named script_dir + NAME + ".slc", found as find_file
// finds it (any case, DOS paths through the drives), NAME in its case on disk.
void list_scripts(DosInstall& install, const char* script_dir, void (*visit)(const char* name, void* context),
                  void* context);

}  // namespace zarn
