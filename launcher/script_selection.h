// Choosing a script that exists: the name given is tried, and the user asked
// for another until one is found.
#pragma once

#include "launcher/dos_install.h"
#include "launcher/zarn_types.h"

namespace zarn {

// Returns 0 once script_name names an existing script, asking first unless
// ask_first is 0; leaves the screen cleared.
int select_script(DosInstall& install, ScriptName& script_name, const char* script_dir, int ask_first);

// 1 when the script path of name and directory opens for reading, else 0.
int script_exists(DosInstall& install, const char* script_name, const char* script_dir);

// Script directory, script name and ".slc"; the path shown is the path tested.
void build_script_path(const char* script_dir, const char* script_name, ScriptPath& path);

}  // namespace zarn
