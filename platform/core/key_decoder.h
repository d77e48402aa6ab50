// Turns the bytes a terminal sends for keys into PC key codes: the scan code
// in the high byte, the character in the low byte. Pure: it is fed bytes and
// told how long the input has been quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace zarn::keys {

using platform::KeyCode;

inline constexpr KeyCode esc = platform::key_esc;
inline constexpr KeyCode unknown = platform::key_unknown;

// How long the input must stay quiet before a lone Esc counts as Esc, or a
// cut-off sequence as what has come of it: long enough for Esc and a letter
// typed one after the other, and for a sequence split over a slow link.
inline constexpr std::chrono::milliseconds esc_wait{250};

struct Decoded {
    enum class Kind { empty, key, incomplete };
    Kind kind;
    KeyCode code;
    std::size_t used;  // bytes the key takes
};

// Decodes the first key of bytes. An incomplete sequence is settled when
// timed_out: Esc alone is Esc, Esc and '[' or 'O' are Alt keys, and a cut-off
// control sequence is an unknown key. A byte of 80h and above is a character
// with the meta bit, given the Alt code of the character below it; when utf8,
// a whole UTF-8 character is one key, its code point read the same way;
// when not, the UTF-8 forms of Alt-S (C3h B3h, C3h 93h) are still Alt-S.
Decoded decode(const unsigned char* bytes, std::size_t size, bool timed_out, bool utf8 = false);

// A key taken out, with the bytes it came as when it is typed text rather
// than an escape sequence (text_size 0).
struct Key {
    KeyCode code = 0;
    unsigned char text[4] = {};
    std::size_t text_size = 0;
};

// A queue of bytes from the terminal, taken out one key at a time.
class Decoder {
public:
    static constexpr std::size_t capacity = 64;

    explicit Decoder(bool utf8 = false) : utf8_(utf8) {}
    // Whether the terminal sends characters in UTF-8.
    void set_utf8(bool utf8) { utf8_ = utf8; }

    // How many more bytes feed() takes.
    std::size_t room() const { return capacity - size_; }
    // Appends at most room() bytes.
    void feed(const unsigned char* bytes, std::size_t count);
    // The first complete key, or 0; quiet is the time since the last byte came.
    KeyCode peek(std::chrono::milliseconds quiet) const;
    // Takes the first complete key out, or gives 0.
    KeyCode take(std::chrono::milliseconds quiet);
    // Takes the first complete key out with its text; code 0 when none.
    Key take_key(std::chrono::milliseconds quiet);
    // Whether bytes wait that do not form a key until more come or time passes.
    bool partial() const;

private:
    void skip_overlong(const unsigned char*& bytes, std::size_t& count);

    unsigned char buffer_[capacity] = {};
    std::size_t size_ = 0;
    bool utf8_ = false;
    bool skipping_ = false;         // inside a control sequence too long to hold
    bool unknown_waiting_ = false;  // that sequence, as one key not yet taken
};

}  // namespace zarn::keys
