// The hand-over to the host: telix.exe replaces the launcher.
#pragma once

namespace zarn {

// Replaces the launcher with telix.exe /s<script name>, found in the current
// directory or else along PATH; on failure says so and ends with status 1.
[[noreturn]] void launch_host(const char* script_name);

}  // namespace zarn
