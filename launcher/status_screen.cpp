/*
 * Paints the waiting screen in one pass, each text at its fixed place from status_layout. Static
 * assertions tie text lengths to those columns, so a reworded label that breaks the alignment
 * stops the build. The current time is not written here, only its label. sleep_guard_text supplies
 * wording that fits the sleep_line argument of draw_status_screen.
 */
#include "launcher/status_screen.h"

#include "launcher/script_selection.h"
#include "launcher/warning.h"

namespace zarn {
namespace {

namespace pf = platform;
namespace at = status_layout;

// 64 characters, columns 10 to 73 of row 1.
constexpr char title_banner[] = "ZARN - starts Telix at the time you set with the script you name";
static_assert(sizeof title_banner - 1 == 64);

constexpr char keys_line[] = "ESC - abort, PgUp/PgDn - hour, Arrow Up/Dn - minutes, Alt-S - script file";
// The keys line ends where the smallest window that shows it does.
static_assert(at::keys_col + static_cast<int>(sizeof keys_line - 1) - 1 == pf::least_window_cols);

constexpr char current_label[] = "Current time ...";
constexpr char launch_label[] = "Launch time .... ";
constexpr char script_label[] = "Script file .... ";
// The clock is written at the value column, after the first label's blank.
static_assert(at::label_col + static_cast<int>(sizeof current_label - 1) + 1 == at::value_col);
// Both values are written right where their label ends, without a new position: 17 characters from
// column 15 put them at column 32, under the clock.
static_assert(sizeof launch_label == sizeof current_label + 1 && sizeof script_label == sizeof launch_label);

void write_at(int row, int col, const char* text) {
    pf::set_text_position(row, col);
    pf::write_text(text);
}

}  // namespace

const char* sleep_guard_text(platform::SleepGuard guard) {
    switch (guard) {
    case platform::SleepGuard::wakes: return "The machine wakes from sleep for the launch";
    case platform::SleepGuard::held_off: return "Sleep is held off until the launch";
    case platform::SleepGuard::none: break;
    }
    // A value outside the enumeration also ends here, so the pessimistic text is the fallback.
    return warning_text<"the machine may sleep through the launch; keep it awake">();
}

void draw_status_screen(ClockReading launch, const char* script_name, const char* script_dir, const char* warning,
                        const char* sleep_line) {
    write_at(at::title_row, at::title_col, title_banner);
    write_at(at::keys_row, at::keys_col, keys_line);
    write_at(at::clock_row, at::label_col, current_label);
    write_at(at::launch_row, at::label_col, launch_label);
    pf::TimeText launch_text;
    pf::format_time(launch, launch_text);
    pf::write_text(launch_text);
    write_at(at::script_row, at::label_col, script_label);
    ScriptPath path;
    build_script_path(script_dir, script_name, path);
    pf::write_text(path);
    // Without a sleep line the row is left untouched, not blanked, so an earlier line stays until
    // the screen is cleared.
    if (sleep_line != nullptr) write_at(at::sleep_row, at::label_col, sleep_line);
    write_at(at::usage_row, at::label_col, "From the command line:  ZARN <script> <launch-time>");
    if (warning != nullptr && *warning != '\0') write_at(at::warning_row, at::label_col, warning);
}

}  // namespace zarn
