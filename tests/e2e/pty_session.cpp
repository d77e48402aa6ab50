/*
 * Starts a program on a new pseudo-terminal, feeds what it writes to libvterm, and reports the
 * resulting screen, exit status and terminal mode. Output moves only when a waiting method calls
 * pump, which appends each chunk to raw_ and hands it to the emulator, whose callbacks update the
 * bell count and cursor flag. The screen getters do not read, so a test has to wait or settle
 * before it looks. The program's end is collected once, by reap or else by the destructor after a
 * kill.
 */
#include "tests/e2e/pty_session.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "tests/common/zones.h"

namespace zarn::e2e {
namespace {

// Points into the session that owns it, so the callbacks can reach its fields through libvterm's
// void pointer. The session cannot be copied, which keeps both pointers valid.
struct Watched {
    int* bells;
    bool* cursor_visible;
};

int on_bell(void* user) {
    ++*static_cast<Watched*>(user)->bells;
    return 1;
}

int on_property(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) *static_cast<Watched*>(user)->cursor_visible = value->boolean != 0;
    return 1;
}

const VTermScreenCallbacks callbacks = {
    nullptr, nullptr, nullptr, on_property, on_bell, nullptr, nullptr, nullptr,
};

// Picks the length from the code point's range and puts six bits in each byte after the first.
// U+2190 takes three: its top bits give E2, the middle ones 86 and the low ones 90.
void put_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The mode a new pseudo-terminal has: canonical, with echo.
struct termios fresh_mode() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    struct termios mode {};
    tcgetattr(slave, &mode);
    close(master);
    close(slave);
    return mode;
}

// The result borrows the strings' buffers, so they must outlive it unchanged. execve finds the end
// by the closing null pointer.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

PtySession::PtySession(const Launch& launch) : initial_mode_(fresh_mode()) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(launch.rows);
    size.ws_col = static_cast<unsigned short>(launch.cols);
    std::vector<char*> argv = pointers(launch.argv);
    std::vector<char*> env = pointers(launch.env);
    pid_ = forkpty(&master_, nullptr, &initial_mode_, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        if (!launch.dir.empty() && chdir(launch.dir.c_str()) != 0) _exit(126);
        // The group changes first, because a process that has given up root may no longer change
        // it.
        if (launch.run_as_uid != 0 && (setgid(launch.run_as_gid) != 0 || setuid(launch.run_as_uid) != 0)) _exit(125);
        // The program gets the terminal and nothing else of the tests' own:
        // a descriptor its host finds open beyond these three is the program's.
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    // O_NOCTTY keeps this terminal from becoming the tests' own controlling terminal.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    // Without O_NONBLOCK the read loop in pump would hang once the pending output is drained.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_ = vterm_new(launch.rows, launch.cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    watched_ = new Watched{&bells_, &cursor_visible_};
    vterm_screen_set_callbacks(screen_, &callbacks, watched_);
    vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
    // A status of -1 means the process was not reaped, so its id still belongs to it; waiting
    // after the kill leaves no zombie.
    if (status_ < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (vt_ != nullptr) vterm_free(vt_);
    delete static_cast<Watched*>(watched_);
}

void PtySession::resize(int rows, int cols) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel tells the program with SIGWINCH
    vterm_set_size(vt_, rows, cols);
}

// A write may take only part of the bytes, so the rest goes round again. Errors other than EINTR
// and EAGAIN, such as a closed master after hang_up, drop the remainder without a report.
void PtySession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = write(master_, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

void PtySession::hang_up() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

// Waits up to timeout_ms for the first output, then drains what is there. After hang_up it merely
// sleeps, so the waiting loops keep their pace instead of spinning.
void PtySession::pump(int timeout_ms) {
    if (master_ < 0) {
        poll(nullptr, 0, timeout_ms);
        return;
    }
    struct pollfd output = {master_, POLLIN, 0};
    if (poll(&output, 1, timeout_ms) <= 0) return;
    char bytes[4096];
    for (;;) {
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if (got <= 0) return;
        raw_.append(bytes, static_cast<std::size_t>(got));
        vterm_input_write(vt_, bytes, static_cast<std::size_t>(got));
    }
}

// Reading comes before the test and the test before the clock, so done() is called at least once,
// even with a deadline of zero.
bool PtySession::wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        pump(0);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        pump(10);
    }
}

