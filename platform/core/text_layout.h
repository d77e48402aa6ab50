// The geometry of the 25x80 text screen, shared by the terminal console and
// the screen model of the tests: clamping, wrap, scroll and screen symbols.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zarn::layout {

inline constexpr int rows = platform::screen_rows;
inline constexpr int cols = platform::screen_cols;

struct Position {
    int row;  // 1 to rows
    int col;  // 1 to cols
    bool operator==(const Position&) const = default;
};

// What one byte of a text does at a position.
struct Step {
    bool draws;    // a symbol is shown at the position the byte met
    bool scrolls;  // rows 1 to 25 move up one, row 25 becomes blank
    Position next;
};

// The position nearest to row, col on the screen.
Position clamp(int row, int col);

// Applies one byte of positioned text at `at`.
Step advance(Position at, unsigned char byte);

// The Unicode code point of byte's PC screen symbol (code page 437). NUL
// shows as a blank.
char32_t screen_symbol(unsigned char byte);

// Writes the UTF-8 form of byte's PC screen symbol into out, which holds at
// least 4 bytes; returns its length.
std::size_t glyph_utf8(unsigned char byte, char* out);

// A printable ASCII character that looks like byte's screen symbol, for a
// terminal whose character set has no form of it.
char ascii_stand_in(unsigned char byte);

// Whether byte is a printable ASCII character: the same on every terminal.
constexpr bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// Whether bytes may go to a terminal in an 8-bit or multibyte character set
// as one symbol: no C0 control, DEL, or C1 control (80h to 9Fh).
bool safe_for_terminal(const char* bytes, std::size_t size);

}  // namespace zarn::layout
