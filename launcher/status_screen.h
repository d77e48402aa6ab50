// The status screen shown while the launcher waits.
#pragma once

#include "launcher/zarn_types.h"

namespace zarn {

// The status screen's row that tells what guards the launch from sleep.
inline constexpr int sleep_row = 11;

// What the status screen says of a guard against sleep.
const char* sleep_guard_text(platform::SleepGuard guard);

// Paints the status screen over what is shown, leaving row 5 from column 32
// to the running clock; a warning, when there is one (not nullptr or empty),
// goes on row 22, and the sleep line, when given, on sleep_row.
void draw_status_screen(ClockReading launch, const char* script_name, const char* script_dir,
                        const char* warning = nullptr, const char* sleep_line = nullptr);

}  // namespace zarn
