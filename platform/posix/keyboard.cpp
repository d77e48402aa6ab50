// Keys from the terminal, the idle wait between passes of the countdown, and
// standard input for typed lines. One queue of bytes from the terminal feeds
// both the keys and the typed lines, so that nothing typed ahead is lost.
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
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

using std::chrono::milliseconds;

struct Keyboard {
    keys::Decoder decoder;
    bool configured = false;
    std::chrono::steady_clock::time_point last_byte{};
#ifdef __linux__
    int timer = -2;  // -2: not yet made; -1: none to be had
#endif
};

Keyboard keyboard;

keys::Decoder& decoder() {
    if (!keyboard.configured) {
        keyboard.decoder.set_utf8(posix::terminal_utf8());
        keyboard.configured = true;
    }
    return keyboard.decoder;
}

milliseconds quiet() {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - keyboard.last_byte);
}

// Moves what the terminal has sent into the decoder, without waiting.
void pull() {
    const int fd = posix::key_input_fd();
    if (fd < 0 || decoder().room() == 0) return;
    unsigned char bytes[keys::Decoder::capacity];
    const ssize_t got = read(fd, bytes, decoder().room());
    if (got < 0 && errno == EIO) posix::terminal_lost();
    if (got <= 0) return;
    decoder().feed(bytes, static_cast<std::size_t>(got));
    keyboard.last_byte = std::chrono::steady_clock::now();
}

// Milliseconds until a waiting partial sequence is settled, or -1.
int settle_timeout() {
    if (!decoder().partial()) return -1;
    const auto left = keys::esc_wait - quiet();
    return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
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

// How long before the launch second the wait ends, to follow the clock to it:
// about what a wake from an idle processor takes.
constexpr long early_ns = 300000;

// Milliseconds to the next second of the clock, rounded up, and the margin.
int second_timeout(bool early) {
    long nanoseconds_left = 1000000000L - realtime().tv_nsec;
    if (early) nanoseconds_left = nanoseconds_left > early_ns ? nanoseconds_left - early_ns : 0;
    return static_cast<int>(nanoseconds_left / 1000000L + (early ? 0 : margin_ms));
}

int smaller_timeout(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

#ifdef __linux__
// A timer that fires when the next second of CLOCK_REALTIME begins (early_ns
// before it when early), and at once when the clock is set.
int second_timer(bool early) {
    if (keyboard.timer == -2) keyboard.timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (keyboard.timer < 0) return -1;
    struct itimerspec next {};
    next.it_value.tv_sec = realtime().tv_sec + 1;
    if (early) {
        next.it_value.tv_sec -= 1;
        next.it_value.tv_nsec = 1000000000L - early_ns;
    }
    if (timerfd_settime(keyboard.timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr) != 0) return -1;
    return keyboard.timer;
}

void drain_timer(int timer) {
    unsigned long long expirations = 0;
    // ECANCELED tells of a clock step; either way the wait is over.
    [[maybe_unused]] const ssize_t got = read(timer, &expirations, sizeof expirations);
}
#endif

}  // namespace

namespace posix {

void close_second_timer() {
#ifdef __linux__
    if (keyboard.timer >= 0) close(keyboard.timer);
    keyboard.timer = -2;  // made again when a wait needs it
#endif
}

}  // namespace posix

namespace {

enum class Clock { none, next_second, early };

// Waits for a byte from the terminal, a signal that wants attention, the
// next second (or a little before it), or timeout milliseconds (-1: no
// limit). A terminal that has hung up ends the run.
void wait_for(int timeout, Clock clock) {
    // The terminal, watched for room only while output waits for it.
    const int output = posix::output_waiting() ? posix::terminal_fd() : -1;
    // The launch alarm matters only when it wakes the machine from sleep;
    // the ordinary timer has fired by then too, but it is drained here.
    struct pollfd watched[5] = {{posix::key_input_fd(), POLLIN, 0}, {posix::wake_fd(), POLLIN, 0}, {output, POLLOUT, 0},
                                {posix::launch_alarm_fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 4;
    const bool early = clock == Clock::early;
#ifdef __linux__
    if (clock != Clock::none && (watched[4].fd = second_timer(early)) >= 0) count = 5;
#endif
    if (clock != Clock::none) timeout = smaller_timeout(timeout, second_timeout(early));
    const int ready = poll(watched, count, timeout);
    if (ready < 0 && errno != EINTR) posix::terminal_lost();
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) posix::terminal_lost();
#ifdef __linux__
    if (count == 5 && (watched[4].revents & POLLIN)) drain_timer(watched[4].fd);
#endif
    if (watched[3].revents & POLLIN) posix::drain_launch_alarm();
    if (watched[2].revents & POLLOUT) posix::flush_console();
    posix::service_signals();
}

// The next key, waiting for one as long as it takes.
keys::Key next_key() {
    for (;;) {
        pull();
        const keys::Key key = decoder().take_key(quiet());
        if (key.code != 0) return key;
        wait_for(settle_timeout(), Clock::none);
    }
}

// Standard input typed on the terminal. The terminal's own echo would send
// bytes of 80h and above back raw, and a UTF-8 terminal obeys a C1 control
// among them; so lines are read here, from the keys, and echoed as screen
// symbols, with the same buffer semantics as standard input.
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
        const keys::Key key = next_key();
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

KeyCode key_ready() {
    pull();
    return decoder().peek(quiet());
}

KeyCode read_key() { return next_key().code; }

void wait_for_event(ClockReading launch) {
    pull();
    if (decoder().peek(quiet()) != 0) return;
    const bool launch_next = launch != 0 && launch == realtime().tv_sec + 1;
    wait_for(settle_timeout(), launch_next ? Clock::early : Clock::next_second);
    if (!launch_next) return;
    // The last stretch to the launch second on the clock itself, once: only
    // when the wait ended for it, not for a key or a signal.
    pull();
    const struct timespec now = realtime();
    if (decoder().peek(quiet()) != 0 || now.tv_sec >= launch || now.tv_nsec < 1000000000L - 2 * early_ns) return;
    while (realtime().tv_sec < launch) {
    }
}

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
