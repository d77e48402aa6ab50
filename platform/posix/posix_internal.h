// What the pieces of the POSIX platform share among themselves.
#pragma once

struct termios;

namespace zarn::platform::posix {

// The controlling terminal, open for reading keys and writing the screen.
int terminal_fd();
// The mode the terminal was found in.
const struct ::termios& terminal_mode();

// Writes out what the console has buffered for the terminal.
void flush_console();

// Flushes the console before something else writes to the terminal at its
// cursor (standard output, standard error, the echo of typed input), after
// which the console no longer knows where the cursor stands.
void release_cursor();

enum class Mode { original, keys, lines };
// Puts the terminal into a mode; original is the mode it was found in.
void set_mode(Mode mode);

// Flushes every stream and gives the terminal back as it was found.
void hand_back_terminal();

}  // namespace zarn::platform::posix
