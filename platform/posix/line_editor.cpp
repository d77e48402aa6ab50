// Standard input for typed lines. On the controlling terminal the terminal's
// own echo would send bytes of 80h and above back raw, and a UTF-8 terminal
// obeys a C1 control among them; so lines are read here, from the keys, and
// echoed as screen symbols, with the same buffer semantics as standard input.
#include <cstdio>

#include <termios.h>
#include <unistd.h>

#include "platform/posix/key_input.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

struct TypedInput {
    char line[512];
    std::size_t size = 0;
    std::size_t at = 0;
};

TypedInput typed;

// Asked once: 1 when standard input is the terminal, 0 when not, -1 not yet.
int typed_on_terminal_answer = -1;

bool typed_on_terminal() {
    if (typed_on_terminal_answer < 0) typed_on_terminal_answer = posix::is_controlling_terminal(0) ? 1 : 0;
    return typed_on_terminal_answer == 1;
}

bool is_control(unsigned char byte, int which) {
    const cc_t key = posix::terminal_mode().c_cc[which];
    return key != _POSIX_VDISABLE && byte == key;
}

void erase_typed(bool whole_line) {
    do {
        if (typed.size == 0) return;
        --typed.size;
        posix::echo_erase();
    } while (whole_line);
}

void add_typed(const keys::Key& key) {
    if (typed.size + key.text_size > sizeof typed.line - 1) return;
    for (std::size_t i = 0; i < key.text_size; ++i) typed.line[typed.size++] = static_cast<char>(key.text[i]);
    posix::echo_typed(key.text, key.text_size);
}

// Reads one line as the terminal's line editing would: erase and kill keys,
// end of input at the start of a line. Escape sequences (arrows, function
// keys, Alt and a key, a lone Esc) are taken whole and left out. False when
// input has ended.
bool edit_line() {
    typed.size = typed.at = 0;
    for (;;) {
        const keys::Key key = posix::next_key();
        if (key.text_size == 0) continue;
        const unsigned char byte = key.text[0];
        if (key.text_size == 1 && (byte == '\r' || byte == '\n')) {
            typed.line[typed.size++] = '\n';
            posix::echo_new_line();
            return true;
        }
        if (key.text_size == 1 && is_control(byte, VEOF)) return typed.size > 0;
        if (key.text_size == 1 && (is_control(byte, VERASE) || is_control(byte, VKILL))) {
            erase_typed(is_control(byte, VKILL));
            continue;
        }
        add_typed(key);
    }
}

bool take_typed_line(char* buffer, int limit) {
    if (typed.at == typed.size && !edit_line()) return false;
    int n = 0;
    while (typed.at < typed.size && n < limit - 1) {
        const char c = typed.line[typed.at++];
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return true;
}

int take_typed_char() {
    if (typed.at == typed.size && !edit_line()) return -1;
    return static_cast<unsigned char>(typed.line[typed.at++]);
}

}  // namespace

bool read_line(char* buffer, int limit) {
    if (typed_on_terminal()) return take_typed_line(buffer, limit);
    posix::set_mode(posix::Mode::lines);
    const bool got = std::fgets(buffer, limit, stdin) != nullptr;
    posix::set_mode(posix::Mode::keys);
    return got;
}

int read_char() {
    if (typed_on_terminal()) return take_typed_char();
    posix::set_mode(posix::Mode::lines);
    const int c = std::getchar();
    posix::set_mode(posix::Mode::keys);
    return c == EOF ? -1 : c;
}

}  // namespace zarn::platform
