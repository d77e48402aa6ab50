// Runs a program in a pseudo-terminal read by a real terminal emulator
// (libvterm), for end-to-end tests of what the user sees.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

struct VTerm;
struct VTermScreen;

namespace zarn::e2e {

using namespace std::chrono_literals;

struct Launch {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string dir;                // its working directory
    std::vector<std::string> env;   // its whole environment, NAME=value
    int rows = 25;
    int cols = 80;
    unsigned run_as_uid = 0;  // when not 0, the program runs as this user and group
    unsigned run_as_gid = 0;
};

struct Cell {
    int row;
    int col;
    bool operator==(const Cell&) const = default;
};

class PtySession {
public:
    explicit PtySession(const Launch& launch);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Sends bytes as the terminal sends typed keys.
    void send(std::string_view bytes);
    // Reads output until done() holds; false when the deadline passes first.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s);
    // Waits until text stands at row, col.
    bool wait_for_text(int row, int col, std::string_view text, std::chrono::milliseconds deadline = 10s);
    // Reads whatever output comes within the given time.
    void settle(std::chrono::milliseconds quiet = 100ms);

    // The UTF-8 text of count cells from row, col on (1-based).
    std::string text_at(int row, int col, int count) const;
    // A whole row without trailing blanks.
    std::string row(int row) const;
    Cell cursor() const;
    int bells() const { return bells_; }
    bool cursor_visible() const { return cursor_visible_; }
    // Gives the terminal a new size, as a window resize does (SIGWINCH).
    void resize(int rows, int cols);
    // Every byte the program wrote to the terminal.
    const std::string& raw() const { return raw_; }

    // The terminal's mode as the program left it.
    struct termios mode() const;
    // The mode the terminal had when the program started.
    const struct termios& initial_mode() const { return initial_mode_; }

    // Waits until done() holds without reading any output, as a terminal
    // that has stopped reading; false when the deadline passes first.
    bool wait_unread(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s);
    // Stops the terminal's output, as Ctrl-S does under IXON, and starts it again.
    void stop_output();
    void start_output();

    // Closes the terminal's master side, as closing its window does.
    void hang_up();
    // The processor time the program used, once it has ended.
    std::chrono::microseconds cpu_time() const { return cpu_time_; }
    // Its peak resident set in KiB, once it has ended.
    long peak_rss_kib() const { return peak_rss_kib_; }

    pid_t pid() const { return pid_; }
    // Waits for the program to end: its exit status, or 128 + N when signal N
    // ended it, as a shell reports it; -1 when it is still running.
    int wait_exit(std::chrono::milliseconds deadline = 10s);
    bool running();

private:
    void pump(int timeout_ms);
    bool reap();

    int master_ = -1;
    int slave_ = -1;  // kept open so the mode can still be read after the end
    pid_t pid_ = -1;
    int status_ = -1;
    std::chrono::microseconds cpu_time_{0};
    long peak_rss_kib_ = 0;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    void* watched_ = nullptr;  // what the emulator's callbacks update
    std::string raw_;
    int bells_ = 0;
    bool cursor_visible_ = true;
    struct termios initial_mode_ {};
};

// Whether two terminal modes are the same in every flag and control character.
bool same_mode(const struct termios& a, const struct termios& b);

// An environment for zarn: TERM, TZ, HOME and PATH, and extras.
std::vector<std::string> test_environment(const std::vector<std::string>& extra = {});

// The entries that put a program's clock under libfaketime, with clock_setting as
// FAKETIME takes it ("@2026-12-22 23:59:58" starts there and runs on, "+60"
// shifts it); empty when libfaketime is not installed. The preload goes in
// directly: the faketime wrapper refuses to run when a process before it with
// the same id left its shared-memory names behind; the library goes on.
std::vector<std::string> faketime_environment(const std::string& clock_setting);

// Removes, when it goes, the shared-memory names libfaketime made for the
// session's process, which ends by execve or a signal and never does so.
class FaketimeNames {
public:
    explicit FaketimeNames(const PtySession& session) : session_(session) {}
    ~FaketimeNames();
    FaketimeNames(const FaketimeNames&) = delete;
    FaketimeNames& operator=(const FaketimeNames&) = delete;

private:
    const PtySession& session_;
};

}  // namespace zarn::e2e
