// The controlling terminal: opening it, its modes, and giving it back as it
// was found on every way out, signals included.
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

// Shared with the signal handler, which may only read them.
int tty = -1;
struct termios found;
volatile std::sig_atomic_t changed = 0;

posix::Mode current = posix::Mode::original;

void apply(const struct termios& mode) {
    while (tcsetattr(tty, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

extern "C" void on_fatal_signal(int number) {
    const int saved_errno = errno;
    if (changed) tcsetattr(tty, TCSANOW, &found);
    // Die of the signal itself, so that the caller sees how it ended.
    std::signal(number, SIG_DFL);
    std::raise(number);
    errno = saved_errno;
}

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP};

void catch_fatal_signals() {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    for (int number : fatal_signals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (int number : fatal_signals) sigaction(number, &action, nullptr);
}

bool term_is_usable() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void start() {
    if (!term_is_usable()) {
        write_error_line("zarn: TERM is unset or \"dumb\"; zarn needs a terminal that understands ECMA-48 sequences");
        std::exit(1);
    }
    tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        report_error("zarn: cannot open the terminal /dev/tty");
        std::exit(1);
    }
    if (tcgetattr(tty, &found) != 0) {
        report_error("zarn: cannot read the mode of /dev/tty");
        std::exit(1);
    }
    catch_fatal_signals();
    posix::set_mode(posix::Mode::keys);
}

[[noreturn]] void end_program(int status) {
    posix::hand_back_terminal();
    std::exit(status);
}

namespace posix {

int terminal_fd() { return tty; }

const struct termios& terminal_mode() { return found; }

void set_mode(Mode mode) {
    if (tty < 0 || mode == current) return;
    struct termios wanted = found;
    if (mode == Mode::keys) {
        // ISIG stays, so that Ctrl-C still interrupts.
        wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        wanted.c_cc[VMIN] = 0;  // a read returns at once with what there is
        wanted.c_cc[VTIME] = 0;
    } else if (mode == Mode::lines) {
        wanted.c_lflag |= ICANON | ECHO;
    }
    // Mark the change first: a signal between the two restores once too often,
    // which is harmless; the other order could leave the terminal changed.
    changed = 1;
    apply(wanted);
    current = mode;
    if (mode == Mode::original) changed = 0;
}

void hand_back_terminal() {
    flush_console();
    std::fflush(stdout);
    std::fflush(stderr);
    set_mode(Mode::original);
}

}  // namespace posix
}  // namespace zarn::platform
