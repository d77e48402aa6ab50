// The status screen shown while the launcher waits.
#pragma once

#include "launcher/zarn_types.h"

namespace zarn {

// Where the status screen shows what it shows.
namespace status_layout {
inline constexpr int title_row = 1;
inline constexpr int title_col = 10;
inline constexpr int label_col = 15;  // the labels, the sleep line, the warning
inline constexpr int value_col = 32;  // the values after the labels
inline constexpr int clock_row = 5;
inline constexpr int launch_row = 6;
inline constexpr int script_row = 7;
inline constexpr int sleep_row = 11;  // what guards the launch from sleep
inline constexpr int usage_row = 20;
inline constexpr int warning_row = 22;
inline constexpr int keys_row = platform::least_window_rows;  // the keys line
inline constexpr int keys_col = 5;
}  // namespace status_layout

// What the status screen says of a guard against sleep.
const char* sleep_guard_text(platform::SleepGuard guard);

// Paints the status screen over what is shown, leaving the clock row from
// the value column to the running clock; a warning, when there is one (not
// nullptr or empty), goes on the warning row, and the sleep line, when
// given, on the sleep row.
void draw_status_screen(ClockReading launch, const char* script_name, const char* script_dir,
                        const char* warning = nullptr, const char* sleep_line = nullptr);

}  // namespace zarn
