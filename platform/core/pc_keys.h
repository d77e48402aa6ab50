// The PC BIOS key codes, as data: what each key without a character reports
// plain and with Shift, Ctrl and Alt; the scan code of each key with one; and
// which key each sequence a terminal sends stands for, one row a sequence.
// The grammar that reads the sequences is the key decoder's.
#pragma once

#include "platform/platform.h"

namespace zarn::keys::pc {

using platform::KeyCode;

constexpr KeyCode with_scan(int scan, unsigned char ch) { return static_cast<KeyCode>((scan << 8) | ch); }

// The keys without a character.
enum Special { up, down, left, right, home, end, pgup, pgdn, ins, del, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12 };
inline constexpr int special_count = f12 + 1;

struct Forms {
    KeyCode plain, shift, ctrl, alt;
};

// One row a key, in the order of Special. The PC BIOS reports the grey keys
// with Shift as the plain ones.
inline constexpr Forms special_forms[special_count] = {
    {0x4800, 0x4800, 0x8D00, 0x9800},  // up
    {0x5000, 0x5000, 0x9100, 0xA000},  // down
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // left
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // right
    {0x4700, 0x4700, 0x7700, 0x9700},  // home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // end
    {0x4900, 0x4900, 0x8400, 0x9900},  // pgup
    {0x5100, 0x5100, 0x7600, 0xA100},  // pgdn
    {0x5200, 0x5200, 0x9200, 0xA200},  // ins
    {0x5300, 0x5300, 0x9300, 0xA300},  // del
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
};

// The scan code of each letter key, A to Z; its Ctrl form sends the letter's
// control byte.
inline constexpr unsigned char letter_scan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// The scan codes of the digits 1 to 9, plain and with Alt, in a row from these.
inline constexpr int digit_one_scan = 0x02;
inline constexpr int alt_digit_one_scan = 0x78;

struct ByteRow {
    unsigned char byte;
    KeyCode code;
};

// The other bytes with a key of their own, plain.
inline constexpr ByteRow plain_bytes[] = {
    {'0', 0x0B30},  {' ', 0x3920},
    {'\r', 0x1C0D}, {'\n', 0x1C0D},  // Enter arrives as LF under ICRNL
    {'\t', 0x0F09}, {0x08, 0x0E08}, {0x7F, 0x0E08},  // Backspace
    {0x00, 0x0300},                                    // Ctrl-@
};

struct ScanRow {
    unsigned char ch;
    unsigned char scan;
};

// The Alt forms of the other keys with a character: their scan codes.
inline constexpr ScanRow alt_scans[] = {
    {'0', 0x81},  {'-', 0x82}, {'=', 0x83}, {'[', 0x1A},  {']', 0x1B},  {';', 0x27},
    {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {',', 0x33}, {'.', 0x34},  {'/', 0x35},
    {'\r', 0x1C}, {'\n', 0x1C}, {'\t', 0xA5}, {0x7F, 0x0E}, {0x08, 0x0E},
};

inline constexpr KeyCode esc = platform::key_esc;
inline constexpr KeyCode alt_esc = 0x0100;
inline constexpr KeyCode shift_tab = 0x0F00;
inline constexpr KeyCode unknown = platform::key_unknown;

// The sequences, one row each: the final byte (or the number of a "CSI n ~"
// sequence) and the key it stands for.
struct SequenceRow {
    int final_or_number;
    Special key;
};

// CSI or SS3, a final byte; the xterm modifier parameter applies.
inline constexpr SequenceRow letter_finals[] = {
    {'A', up},   {'B', down}, {'C', right}, {'D', left}, {'H', home},
    {'F', end},  {'P', f1},   {'Q', f2},    {'R', f3},   {'S', f4},
};

// "CSI n ~", the xterm modifier parameter applying; rxvt's "CSI n ^", "CSI
// n $" and "CSI n @" are the same numbers with Ctrl, Shift and Ctrl-Shift.
inline constexpr SequenceRow tilde_numbers[] = {
    {1, home},  {7, home},  {2, ins},   {3, del},   {4, end},   {8, end},   {5, pgup},  {6, pgdn},
    {11, f1},   {12, f2},   {13, f3},   {14, f4},   {15, f5},   {17, f6},   {18, f7},   {19, f8},
    {20, f9},   {21, f10},  {23, f11},  {24, f12},
};

// rxvt's Shift-F3 to Shift-F10: "CSI n ~" with numbers of their own.
inline constexpr SequenceRow rxvt_shift_numbers[] = {
    {25, f3}, {26, f4}, {28, f5}, {29, f6}, {31, f7}, {32, f8}, {33, f9}, {34, f10},
};

// rxvt's modified arrows: "CSI a" to "CSI d" with Shift, "SS3 a" to "SS3 d"
// with Ctrl.
inline constexpr SequenceRow rxvt_arrows[] = {{'a', up}, {'b', down}, {'c', right}, {'d', left}};

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
inline constexpr SequenceRow linux_functions[] = {{'A', f1}, {'B', f2}, {'C', f3}, {'D', f4}, {'E', f5}};

// The launcher's keys are these keys.
static_assert(platform::key_up == special_forms[up].plain);
static_assert(platform::key_down == special_forms[down].plain);
static_assert(platform::key_pgup == special_forms[pgup].plain);
static_assert(platform::key_pgdn == special_forms[pgdn].plain);
static_assert(platform::key_alt_s == with_scan(letter_scan['S' - 'A'], 0));
static_assert(platform::key_ctrl_l == with_scan(letter_scan['L' - 'A'], 'L' - '@'));

}  // namespace zarn::keys::pc
