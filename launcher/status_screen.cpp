#include "launcher/status_screen.h"

#include "launcher/script_selection.h"
#include "launcher/warning.h"

namespace zarn {
namespace {

namespace pf = platform;

// 64 characters, columns 10 to 73 of row 1.
constexpr char title_banner[] = "ZARN - starts Telix at the time you set with the script you name";
static_assert(sizeof title_banner - 1 == 64);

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
    return warning_text<"the machine may sleep through the launch; keep it awake">();
}

void draw_status_screen(ClockReading launch, const char* script_name, const char* script_dir, const char* warning,
                        const char* sleep_line) {
    write_at(1, 10, title_banner);
    write_at(24, 5, "ESC - abort, PgUp/PgDn - hour, Arrow Up/Dn - minutes, Alt-S - script file");
    write_at(5, 15, "Current time ...");
    write_at(6, 15, "Launch time .... ");
    pf::TimeText launch_text;
    pf::format_time(launch, launch_text);
    pf::write_text(launch_text);
    write_at(7, 15, "Script file .... ");
    ScriptPath path;
    build_script_path(script_dir, script_name, path);
    pf::write_text(path);
    if (sleep_line != nullptr) write_at(sleep_row, 15, sleep_line);
    write_at(20, 15, "From the command line:  ZARN <script> <launch-time>");
    if (warning != nullptr && *warning != '\0') write_at(22, 15, warning);
}

}  // namespace zarn
