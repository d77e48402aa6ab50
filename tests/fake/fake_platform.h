// A platform for tests, linked in place of the terminal one: a screen model,
// captured streams, scripted input, keys and clock, an environment and a file
// tree in memory, and a recorded end.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/text_layout.h"
#include "tests/fake/fake_files.h"
#include "platform/platform.h"

namespace zarn::fake {

using platform::ClockReading;
using platform::KeyCode;

// Thrown by end_program.
struct ProgramEnded {
    int status;
};

// Thrown by exec_program: the launcher is gone.
struct HostStarted {
    std::string path;
    std::vector<std::string> argv;
};

// Thrown when the scripted clock runs past its end, to stop the countdown.
struct ScriptOver {};

// The 25x80 screen with its text position and cursor.
class Screen {
public:
    Screen() { clear(); }

    void clear();
    void set_text_position(int row, int col);
    // Positioned text, as write_text shows it.
    void write_text(const char* text);
    // Text at the cursor, as the terminal shows standard output and echo.
    void write_at_cursor(const std::string& text);

    // The bytes shown from row, col on, count of them (1-based).
    std::string text_at(int row, int col, int count) const;
    // A whole row without its trailing blanks.
    std::string row(int row) const;

    layout::Position text{1, 1};
    layout::Position cursor{1, 1};
    int bells = 0;

private:
    void scroll();
    char cells_[layout::rows][layout::cols];
};

struct TimedKey {
    ClockReading at;  // the key waits from this reading on
    KeyCode code;
};

struct TextWrite {
    layout::Position at;
    std::string text;
};

struct Machine {
    Screen screen;
    std::string out;  // standard output
    int out_error = 0;  // when not 0, standard output fails with this errno
    std::string err;  // standard error

    // Lines the user types, each given to standard input when it waits; a
    // line without a line feed ends the input after it.
    std::deque<std::string> typed_lines;
    std::string input_buffer;  // typed but not yet read
    int line_reads = 0;
    std::vector<Screen> screens_at_input;  // the screen whenever input is read
    int seconds_per_typed_line = 0;        // the clock runs on while the user types

    std::deque<TimedKey> keys;
    ClockReading now = 1766400000;  // the scripted clock
    ClockReading stop_at = std::numeric_limits<ClockReading>::max();
    std::map<ClockReading, ClockReading> clock_steps;  // once, on reaching first, the clock shows second
    std::map<ClockReading, std::function<void()>> on_reaching;  // run once when the clock gets there
    int waits = 0;
    int max_waits = std::numeric_limits<int>::max();  // more end the script too

    std::vector<TextWrite> writes;
    int redraws = 0;  // whole repaints asked for
    std::vector<std::string> exec_paths;
    std::set<std::string> refused_paths;  // execve refuses them, as it does a missing file
    std::map<std::string, std::string> environment;
    Files files;
    std::string cpu = "x86_64";  // what uname would call the processor
    platform::SleepGuard sleep_guard = platform::SleepGuard::wakes;  // what guarding the launch gives
    std::vector<ClockReading> guarded_launches;                     // each launch guarded, in order
    std::vector<std::string> sleep_reasons;
    ClockReading asleep = 0;  // how long the machine has slept
    bool started = false;
};

// The one machine of the test process, fresh after reset().
Machine& machine();
void reset();
// A fresh machine that keeps the files and the environment of the last.
void fresh_run();

// The writes to row, col so far.
int writes_at(int row, int col);

}  // namespace zarn::fake
