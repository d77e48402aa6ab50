// The controlling terminal: opening it, its modes, and giving it back as it
// was found on every way out: every terminating signal, a stop by job
// control (taken again on resume), and the replacement by another program.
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
#include "platform/posix/sequences.h"

namespace zarn::platform {
namespace {

namespace seq = posix::sequences;

// What the signal handlers use; they only read it, but for the flags.
int tty = -1;
int keys_in = -1;  // the terminal again, for reading without ever blocking
struct termios found;
struct termios active;  // the mode zarn has put the terminal in
volatile std::sig_atomic_t changed = 0;
volatile std::sig_atomic_t wrap_off = 0;
volatile std::sig_atomic_t picture_shown = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resized = 0;
int wake[2] = {-1, -1};

posix::Mode current = posix::Mode::original;
posix::GlyphTable glyphs;

constexpr int job_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Room for every signal the system has, the real-time ones included.
constexpr int max_signals = 128;

// The dispositions zarn changed, as it found them, and the mask it began with.
struct Saved {
    int number;
    struct sigaction action;
};
Saved saved[max_signals];
int saved_count = 0;
sigset_t start_mask;

// Whether a signal's default action ends the process: all but those that
// stop, continue or are ignored, and the two that cannot be caught.
bool ends_by_default(int number) {
    switch (number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH: return false;
    default: return true;
    }
}

int last_signal() {
#ifdef SIGRTMAX
    return SIGRTMAX < max_signals ? SIGRTMAX : max_signals - 1;
#else
    return NSIG - 1 < max_signals ? NSIG - 1 : max_signals - 1;
#endif
}

void apply(const struct termios& mode) {
    while (tcsetattr(tty, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

void poke() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t done = write(wake[1], &byte, 1);
}

// Async-signal-safe: what every way out must do to the terminal. Below the
// picture, the shell's next line does not land in its middle.
void restore_from_handler() {
    if (tty < 0) return;
    // The cancel ends a sequence that the terminal may have been left in the
    // middle of, when it was not taking all of zarn's output.
    static constexpr auto below = seq::join(seq::cancel, seq::wrap_on, "\x1B[", seq::decimal<screen_rows>(), ";1H\r\n");
    const std::size_t skip = wrap_off ? 0 : seq::length(seq::cancel);
    if (picture_shown)
        [[maybe_unused]] const ssize_t done = write(tty, below.data() + skip, seq::length(below) - skip);
    if (changed) tcsetattr(tty, TCSANOW, &found);
}

void reenter_from_handler() {
    if (wrap_off) [[maybe_unused]] const ssize_t done = write(tty, seq::wrap_off, seq::length(seq::wrap_off));
    if (changed) tcsetattr(tty, TCSANOW, &active);
    resumed = 1;
    poke();
}

void set_default(int number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

void unblock(int number) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

extern "C" void on_fatal_signal(int number) {
    const int saved_errno = errno;
    restore_from_handler();
    posix::drop_sleep_guard();
    // Die of the signal itself, so that the caller sees how it ended.
    set_default(number);
    unblock(number);
    std::raise(number);
    errno = saved_errno;
}

void catch_signal(int number, void (*handler)(int));

extern "C" void on_stop(int) {
    const int saved_errno = errno;
    restore_from_handler();
    set_default(SIGTSTP);
    unblock(SIGTSTP);
    std::raise(SIGTSTP);  // stops here until continued
    catch_signal(SIGTSTP, on_stop);
    // An orphaned process group is not stopped at all; either way zarn goes on.
    reenter_from_handler();
    errno = saved_errno;
}

extern "C" void on_continue(int) {
    const int saved_errno = errno;
    reenter_from_handler();
    errno = saved_errno;
}

extern "C" void on_resize(int) {
    const int saved_errno = errno;
    resized = 1;
    poke();
    errno = saved_errno;
}

void catch_signal(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // No other handler runs inside this one; a crash signal raised here
    // while blocked still ends the process. SIGTTOU stays open: a mode set
    // from the background must stop zarn, not take the terminal from the shell.
    sigfillset(&action.sa_mask);
    sigdelset(&action.sa_mask, SIGTTOU);
    sigdelset(&action.sa_mask, SIGTTIN);
    if (number == SIGTSTP) sigdelset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

// Catches a signal unless the caller has it ignored (nohup, a background job
// of a shell without job control), and remembers what it was. Signals the C
// library keeps for itself cannot be had and are left alone.
void take_signal(int number, void (*handler)(int), bool unless_ignored) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) != 0) return;
    if (unless_ignored && before.sa_handler == SIG_IGN) return;
    saved[saved_count++] = {number, before};
    catch_signal(number, handler);
}

void take_signals() {
    saved_count = 0;
    for (int number = 1; number <= last_signal(); ++number)
        if (ends_by_default(number)) take_signal(number, on_fatal_signal, true);
    take_signal(SIGTSTP, on_stop, true);
    take_signal(SIGCONT, on_continue, false);
    take_signal(SIGWINCH, on_resize, false);
}

// execve puts every caught signal back to its default action itself; only
// a disposition that was something else (SIGCONT or SIGWINCH ignored by the
// caller) needs setting, which keeps the last step to the launch short.
void give_back_signals() {
    for (int i = 0; i < saved_count; ++i)
        if (saved[i].action.sa_handler != SIG_DFL) sigaction(saved[i].number, &saved[i].action, nullptr);
    saved_count = 0;
    sigprocmask(SIG_SETMASK, &start_mask, nullptr);
}

bool make_wake_pipe() {
    if (pipe(wake) != 0) return false;
    for (int fd : wake) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

bool term_is_usable() {
    const char* term = environment_value("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

struct termios mode_for(posix::Mode mode) {
    struct termios wanted = found;
    if (mode == posix::Mode::keys) {
        // ISIG stays, so that Ctrl-C still interrupts and Ctrl-Z stops.
        wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // zarn reads without blocking through a descriptor of its own; a shell
        // that finds this mode after an uncatchable stop still waits for input
        // instead of reading an end of file.
        wanted.c_cc[VMIN] = 1;
        wanted.c_cc[VTIME] = 0;
        // Ctrl-S must not stop the terminal's output: the next write would
        // then hold back the clock, the keys and the launch.
        wanted.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    } else if (mode == posix::Mode::lines) {
        wanted.c_lflag |= ICANON | ECHO;
    }
    return wanted;
}

// Blocks the job-control signals while the handlers' view of the mode changes.
class JobSignalsHeld {
public:
    JobSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int number : job_signals) sigaddset(&held, number);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~JobSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    JobSignalsHeld(const JobSignalsHeld&) = delete;
    JobSignalsHeld& operator=(const JobSignalsHeld&) = delete;

private:
    sigset_t before_;
};

void enter(posix::Mode mode) {
    JobSignalsHeld held;
    active = mode_for(mode);
    // Mark the change first: a signal between the two restores once too often,
    // which is harmless; the other order could leave the terminal changed.
    changed = 1;
    apply(active);
    current = mode;
    if (mode == posix::Mode::original) changed = 0;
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
    // Writes never wait either: a terminal that takes no output must not hold
    // back the launch, a key or a signal's restore. Both are zarn's own opens,
    // so the shell and the program that replaces zarn never see O_NONBLOCK on theirs.
    if (fcntl(tty, F_SETFL, fcntl(tty, F_GETFL) | O_NONBLOCK) != 0) {
        report_error("zarn: cannot set up /dev/tty");
        std::exit(1);
    }
    keys_in = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (keys_in < 0 || tcgetattr(tty, &found) != 0) {
        report_error("zarn: cannot read the mode of /dev/tty");
        std::exit(1);
    }
    if (!make_wake_pipe()) {
        report_error("zarn: cannot make a pipe");
        std::exit(1);
    }
    posix::build_glyphs(posix::locale_codeset(), glyphs);
    posix::attach_console(glyphs);
    sigprocmask(SIG_SETMASK, nullptr, &start_mask);
    take_signals();
    posix::set_mode(posix::Mode::keys);
}

[[noreturn]] void end_program(int status) {
    posix::hand_back_terminal();
    std::exit(status);
}

namespace posix {

int terminal_fd() { return tty; }

int key_input_fd() { return keys_in; }

const struct termios& terminal_mode() { return found; }

bool terminal_utf8() { return glyphs.utf8; }

// A terminal whose session is this process's is the controlling one.
bool is_controlling_terminal(int fd) { return isatty(fd) && tcgetsid(fd) == getsid(0); }

void set_mode(Mode mode) {
    if (tty < 0 || mode == current) return;
    enter(mode);
}

void hand_back_terminal() {
    drop_sleep_guard();
    close_second_timer();
    release_console();
    std::fflush(stdout);
    std::fflush(stderr);
    set_mode(Mode::original);
}

void prepare_exec() {
    hand_back_terminal();
    give_back_signals();
}

void resume_after_exec() {
    take_signals();
    set_mode(Mode::keys);
}

[[noreturn]] void terminal_lost() {
    write_error_line("zarn: the terminal has hung up");
    end_program(1);
}

int wake_fd() { return wake[0]; }

void note_wrap_off(bool off) { wrap_off = off ? 1 : 0; }

void note_picture_shown(bool shown) { picture_shown = shown ? 1 : 0; }

void service_signals() {
    char drained[64];
    while (read(wake[0], drained, sizeof drained) > 0) {
    }
    if (resumed) {
        resumed = 0;
        // Whoever had the terminal while zarn was stopped may have changed it.
        if (current != Mode::original) enter(current);
        redraw_screen();  // at the window's size now, which may have changed meanwhile
    }
    if (resized) {
        resized = 0;
        redraw_screen();
    }
}

}  // namespace posix
}  // namespace zarn::platform
