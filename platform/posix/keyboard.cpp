// Keys from the terminal, the idle wait between passes of the countdown, and
// standard input for typed lines.
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/timerfd.h>
#endif

#include "platform/core/key_decoder.h"
#include "platform/core/text_layout.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

using std::chrono::milliseconds;

struct Keyboard {
    keys::Decoder decoder;
    bool hung_up = false;  // the terminal has hung up: it is no longer watched
    std::chrono::steady_clock::time_point last_byte{};
#ifdef __linux__
    int timer = -2;  // -2: not yet made; -1: none to be had
#endif
};

Keyboard keyboard;

milliseconds quiet() {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - keyboard.last_byte);
}

// Moves what the terminal has sent into the decoder, without waiting.
void pull() {
    const int fd = posix::terminal_fd();
    if (fd < 0 || keyboard.decoder.room() == 0) return;
    unsigned char bytes[keys::Decoder::capacity];
    const ssize_t got = read(fd, bytes, keyboard.decoder.room());
    if (got <= 0) return;
    keyboard.decoder.feed(bytes, static_cast<std::size_t>(got));
    keyboard.last_byte = std::chrono::steady_clock::now();
}

// Milliseconds until a waiting partial sequence is settled, or -1.
int settle_timeout() {
    if (!keyboard.decoder.partial()) return -1;
    const auto left = keys::esc_wait - quiet();
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct timespec realtime() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

#ifdef __linux__
// Beyond the next second: only a backstop for a second timer that did not
// fire, as under a time-faking preload that does not know timerfd.
constexpr long margin_ms = 20;
#else
constexpr long margin_ms = 1;  // poll's own wait is all there is
#endif

// Milliseconds to the next second of the clock, rounded up, and the margin.
int second_timeout() {
    const long nanoseconds_left = 1000000000L - realtime().tv_nsec;
    return static_cast<int>(nanoseconds_left / 1000000L + margin_ms);
}

int smaller_timeout(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

#ifdef __linux__
// A timer that fires when the next second of CLOCK_REALTIME begins, and at
// once when the clock is set.
int second_timer() {
    if (keyboard.timer == -2) keyboard.timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (keyboard.timer < 0) return -1;
    struct itimerspec next {};
    next.it_value.tv_sec = realtime().tv_sec + 1;
    if (timerfd_settime(keyboard.timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr) != 0) return -1;
    return keyboard.timer;
}

void drain_timer(int timer) {
    unsigned long long expirations = 0;
    // ECANCELED tells of a clock step; either way the wait is over.
    [[maybe_unused]] const ssize_t got = read(timer, &expirations, sizeof expirations);
}
#endif

void wait_for_input(int timeout) {
    // A terminal that has hung up (with SIGHUP ignored) would wake poll at
    // once for ever; from then on only the clock is waited for.
    struct pollfd watched[2] = {{keyboard.hung_up ? -1 : posix::terminal_fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    int count = 1;
#ifdef __linux__
    watched[1].fd = second_timer();
    if (watched[1].fd >= 0) count = 2;
#endif
    if (poll(watched, static_cast<nfds_t>(count), timeout) <= 0) return;
    if (watched[0].revents & (POLLHUP | POLLERR)) keyboard.hung_up = true;
#ifdef __linux__
    if (count == 2 && (watched[1].revents & POLLIN)) drain_timer(watched[1].fd);
#endif
}

// Standard input typed on the terminal. The terminal's own echo would send
// bytes of 80h and above back raw, and a UTF-8 terminal obeys a C1 control
// among them; so lines are read here and echoed as screen symbols, with the
// same buffer semantics as standard input.
struct TypedInput {
    char line[512];
    std::size_t size = 0;
    std::size_t at = 0;
};

TypedInput typed;

bool typed_on_terminal() {
    // A terminal whose session is this process's is the controlling one.
    static const bool same = isatty(0) && tcgetsid(0) == getsid(0);
    return same;
}

void echo(const char* bytes, std::size_t count) {
    [[maybe_unused]] const ssize_t done = write(posix::terminal_fd(), bytes, count);
}

void echo_symbol(unsigned char byte) {
    char glyph[4];
    echo(glyph, layout::glyph_utf8(byte, glyph));
}

// The next typed byte, or -1 once the terminal has hung up.
int next_typed_byte() {
    for (;;) {
        unsigned char byte = 0;
        if (read(posix::terminal_fd(), &byte, 1) == 1) return byte;
        struct pollfd terminal = {posix::terminal_fd(), POLLIN, 0};
        if (poll(&terminal, 1, -1) < 0 && errno != EINTR) return -1;
        if ((terminal.revents & (POLLHUP | POLLERR)) && !(terminal.revents & POLLIN)) return -1;
    }
}

// Reads one line as the terminal's line editing would: erase and kill keys,
// end of input at the start of a line; false when input has ended.
bool edit_line() {
    const cc_t erase = posix::terminal_mode().c_cc[VERASE];
    const cc_t kill = posix::terminal_mode().c_cc[VKILL];
    const cc_t end = posix::terminal_mode().c_cc[VEOF];
    typed.size = typed.at = 0;
    for (;;) {
        const int next = next_typed_byte();
        if (next < 0) return false;
        const unsigned char byte = static_cast<unsigned char>(next);
        if (byte == '\r' || byte == '\n') {
            typed.line[typed.size++] = '\n';
            echo("\r\n", 2);
            return true;
        }
        if (byte == end) return typed.size > 0;
        if (byte == erase || byte == kill) {
            do {
                if (typed.size == 0) break;
                --typed.size;
                echo("\b \b", 3);
            } while (byte == kill);
            continue;
        }
        if (typed.size < sizeof typed.line - 1) {
            typed.line[typed.size++] = static_cast<char>(byte);
            echo_symbol(byte);
        }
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

KeyCode key_ready() {
    pull();
    return keyboard.decoder.peek(quiet());
}

KeyCode read_key() {
    for (;;) {
        pull();
        if (const KeyCode key = keyboard.decoder.take(quiet())) return key;
        struct pollfd terminal = {posix::terminal_fd(), POLLIN, 0};
        poll(&terminal, 1, settle_timeout());
    }
}

void wait_for_event() {
    pull();
    if (keyboard.decoder.peek(quiet()) != 0) return;
    wait_for_input(smaller_timeout(settle_timeout(), second_timeout()));
}

bool read_line(char* buffer, int limit) {
    posix::release_cursor();
    if (typed_on_terminal()) return take_typed_line(buffer, limit);
    posix::set_mode(posix::Mode::lines);
    const bool got = std::fgets(buffer, limit, stdin) != nullptr;
    posix::set_mode(posix::Mode::keys);
    return got;
}

int read_char() {
    posix::release_cursor();
    if (typed_on_terminal()) return take_typed_char();
    posix::set_mode(posix::Mode::lines);
    const int c = std::getchar();
    posix::set_mode(posix::Mode::keys);
    return c == EOF ? -1 : c;
}

}  // namespace zarn::platform
