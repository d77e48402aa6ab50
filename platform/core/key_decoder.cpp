#include "platform/core/key_decoder.h"

#include "platform/core/pc_keys.h"

#include <cstdint>
#include <cstring>

namespace zarn::keys {
namespace {

constexpr unsigned char escape = 0x1B;

using Kind = Decoded::Kind;

using pc::Special;
using pc::special_count;

template <std::size_t N>
int find_special(const pc::SequenceRow (&rows)[N], int final_or_number) {
    for (const pc::SequenceRow& row : rows)
        if (row.final_or_number == final_or_number) return row.key;
    return -1;
}

enum Modifier { plain, shift, ctrl, alt };

// The xterm modifier parameter: 1 plus bits for Shift 1, Alt 2, Ctrl 4, Meta 8.
Modifier modifier_of(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    if (bits & (2 | 8)) return alt;
    if (bits & 4) return ctrl;
    if (bits & 1) return shift;
    return plain;
}

KeyCode special_key(int special, Modifier modifier) {
    const pc::Forms& f = pc::special_forms[special];
    switch (modifier) {
    case shift: return f.shift;
    case ctrl: return f.ctrl;
    case alt: return f.alt;
    case plain: break;
    }
    return f.plain;
}

using pc::letter_scan;
using pc::with_scan;

KeyCode alt_char_key(unsigned char b);

// A character with the meta bit: terminals that send Alt as the eighth bit
// (or its UTF-8 form) send Alt-s as F3h, Alt-S as D3h.
KeyCode meta_key(std::uint32_t character) {
    if (character < 0xA0 || character > 0xFF) return unknown;
    return alt_char_key(static_cast<unsigned char>(character & 0x7F));
}

// The key of one byte that does not begin an escape sequence.
KeyCode byte_key(unsigned char b) {
    if (b >= 0x80) return meta_key(b);
    if (b >= 'a' && b <= 'z') return with_scan(letter_scan[b - 'a'], b);
    if (b >= 'A' && b <= 'Z') return with_scan(letter_scan[b - 'A'], b);
    if (b >= '1' && b <= '9') return with_scan(b - '1' + pc::digit_one_scan, b);
    for (const pc::ByteRow& row : pc::plain_bytes)
        if (row.byte == b) return row.code;
    if (b <= 26) return with_scan(letter_scan[b - 1], b);  // Ctrl letters
    return b;
}

// The length of the UTF-8 character that lead begins, or 0 when it begins none.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// A UTF-8 character as one key; a byte that begins none, or a character cut
// off or malformed, is a key of its own.
Decoded utf8_character(const unsigned char* b, std::size_t size, bool timed_out) {
    const std::size_t length = utf8_length(b[0]);
    Decoded single = {Decoded::Kind::key, byte_key(b[0]), 1};
    if (length == 0) return single;
    std::uint32_t character = b[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == size) return timed_out ? single : Decoded{Decoded::Kind::incomplete, 0, 0};
        if (!is_continuation(b[i])) return single;
        character = (character << 6) | (b[i] & 0x3F);
    }
    const bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
    const bool invalid = (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF;
    if (overlong || invalid) return single;
    return {Decoded::Kind::key, meta_key(character), length};
}

// The Alt form of a key with a character.
KeyCode alt_char_key(unsigned char b) {
    if (b >= 'a' && b <= 'z') return with_scan(letter_scan[b - 'a'], 0);
    if (b >= 'A' && b <= 'Z') return with_scan(letter_scan[b - 'A'], 0);
    if (b >= '1' && b <= '9') return with_scan(b - '1' + pc::alt_digit_one_scan, 0);
    for (const pc::ScanRow& row : pc::alt_scans)
        if (row.ch == b) return with_scan(row.scan, 0);
    return unknown;
}

// The Alt form of a decoded key: Esc and a key as prefix.
KeyCode alt_of(KeyCode code) {
    if (code == esc) return pc::alt_esc;
    if ((code & 0xFF) != 0) return alt_char_key(static_cast<unsigned char>(code & 0xFF));
    for (int s = 0; s < special_count; ++s) {
        const pc::Forms& f = pc::special_forms[s];
        if (code == f.plain || code == f.shift || code == f.ctrl || code == f.alt) return f.alt;
    }
    return unknown;
}

Decoded key(KeyCode code, std::size_t used) { return {Kind::key, code, used}; }
Decoded incomplete() { return {Kind::incomplete, 0, 0}; }

// What a cut-off sequence gives once the input has gone quiet.
Decoded settle(std::size_t size, bool timed_out) {
    return timed_out ? key(unknown, size) : incomplete();
}

// The special key of a "CSI n ~" number.
int tilde_special(int n) { return find_special(pc::tilde_numbers, n); }

// The special key of a final byte shared by CSI and SS3 forms.
int letter_special(unsigned char final) { return find_special(pc::letter_finals, final); }

struct Parameters {
    int values[2] = {0, 0};
    int count = 0;
    bool plain = true;  // digits and semicolons only
};

Parameters read_parameters(const unsigned char* p, std::size_t n) {
    Parameters out;
    int index = 0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == ';') {
            ++index;
            continue;
        }
        if (p[i] < '0' || p[i] > '9') {
            out.plain = false;
            continue;
        }
        any = true;
        if (index < 2 && out.values[index] < 10000) out.values[index] = out.values[index] * 10 + (p[i] - '0');
    }
    out.count = any ? index + 1 : 0;
    return out;
}

