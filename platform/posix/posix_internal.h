// What the pieces of the POSIX platform share among themselves.
#pragma once

#include <chrono>
#include <cstddef>

#include "platform/platform.h"

struct termios;

namespace zarn::platform::posix {

// The controlling terminal, open for writing the screen and setting modes.
int terminal_fd();
// The controlling terminal, open for reading keys; a read never blocks.
int key_input_fd();
// The mode the terminal was found in.
const struct ::termios& terminal_mode();
// Whether the terminal's character set, as the locale says, is UTF-8.
bool terminal_utf8();
// Whether fd is the controlling terminal of this process's session.
bool is_controlling_terminal(int fd);

enum class Mode { original, keys, lines };
// Puts the terminal into a mode; original is the mode it was found in.
void set_mode(Mode mode);

// Lets go of what guards the launch from sleep, flushes every stream and
// gives the terminal back as it was found.
void hand_back_terminal();
// Gives the terminal back and every signal disposition and the signal mask
// as zarn found them, for the program that is to replace it.
void prepare_exec();
// Takes terminal and signals again after a replacement that failed.
void resume_after_exec();

// The end of a run whose terminal has hung up or ended: a message, status 1.
[[noreturn]] void terminal_lost();

// A descriptor that becomes readable when a signal wants attention.
int wake_fd();
// Acts on what signals have asked for since the last call: key mode and a
// repaint after a stop, the new window size after a resize.
void service_signals();
// Records whether auto-wrap may be off, or the terminal in the middle of
// zarn's output, so that a signal handler can put it right.
void note_wrap_off(bool off);
// Records whether zarn's picture is on the terminal, so that a signal handler
// can leave the cursor below it.
void note_picture_shown(bool shown);

// One screen symbol in the terminal's character set.
struct Glyph {
    char bytes[8] = {};
    unsigned char size = 0;
};

struct GlyphTable {
    Glyph glyphs[256];
    bool utf8 = true;
};

// Fills table with the symbols of every byte in codeset; false, with ASCII
// stand-ins for everything beyond ASCII, when the C library cannot convert
// to that set.
bool build_glyphs(const char* codeset, GlyphTable& table);
// Sets the locale's character type and gives the name of its character set.
const char* locale_codeset();

// Takes the terminal as the console's screen: its size, its character set,
// and whether standard output and standard error show on it.
void attach_console(const GlyphTable& glyphs);
// Writes out what of the console's output the terminal takes now.
void flush_console();
// Whether output waits for the terminal to take it.
bool output_waiting();
// Writes out what is buffered and forgets the picture: the terminal is
// someone else's now.
void release_console();

// The echo of typed input at the cursor: each byte as its screen symbol.
void echo_typed(const unsigned char* bytes, std::size_t count);
// The echo of Enter: the cursor goes to column 1 of the next row.
void echo_new_line();
// The echo of an erased byte: the cursor goes back and blanks that cell.
void echo_erase();

// The alarm that wakes the machine for the launch, or -1; drained when it
// has fired or the clock was set.
int launch_alarm_fd();
void drain_launch_alarm();
// Closes the alarm and lets go of the inhibitor. Async-signal-safe.
void drop_sleep_guard();
// Closes the timer of the clock's seconds; a later wait makes it again.
void close_second_timer();

// Takes the login manager's inhibitor of sleep (what "sleep", mode "block",
// who "zarn") for the wait, with why as its reason; false when none can be
// had within a few milliseconds. Its descriptor is close-on-exec.
bool take_sleep_inhibitor(const char* why);
// Lets go of the inhibitor, if one is held. Async-signal-safe.
void release_sleep_inhibitor();

// The monotonic clock's reading, straight from clock_gettime.
std::chrono::nanoseconds monotonic_now();

}  // namespace zarn::platform::posix
