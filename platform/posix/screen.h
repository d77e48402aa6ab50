// What the output channels take from the screen model: the picture's cursor,
// where standard output and the echo of typed input appear, and the output
// queue that never waits for the terminal.
#pragma once

#include <cstddef>

#include "platform/posix/posix_internal.h"

namespace zarn::platform::posix {

// Shows text at the cursor and moves it on; a bell sounds when bells.
void show_at_cursor(const char* text, bool bells);
// Draws one typed byte at the cursor (line ends as blanks) and moves it on.
void put_at_cursor(unsigned char byte);
// Moves the cursor back one cell and blanks it; false at row 1, column 1.
bool erase_before_cursor();
// Puts the terminal's cursor where the picture's stands and sends the queue,
// waiting up to patience_ms for room.
void finish_at_cursor(int patience_ms);

// Appends bytes to the output queue, behind what has been drawn.
void queue_output(const char* bytes, std::size_t count);
// Ends the write and sends the queue, waiting up to patience_ms for room.
void send_output(int patience_ms);
// Makes the terminal ready for bytes that are not the picture's: a line of
// their own, auto-wrap as found, the cursor's place forgotten.
void leave_line_to_terminal();

// Whether standard output and standard error are the controlling terminal.
bool stdout_on_terminal();
bool stderr_on_terminal();
// The screen symbols of the terminal's character set, or nullptr before the
// console is attached.
const GlyphTable* terminal_glyphs();

}  // namespace zarn::platform::posix