// The key a complete control sequence stands for.
KeyCode csi_key(const Parameters& p, bool intermediates, unsigned char final) {
    if (!p.plain || intermediates) return unknown;
    const Modifier modifier = modifier_of(p.values[1]);
    int special = -1;
    switch (final) {
    case '~':
        special = tilde_special(p.values[0]);
        if (special < 0 && (special = find_special(pc::rxvt_shift_numbers, p.values[0])) >= 0)
            return special_key(special, shift);
        break;
    case '^': special = tilde_special(p.values[0]); return special < 0 ? unknown : special_key(special, ctrl);
    case '$': special = tilde_special(p.values[0]); return special < 0 ? unknown : special_key(special, shift);
    case '@': special = tilde_special(p.values[0]); return special < 0 ? unknown : special_key(special, ctrl);
    case 'a':
    case 'b':
    case 'c':
    case 'd': return special_key(find_special(pc::rxvt_arrows, final), shift);
    case 'Z': return pc::shift_tab;
    default:
        if (p.values[0] > 1) return unknown;
        special = letter_special(final);
        break;
    }
    return special < 0 ? unknown : special_key(special, modifier);
}

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// ESC [ [ A to ESC [ [ E: F1 to F5 on the Linux console.
Decoded linux_function(const unsigned char* b, std::size_t size, bool timed_out) {
    if (size < 4) return timed_out ? key(unknown, size) : incomplete();
    const int special = find_special(pc::linux_functions, b[3]);
    if (special >= 0) return key(special_key(special, plain), 4);
    return key(unknown, is_final(b[3]) ? 4 : 3);
}

// ESC [ M and three bytes: a mouse report in the X10 form.
Decoded mouse_report(std::size_t size, bool timed_out) {
    if (size < 6) return settle(size, timed_out);
    return key(unknown, 6);
}

Decoded control_sequence(const unsigned char* b, std::size_t size, bool timed_out) {
    if (size == 2) return timed_out ? key(alt_char_key('['), 2) : incomplete();
    if (b[2] == '[') return linux_function(b, size, timed_out);
    if (b[2] == 'M') return mouse_report(size, timed_out);
    std::size_t i = 2;
    while (i < size && is_parameter(b[i])) ++i;
    const std::size_t parameters_end = i;
    // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
    if (i < size && b[i] == '$' && i > 2) return key(csi_key(read_parameters(b + 2, i - 2), false, '$'), i + 1);
    while (i < size && is_intermediate(b[i])) ++i;
    if (i == size) return settle(size, timed_out);
    if (!is_final(b[i])) return key(unknown, i);  // malformed: the stray byte is a key of its own
    const Parameters p = read_parameters(b + 2, parameters_end - 2);
    return key(csi_key(p, i > parameters_end, b[i]), i + 1);
}

// ESC O, an optional modifier digit, and a final byte.
Decoded single_shift(const unsigned char* b, std::size_t size, bool timed_out) {
    if (size == 2) return timed_out ? key(alt_char_key('O'), 2) : incomplete();
    std::size_t i = 2;
    int modifier = 0;
    while (i < size && b[i] >= '0' && b[i] <= '9') modifier = (modifier * 10 + (b[i++] - '0')) % 100;
    if (i == size) return settle(size, timed_out);
    if (!is_final(b[i])) return key(unknown, i);
    const unsigned char final = b[i];
    if (final == 'M') return key(byte_key('\r'), i + 1);  // keypad Enter
    const int arrow = find_special(pc::rxvt_arrows, final);
    if (arrow >= 0) return key(special_key(arrow, ctrl), i + 1);
    const int special = letter_special(final);
    return key(special < 0 ? unknown : special_key(special, modifier_of(modifier)), i + 1);
}

}  // namespace

