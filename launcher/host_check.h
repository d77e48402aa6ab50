// The host check at start-up and the script directory from telix.cnf.
#pragma once

#include <cstddef>

#include "launcher/dos_install.h"
#include "launcher/zarn_types.h"

namespace zarn {

// Ends the program unless telix.exe is in the current directory and telix.cnf
// opens there; fills in the script directory from its "scriptdir" line.
void locate_host(DosInstall& install, ScriptDir& script_dir);

// Reads the script directory from telix.cnf without a word on the screen;
// false when telix.cnf does not open.
bool read_script_dir(DosInstall& install, ScriptDir& script_dir);

// Whether a telix.cnf piece begins with "scriptdir", in any case.
bool is_scriptdir_piece(const char* piece);

// The value of a scriptdir piece: its second run of characters other than the
// double quote, or the empty text.
void scriptdir_value(const char* piece, ScriptDir& value);

}  // namespace zarn
