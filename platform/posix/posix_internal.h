// What the pieces of the POSIX platform share among themselves.
#pragma once

#include <string>

#include "platform/core/dos_paths.h"
#include "platform/platform.h"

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

// The file a name stands for: the exact name when it exists, else a DOS path
// through the drive table and each component matched without regard to case.
bool find_file(const char* path, std::string& found);

// The drives of DOS paths: ZARN_DRIVE_C and the like, else DOSBox's mounts;
// read anew each time, as only DOS paths need it.
dos::DriveTable drive_table();

// Replaces this process with the program at path, under DOSBox when it is a
// DOS program; returns only on failure.
ExecFailure run_program(const char* path, const char* const argv[]);

}  // namespace zarn::platform::posix