namespace {

constexpr KeyCode alt_s = platform::key_alt_s;

// xterm's Alt-S and Alt-Shift-S as UTF-8 (U+00F3, U+00D3) where the locale
// is not UTF-8, as under LANG=C in a UTF-8 xterm: C3h alone would be Alt-C
// and B3h Alt-3, keys the countdown has no use for, so the pair is Alt-S. A
// lone C3h waits for what follows as Esc does. The key keeps both bytes as
// its text, so a typed line gets them as typed.
Decoded eight_bit_alt_s(const unsigned char* b, std::size_t size, bool timed_out) {
    if (size == 1) return timed_out ? key(byte_key(b[0]), 1) : incomplete();
    if (b[1] == 0xB3 || b[1] == 0x93) return key(alt_s, 2);
    return key(byte_key(b[0]), 1);
}

}  // namespace

Decoded decode(const unsigned char* b, std::size_t size, bool timed_out, bool utf8) {
    if (size == 0) return {Kind::empty, 0, 0};
    if (b[0] >= 0x80 && utf8) return utf8_character(b, size, timed_out);
    if (b[0] == 0xC3) return eight_bit_alt_s(b, size, timed_out);
    if (b[0] != escape) return key(byte_key(b[0]), 1);
    if (size == 1) return timed_out ? key(esc, 1) : incomplete();
    switch (b[1]) {
    case '[': return control_sequence(b, size, timed_out);
    case 'O': return single_shift(b, size, timed_out);
    case escape: {
        const Decoded inner = decode(b + 1, size - 1, timed_out, utf8);
        if (inner.kind != Kind::key) return inner;
        return key(alt_of(inner.code), inner.used + 1);
    }
    default:
        if (b[1] >= 0x80) {
            // Esc and a character of its own: taken whole, known to nobody.
            const Decoded inner = decode(b + 1, size - 1, timed_out, utf8);
            if (inner.kind != Kind::key) return inner;
            return key(unknown, inner.used + 1);
        }
        return key(alt_char_key(b[1]), 2);
    }
}

void Decoder::skip_overlong(const unsigned char*& bytes, std::size_t& count) {
    while (skipping_ && count > 0) {
        const unsigned char b = *bytes++;
        --count;
        if (!is_parameter(b) && !is_intermediate(b)) skipping_ = false;
    }
}

void Decoder::feed(const unsigned char* bytes, std::size_t count) {
    skip_overlong(bytes, count);
    if (count > room()) count = room();
    std::memcpy(buffer_ + size_, bytes, count);
    size_ += count;
    if (size_ == capacity && decode(buffer_, size_, false, utf8_).kind == Kind::incomplete) {
        // Only a control sequence can be this long; the rest of it is dropped
        // as it arrives, and the whole of it counts as one unknown key.
        size_ = 0;
        skipping_ = true;
        unknown_waiting_ = true;
    }
}

KeyCode Decoder::peek(std::chrono::milliseconds quiet) const {
    if (unknown_waiting_) return unknown;
    const Decoded d = decode(buffer_, size_, quiet >= esc_wait, utf8_);
    return d.kind == Kind::key ? d.code : 0;
}

KeyCode Decoder::take(std::chrono::milliseconds quiet) { return take_key(quiet).code; }

Key Decoder::take_key(std::chrono::milliseconds quiet) {
    Key taken;
    if (unknown_waiting_) {
        unknown_waiting_ = false;
        taken.code = unknown;
        return taken;
    }
    const Decoded d = decode(buffer_, size_, quiet >= esc_wait, utf8_);
    if (d.kind != Kind::key) return taken;
    taken.code = d.code;
    if (buffer_[0] != escape && d.used <= sizeof taken.text) {
        std::memcpy(taken.text, buffer_, d.used);
        taken.text_size = d.used;
    }
    size_ -= d.used;
    std::memmove(buffer_, buffer_ + d.used, size_);
    return taken;
}

bool Decoder::partial() const {
    return !unknown_waiting_ && decode(buffer_, size_, false, utf8_).kind == Kind::incomplete;
}

}  // namespace zarn::keys
