/*
 * Works out what each byte of screen text does to the position and which symbol it shows, keeping
 * no state between calls. advance only describes the effect: its caller does the drawing and
 * scrolling and passes next back in with the following byte. screen_symbol supplies the code
 * points that glyph_utf8 encodes, and ascii_stand_in splits the byte range in the same way over
 * its own tables.
 */
#include "platform/core/text_layout.h"

#include <cstdint>

namespace zarn::layout {
namespace {

// Code page 437, the PC screen font: the symbols of bytes 00h to 1Fh, 7Fh,
// and 80h to FFh. Bytes 20h to 7Eh are ASCII.
constexpr std::uint16_t low_symbols[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by byte - 80h: byte E1h reads entry 61h, 0x00DF. The 16-bit entries keep every symbol
// within the three bytes glyph_utf8 can write.
constexpr std::uint16_t high_symbols[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::uint16_t house = 0x2302;  // the symbol of 7Fh

// ASCII look-alikes of the symbols of bytes 00h to 1Fh, and 80h to FFh.
constexpr char low_stand_ins[] = " oo***** o#mfdd*><|!PS_|^v><L-^v";
constexpr char high_stand_ins[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof low_stand_ins == 33 && sizeof high_stand_ins == 129);


int clamp_to(int value, int high) {
    if (value < 1) return 1;
    if (value > high) return high;
    return value;
}

// The position after the last row has been left: the screen scrolls.
Step next_row(Position at, bool draws) {
    if (at.row == rows) return {draws, true, {rows, 1}};
    return {draws, false, {at.row + 1, 1}};
}

}  // namespace

Position clamp(int row, int col) {
    return {clamp_to(row, rows), clamp_to(col, cols)};
}

Step advance(Position at, unsigned char byte) {
    // A line feed also returns to column 1. Control bytes other than LF and CR, a tab among them,
    // fall through and draw their symbols.
    if (byte == '\n') return next_row(at, false);
    if (byte == '\r') return {false, false, {at.row, 1}};
    // The wrap comes with the symbol that fills column 80, not with the next byte. A symbol at row
    // 25, column 80 therefore scrolls at once, and a line feed right after a full row leaves a
    // blank one.
    if (at.col == cols) return next_row(at, true);
    return {true, false, {at.row, at.col + 1}};
}

char32_t screen_symbol(unsigned char byte) {
    if (byte < 0x20) return low_symbols[byte];
    if (byte == 0x7F) return house;
    if (byte >= 0x80) return high_symbols[byte - 0x80];
    return byte;
}

char ascii_stand_in(unsigned char byte) {
    if (byte < 0x20) return low_stand_ins[byte];
    if (byte == 0x7F) return '^';
    if (byte >= 0x80) return high_stand_ins[byte - 0x80];
    return static_cast<char>(byte);
}

bool safe_for_terminal(const char* bytes, std::size_t size) {
    if (size == 0) return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (platform::is_control_byte(static_cast<unsigned char>(bytes[i]))) return false;
    }
    return true;
}

std::size_t glyph_utf8(unsigned char byte, char* out) {
    const char32_t code = screen_symbol(byte);
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    // Byte 82h is 0x00E9 and becomes C3 A9.
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    // Byte DBh is 0x2588 and becomes E2 96 88. No terminator is written; the length alone marks
    // the end.
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

}  // namespace zarn::layout
