// Keys from the terminal: its bytes, read without waiting, decoded into PC
// key codes.
#include <cerrno>
#include <chrono>

#include <unistd.h>

#include "platform/posix/key_input.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

using std::chrono::milliseconds;

struct Keyboard {
    keys::Decoder decoder;
    bool configured = false;
    std::chrono::nanoseconds last_byte{};  // on the monotonic clock
};

Keyboard keyboard;

// The terminal's character set is asked for at the first use only; later calls return the same
// decoder with the bytes it still holds.
keys::Decoder& decoder() {
    if (!keyboard.configured) {
        keyboard.decoder.set_utf8(posix::terminal_utf8());
        keyboard.configured = true;
    }
    return keyboard.decoder;
}

// Whole milliseconds since the last byte came, the fraction dropped.
milliseconds quiet() {
    return std::chrono::duration_cast<milliseconds>(posix::monotonic_now() - keyboard.last_byte);
}

}  // namespace

namespace posix {

void pull_keys() {
    const int fd = key_input_fd();
    // With no room nothing is read, so further bytes stay with the terminal until a key is taken.
    if (fd < 0 || decoder().room() == 0) return;
    unsigned char bytes[keys::Decoder::capacity];
    const ssize_t got = read(fd, bytes, decoder().room());
    if (got < 0 && errno == EIO) terminal_lost();
    // Nothing came: last_byte stays, so the quiet time keeps growing.
    if (got <= 0) return;
    decoder().feed(bytes, static_cast<std::size_t>(got));
    keyboard.last_byte = posix::monotonic_now();
}

KeyCode first_key() { return decoder().peek(quiet()); }

// With no partial key there is no deadline, hence -1. Otherwise the wait runs one millisecond past
// what is left: 5 left gives 6, none left gives 0.
int key_settle_timeout() {
    if (!decoder().partial()) return -1;
    const auto left = keys::esc_wait - quiet();
    return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
}

// Code 0 means no whole key yet; the bounded wait lets a partial one settle by silence alone.
keys::Key next_key() {
    for (;;) {
        pull_keys();
        const keys::Key key = decoder().take_key(quiet());
        if (key.code != 0) return key;
        wait_for(key_settle_timeout(), Clock::none);
    }
}

}  // namespace posix

KeyCode key_ready() {
    posix::pull_keys();
    return posix::first_key();
}

KeyCode read_key() { return posix::next_key().code; }

}  // namespace zarn::platform
