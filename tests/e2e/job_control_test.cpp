// zarn run from an interactive shell, stopped and brought back with fg.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

const std::string prompt = "jc$ ";

// A process's state letter (R, S, T, ...), parent and session from /proc;
// state 0 once it is gone.
struct ProcInfo {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
};

ProcInfo proc_info(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t name_end = line.rfind(')');
    ProcInfo info;
    if (name_end != std::string::npos)
        std::istringstream(line.substr(name_end + 2)) >> info.state >> info.parent >> info.group >> info.session;
    return info;
}

bool is_zarn(pid_t pid) {
    std::error_code ignored;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) == fs::canonical(ZARN_BINARY);
}

// The child of the shell that runs zarn, or -1.
pid_t find_zarn(pid_t shell) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (proc_info(pid).parent == shell && is_zarn(pid)) return pid;
    }
    return -1;
}

std::string hh_mm_00(int hour, int minute) {
    char text[12];
    std::snprintf(text, sizeof text, "%02d:%02d:00", hour % 24, minute);
    return text;
}

// Whether the shell has printed its prompt since byte from of its output.
bool prompt_since(const PtySession& s, std::size_t from) {
    return s.raw().size() > from && s.raw().find(prompt, from) != std::string::npos;
}

// Waits until the shell, after byte from of its output, reports a stopped job
// and prompts again: it has the terminal back.
bool wait_for_stop_report(PtySession& s, std::size_t from) {
    return s.wait_until([&] {
        const std::size_t stopped = s.raw().find("Stopped", from);
        return stopped != std::string::npos && prompt_since(s, stopped);
    }, 2s);
}

// Stops zarn and waits until its shell is back at the prompt.
using Stop = std::function<void(PtySession&, pid_t)>;

void typed_suspend(PtySession& s, pid_t) {
    const std::size_t from = s.raw().size();
    s.send("\x1A");  // Ctrl-Z
    ASSERT_TRUE(wait_for_stop_report(s, from)) << s.raw();
}

// SIGSTOP, which zarn cannot catch; then SIGCONT while the shell holds the
// terminal, so that zarn goes on in the background until it touches the
// terminal and stops again.
void stop_then_continue_in_background(PtySession& s, pid_t zarn) {
    const std::size_t from = s.raw().size();
    kill(zarn, SIGSTOP);
    ASSERT_TRUE(wait_for_stop_report(s, from)) << s.raw();
    kill(zarn, SIGCONT);
    EXPECT_TRUE(s.wait_until([&] { return proc_info(zarn).state == 'T'; }, 2s))
        << "zarn went on in the background: state " << proc_info(zarn).state << "\n" << s.raw();
}

struct Case {
    const char* name;
    std::vector<std::string> shell;
    Stop stop;
    bool mode_given_back = true;  // SIGSTOP leaves zarn no moment to give it back
    bool resized_while_stopped = false;  // the window shrinks while the shell has it
};

void run_case(const Case& c) {
    Install install;
    Launch shell;
    shell.argv = c.shell;
    shell.dir = install.path();
    shell.env = test_environment({"PS1=" + prompt});
    PtySession s(shell);
    ASSERT_TRUE(s.wait_until([&] { return prompt_since(s, 0); }, 3s)) << s.raw();
    ASSERT_TRUE(same_mode(s.mode(), s.initial_mode())) << "the shell itself changed the mode";

    const QuickLaunch launch = quick_launch(5);
    s.send("cd " + install.path() + " && TZ=" + launch.tz + " " + ZARN_BINARY + " LOGON " + launch.text + "\n");
    ASSERT_TRUE(s.wait_until([&] { return status_screen_painted(s); }, 5s)) << s.raw();
    const pid_t zarn = find_zarn(s.pid());
    ASSERT_GT(zarn, 0) << "no zarn child of the shell";
    // Ends a zarn left over, even one the shell's end has orphaned: the
    // shell leads the session.
    struct KillLeftover {
        pid_t zarn, shell;
        ~KillLeftover() {
            if (is_zarn(zarn) && proc_info(zarn).session == shell) kill(zarn, SIGKILL);
        }
    } leftover{zarn, s.pid()};

    c.stop(s, zarn);
    if (testing::Test::HasFatalFailure()) return;
    if (c.mode_given_back) {
        EXPECT_TRUE(same_mode(s.mode(), s.initial_mode())) << "mode while stopped differs\n" << s.raw();
    }
    s.settle(300ms);
    ASSERT_TRUE(s.running()) << "the shell ended while zarn was stopped\n" << s.raw();

    // The screen is cleared first, so that only a repaint brings the status screen back.
    s.send("printf '\\033[H\\033[2J'\n");
    ASSERT_TRUE(s.wait_until([&] { return s.row(24).empty() && s.row(6).empty(); }, 2s)) << s.raw();
    if (c.resized_while_stopped) s.resize(20, 60);
    s.send("fg\n");
    if (c.resized_while_stopped) {
        // Only the shell heard of the resize; zarn must see the size itself.
        EXPECT_TRUE(s.wait_for_text(20, 1, "Window 60x20", 2s)) << s.raw();
        s.resize(25, 80);
    }
    EXPECT_TRUE(s.wait_until([&] { return status_screen_painted(s); }, 2s)) << "no repaint after fg\n" << s.raw();
    const std::string shown = s.text_at(5, 32, 24);
    EXPECT_TRUE(s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 2s)) << "the clock stands\n" << s.raw();
    s.send("\x1B[5~");  // PgUp
    EXPECT_TRUE(s.wait_for_text(6, 43, hh_mm_00(launch.hour + 1, launch.minute), 1s)) << s.row(6) << "\n" << s.raw();
    s.send("\x1B[6~");  // PgDn
    EXPECT_TRUE(s.wait_for_text(6, 43, hh_mm_00(launch.hour, launch.minute), 1s)) << s.row(6) << "\n" << s.raw();

    const time_t checks_done = time(nullptr);
    const auto give_up = std::chrono::seconds(launch.second + 2 - checks_done);
    std::string log;
    s.wait_until([&] { return (log = install.read("host.log")).find("started=") != std::string::npos; },
                 std::max(give_up, std::chrono::seconds(0)));
    EXPECT_NE(log.find("argv[1]=/sLOGON\n"), std::string::npos) << log << "\n" << s.raw();
    const std::size_t started = log.find("started=");
    const long long second = started == std::string::npos ? -1 : std::stoll(log.substr(started + 8));
    EXPECT_EQ(second, static_cast<long long>(launch.second))
        << "the checks before the launch ended " << (checks_done - launch.second) << " s after the launch second";
}

TEST(JobControl, StoppedAndContinuedFromAShell) {
    const std::vector<std::string> bash = {"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"};
    const std::vector<std::string> dash = {"/bin/dash", "-i"};
    const Case cases[] = {
        {"bash, ctrl-z", bash, typed_suspend},
        {"bash, ctrl-z, a resize while stopped", bash, typed_suspend, true, true},
        {"bash, sigstop then sigcont", bash, stop_then_continue_in_background},
        {"dash, ctrl-z", dash, typed_suspend},
        // dash keeps the mode a stopped job left, and SIGSTOP gives zarn no
        // moment to give the terminal back; but dash must still wait for
        // input rather than read an end of file, and fg must bring zarn back.
        {"dash, sigstop then sigcont", dash, stop_then_continue_in_background, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_case(c);
    }
}

}  // namespace
}  // namespace zarn::e2e