bool PtySession::wait_for_text(int row, int col, std::string_view text, std::chrono::milliseconds deadline) {
    // Counts cells, not bytes: the caller's text may hold symbols of several bytes.
    std::size_t cells = 0;
    for (const char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return wait_until([&] { return text_at(row, col, static_cast<int>(cells)) == text; }, deadline);
}

// Output stays queued in the kernel and the emulated screen stands still meanwhile, so done() has
// to watch something else.
bool PtySession::wait_unread(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        poll(nullptr, 0, 5);
    }
    return true;
}

void PtySession::stop_output() { tcflow(slave_, TCOOFF); }

void PtySession::start_output() { tcflow(slave_, TCOON); }

void PtySession::settle(std::chrono::milliseconds quiet) {
    const auto until = std::chrono::steady_clock::now() + quiet;
    while (std::chrono::steady_clock::now() < until) pump(5);
}

std::string PtySession::text_at(int row, int col, int count) const {
    std::string out;
    for (int c = col; c < col + count; ++c) {
        VTermScreenCell cell {};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
        if (cell.chars[0] == 0) out += ' ';
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) put_utf8(out, cell.chars[i]);
    }
    return out;
}

std::string PtySession::row(int row) const {
    int cols = 0, rows = 0;
    vterm_get_size(vt_, &rows, &cols);
    std::string out = text_at(row, 1, cols);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

Cell PtySession::cursor() const {
    VTermPos pos {};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
}

struct termios PtySession::mode() const {
    struct termios now {};
    tcgetattr(slave_, &now);
    return now;
}

// Returns at once when the end was already collected, because a second wait4 on the same id would
// fail. WNOHANG keeps it from blocking while the program runs.
bool PtySession::reap() {
    if (status_ >= 0) return true;
    int raw = 0;
    struct rusage usage {};
    if (wait4(pid_, &raw, WNOHANG, &usage) != pid_) return false;
    cpu_time_ = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    peak_rss_kib_ = usage.ru_maxrss;
    status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
    return true;
}

bool PtySession::running() { return !reap(); }

// Reads while it waits, so that the program does not stall on a full terminal buffer. The last
// pump picks up output written between the previous read and the exit.
int PtySession::wait_exit(std::chrono::milliseconds deadline) {
    wait_until([&] { return reap(); }, deadline);
    pump(0);
    return status_;
}

bool same_mode(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::vector<std::string> test_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"TERM=xterm-256color", std::string("TZ=") + test_zones::new_york, "HOME=/tmp",
                                    "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
                                    // Never the machine's own login manager.
                                    "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/zarn-test-bus"};
    for (const std::string& e : extra) {
        // The name keeps its '=', so TZ=UTC replaces the default TZ entry but would spare one
        // called TZDIR. Each extra must contain '=': an empty name matches every entry.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& old) { return old.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    return env;
}

std::vector<std::string> faketime_environment(const std::string& clock_setting) {
    glob_t found{};
    // The braces cover /usr/lib itself and the directories directly below it. The first match is
    // copied into a string before globfree releases it.
    const bool any = glob("/usr/lib{,/*}/faketime/libfaketime.so.1", GLOB_BRACE, nullptr, &found) == 0;
    const std::string library = any ? found.gl_pathv[0] : "";
    globfree(&found);
    if (library.empty()) return {};
    return {"LD_PRELOAD=" + library, "FAKETIME=" + clock_setting};
}

// The session keeps the process id after the program's end, and the names are built from it.
// Declare this object after its session, so that it is destroyed first.
FaketimeNames::~FaketimeNames() {
    const std::string id = std::to_string(session_.pid());
    std::remove(("/dev/shm/faketime_shm_" + id).c_str());
    std::remove(("/dev/shm/sem.faketime_sem_" + id).c_str());
}

}  // namespace zarn::e2e
