// The launcher's only door to the machine: a 25x80 text screen on the
// controlling terminal, the standard streams, a polled keyboard, the clock,
// files and folders as the system names them, and process replacement.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::platform {

// A key: scan code in the high byte, character in the low byte. The codes
// are the PC BIOS's; the keyboard's tables are tied to these.
using KeyCode = std::uint16_t;

inline constexpr KeyCode key_esc = 0x011B;
inline constexpr KeyCode key_ctrl_l = 0x260C;
inline constexpr KeyCode key_alt_s = 0x1F00;
inline constexpr KeyCode key_up = 0x4800;
inline constexpr KeyCode key_pgup = 0x4900;
inline constexpr KeyCode key_down = 0x5000;
inline constexpr KeyCode key_pgdn = 0x5100;
// A sequence the keyboard does not know: taken out and ignored.
inline constexpr KeyCode key_unknown = 0xFF00;

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
// The smallest window that shows what the launcher draws: all but the last
// row and the last three columns. A smaller one gives its last row to a
// notice of the size needed.
inline constexpr int least_window_rows = screen_rows - 1;
inline constexpr int least_window_cols = screen_cols - 3;

// Whether a terminal may obey byte as a control: C0, DEL, or C1 (80h to 9Fh).
constexpr bool is_control_byte(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

// The longest path the system takes, terminator included.
inline constexpr std::size_t max_path = 4096;

// Seconds since 1970-01-01 00:00:00 UTC.
using ClockReading = std::int64_t;

struct LocalDateTime {
    int year;
    int month;  // 1 to 12
    int day;    // 1 to 31
    int hour;   // 0 to 23
    int minute;
    int second;
};

// "Www Mmm dd hh:mm:ss yyyy" and a line feed, or the empty text.
inline constexpr std::size_t time_text_size = 26;
using TimeText = char[time_text_size];

// Opens the terminal and enters key mode; on failure reports and ends with 1.
void start();

// Blanks the screen; text position and cursor go to row 1, column 1.
void clear_screen();
// Moves text position and cursor; out-of-range values go to the nearest edge.
void set_text_position(int row, int col);
// Shows text from the text position on, every byte as its screen symbol.
void write_text(const char* text);
// Clears the terminal and paints the screen again as it stands.
void redraw_screen();
// Writes text and a line feed on standard output, at once.
void write_output_line(const char* text);
// Writes out what standard output holds; false, with errno set, when any of
// what it was given could not be written.
bool flush_output();
// Writes text, ": ", the message for errno and a line feed on standard error.
void report_error(const char* text);
// Writes text and a line feed on standard error.
void write_error_line(const char* text);
// Writes before, outside text as screen symbols, after and a line feed on
// standard error: no byte of outside reaches the terminal raw.
void write_error_parts(const char* before, const char* outside, const char* after);
// Restores the terminal, flushes the streams and ends with status.
[[noreturn]] void end_program(int status);

// The waiting key's code without taking it out, or 0 when none waits.
KeyCode key_ready();
// Takes the next key out, waiting for one if need be.
KeyCode read_key();
// Blocks until a key may be waiting or the next second of the clock begins.
// When that second is launch, it wakes a little early and follows the clock
// to the second itself, so that the launch is not late by a wake-up.
void wait_for_event(ClockReading launch = 0);

// Reads a line of at most limit - 1 bytes from standard input; false at its end.
bool read_line(char* buffer, int limit);
// Reads one byte from standard input; -1 at its end.
int read_char();

// The current clock reading.
ClockReading clock_now();
// The local date and time of day of this moment.
LocalDateTime local_date_time();
// The moments at which the local wall clock shows local_seconds (a local date
// and time counted as if it were UTC), the earlier first: two in an hour that
// runs twice, none in one the clock skips, whose end is then `jump`, the
// moment the clock jumps past it.
struct WallClockMoments {
    int count;
    ClockReading at[2];
    ClockReading jump;
};
WallClockMoments wall_clock_moments(std::int64_t local_seconds);
// The local-time text of reading; empty before 1980 and after 9999.
void format_time(ClockReading reading, TimeText& text);

// What keeps the launch from being slept through.
enum class SleepGuard {
    wakes,     // an alarm wakes the machine for the launch
    held_off,  // the login manager holds sleep off until the launch
    none,      // the machine may sleep through it
};
// Guards the launch at launch against the machine's sleep: an alarm that
// wakes it where the system permits one, set again on each call; else the
// login manager's inhibitor of sleep, asked for once, with why as its reason.
// Both go on every way out and before the program that replaces zarn starts.
SleepGuard guard_from_sleep(ClockReading launch, const char* why);
// How long the machine has slept since it started, in seconds.
ClockReading time_asleep();

// Copies the current directory into buffer; false when it does not fit.
bool current_directory(char* buffer, std::size_t size);
// Whether something of that name exists, its links followed.
bool path_exists(const char* path);
// Whether path names a file that opens for reading (a directory does not).
bool can_open_for_reading(const char* path);

// What a name stands for, its links followed.
enum class PathKind { missing, folder, regular, other };
struct PathFacts {
    PathKind kind = PathKind::missing;
    std::int64_t modified = 0;  // seconds since 1970
};
PathFacts path_facts(const char* path);

// Calls visit once with the name of each entry of the folder dir, "." and
// ".." among them, in no set order; false when it cannot be listed.
bool list_folder(const char* dir, void (*visit)(const char* name, void* context), void* context);

// What an errno value means to the caller.
enum class ErrorKind { missing, is_folder, not_permitted, other };
ErrorKind error_kind(int error);
// The errno value of a name that is not there.
int missing_error();

// The errno value of a name that is not a regular file: a device, a FIFO, a
// socket; errno values of the system itself are all below it.
inline constexpr int error_not_regular_file = 0x7F00;
// The message for an errno value.
const char* error_text(int error);

struct TextFile;
// Opens a regular file for reading as DOS text; nullptr and errno on failure.
TextFile* open_text_file(const char* name);
// Reads the next piece: up to and including a line feed, at most size - 1
// bytes, a CR before LF dropped, Ctrl-Z ending the file; false when none is left.
bool read_piece(TextFile* file, char* buffer, int size);
// Closes a file from open_text_file.
void close_text_file(TextFile* file);

struct DataFile;
// Opens a regular file for reading its bytes as they are, without waiting on
// a FIFO; nullptr for anything else or on failure.
DataFile* open_data_file(const char* name);
// Reads up to size bytes; 0 at the end or on failure.
std::size_t read_data(DataFile* file, char* buffer, std::size_t size);
// Closes a file from open_data_file.
void close_data_file(DataFile* file);

// What a file is, as far as starting it goes.
enum class FileKind {
    missing,       // nothing of that name
    native,        // one the user may execute that is neither DOS nor "#!"
    script,        // a "#!" script whose interpreter is there
    dos,           // a DOS program (MZ or ZM)
    not_runnable,  // there, but it cannot be run; error says why
};

// What execve would make of a native program's first bytes: it refuses all
// but known_or_unread with ENOEXEC.
enum class ExecFormat {
    known_or_unread,  // a program of this machine, or a head not readable
    empty,
    unknown,             // neither "#!" nor ELF
    elf_other_machine,   // an ELF program for another processor
    elf_other_order,     // an ELF program of the other byte order
    elf_32_bit,          // an ELF program of a word size the system does not run
    elf_64_bit,
};

struct FileFacts {
    FileKind kind = FileKind::missing;
    int error = 0;             // an errno value, for not_runnable
    bool no_interpreter = false;  // a "#!" script whose interpreter is missing
    ExecFormat format = ExecFormat::known_or_unread;  // for native
    char path[max_path] = "";  // the name it was looked at under
};

// Looks at the file path names exactly: whether it may run is the permission
// to execute, and its first bytes are looked at only where they can be read.
void examine_file(const char* path, FileFacts& facts);

// The absolute form of path with no symbolic link, "." or ".."; false when
// it cannot be had or does not fit in size bytes.
bool resolve_path(const char* path, char* out, std::size_t size);

// Calls look with name in each folder of PATH, in its order, until look
// returns true; an empty entry is the current folder, and an entry too long
// to be a folder is given as nullptr. False when look never returned true.
bool search_path(const char* name, bool (*look)(const char* candidate, void* context), void* context);

// The value of an environment variable, or nullptr.
const char* environment_value(const char* name);

// Replaces this process with the program at path, the terminal and the
// signals given back first; returns the errno of the failure otherwise.
int exec_program(const char* path, const char* const argv[]);

}  // namespace zarn::platform
