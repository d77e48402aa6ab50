// The values the entry point owns and hands to the other modules.
#pragma once

#include <cstddef>

#include "launcher/text_append.h"  // what fills these buffers
#include "platform/platform.h"

namespace zarn {

using platform::ClockReading;
using platform::KeyCode;

// A script name, refused at start-up when longer than longest_script_name.
inline constexpr std::size_t script_name_size = 66;
inline constexpr std::size_t longest_script_name = script_name_size - 1;
// The script directory holds any value a telix.cnf piece of 79 characters can
// carry: everything after the key and the first double quote.
inline constexpr std::size_t script_dir_size = 70;
// Script directory, script name and ".slc", never cut.
inline constexpr std::size_t script_path_size = (script_dir_size - 1) + (script_name_size - 1) + 4 + 1;

using ScriptName = char[script_name_size];
using ScriptDir = char[script_dir_size];
using ScriptPath = char[script_path_size];

}  // namespace zarn
