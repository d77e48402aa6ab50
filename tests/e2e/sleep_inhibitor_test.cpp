// Sleep held off while zarn waits: a private system bus with python3-dbusmock's
// logind shows what zarn holds, and that it lets go on every way out. zarn
// runs as an unprivileged user, whom the alarm clock is not open to.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

const char python[] = "/usr/bin/python3";

// Why the tests cannot have a bus of their own, or "" when they can.
std::string missing_tools() {
    // A missing program shows up as a non-zero status from the shell, and the text returned here
    // becomes the skip message of the test.
    if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) return "dbus-daemon is not installed (dbus)";
    const std::string probe = std::string(python) + " -c 'import dbusmock' >/dev/null 2>&1";
    // The import itself is the probe, so a missing interpreter ends here just as a missing module
    // does.
    if (std::system(probe.c_str()) != 0) return "python3-dbusmock is not installed";
    return "";
}

// Starts argv with out as its standard output, the rest of its output to
// nowhere, and extra in its environment.
pid_t spawn(const std::vector<std::string>& argv, int out, const std::vector<std::string>& extra = {}) {
    // The parent returns at once with the child's pid, or with -1 when fork fails, which stop()
    // ignores. The child runs the rest and does not return: it either becomes the program or
    // exits.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int nowhere = open("/dev/null", O_RDWR);
    dup2(nowhere, 0);
    // The copy made by dup2 stays open across exec even when out itself is close-on-exec, so the
    // program gets the pipe as descriptor 1 and nothing else of it.
    dup2(out >= 0 ? out : nowhere, 1);
    dup2(nowhere, 2);
    // putenv keeps the pointer instead of copying the text. That holds here because extra outlives
    // the exec.
    for (const std::string& entry : extra) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached when exec fails. _exit skips the destructors and stdio buffers copied from the test
    // process, which must not run or be flushed twice.
    _exit(127);
}

void stop(pid_t pid) {
    // A pid of -1 means nothing was started. Passed to kill it would signal every process the user
    // may signal, and 0 would signal the test's own group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waiting reaps the child and makes sure it has ended before the caller goes on, for instance
    // to remove its directory.
    waitpid(pid, nullptr, 0);
}

// One line from fd, within a deadline.
std::string read_line(int fd, std::chrono::milliseconds deadline) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + deadline;
    char c = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Polling in slices of 100 ms lets the loop look at the deadline even when nothing is ever
        // written, so it overruns by about one slice at most.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        // End of file and errors end the line as a newline does. What has arrived so far is
        // returned, so a writer that dies silently gives an empty string.
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

// A system bus of the tests' own, open to every user, with a stand-in logind.
class PrivateSystemBus {
public:
    PrivateSystemBus() {
        char pattern[] = "/tmp/zarn-bus-XXXXXX";
        dir_ = mkdtemp(pattern);
        // mkdtemp creates the directory with mode 0700; the unprivileged user has to pass through
        // it to reach the socket.
        chmod(dir_.c_str(), 0755);
        // The stream is a temporary, closed at the end of this statement, so the configuration is
        // on disk before the daemon reads it.
        std::ofstream(dir_ + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <listen>unix:path=" << dir_ << "/bus</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow user=\"*\"/><allow own=\"*\"/>\n"
               "    <allow send_destination=\"*\"/><allow receive_sender=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        // --nofork keeps the daemon in the process whose pid is stored, which is the one stop()
        // signals and waits for.
        daemon_ = spawn({"dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + dir_ + "/bus.conf"}, out[1]);
        // With the parent's write end closed, a daemon that fails to start gives end of file at
        // once instead of using up the 5 s.
        close(out[1]);
        address_ = read_line(out[0], 5s);
        close(out[0]);
        if (address_.empty()) return;
        mock_ = spawn({python, "-m", "dbusmock", "--template", "logind"}, -1, {"DBUS_SYSTEM_BUS_ADDRESS=" + address_});
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!ready() && std::chrono::steady_clock::now() < end) usleep(50'000);
    }
    ~PrivateSystemBus() {
        stop(mock_);
        stop(daemon_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    const std::string& address() const { return address_; }
    const std::string& dir() const { return dir_; }
    // Whether the stand-in logind answers.
    bool ready() const { return !address_.empty() && inhibitors() == std::vector<std::string>{}; }

    // The inhibitors logind holds, as "what who mode" and whether a reason
    // was given; an error's text when it cannot be asked.
    std::vector<std::string> inhibitors() const {
        // The address travels as an argument to the script, and stderr is folded into the output.
        // A Python error therefore becomes list entries and cannot pass for an empty list.
        const std::string command = std::string(python) +
            " -c 'import dbus, sys\n"
            "bus = dbus.bus.BusConnection(sys.argv[1])\n"
            "manager = dbus.Interface(bus.get_object(\"org.freedesktop.login1\", \"/org/freedesktop/login1\"),"
            " \"org.freedesktop.login1.Manager\")\n"
            "for what, who, why, mode, uid, pid in manager.ListInhibitors():\n"
            "    print(what, who, mode, \"why given\" if why else \"no why\")' '" + address_ + "' 2>&1";
        std::vector<std::string> lines;
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return {"cannot run " + std::string(python)};
        char line[512];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string text = line;
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        // A failed query adds an entry even if it printed nothing, so an empty result means that
        // logind answered and holds nothing.
        if (pclose(out) != 0) lines.push_back("the question to logind failed");
        return lines;
    }

    // Waits until logind holds no inhibitor; what it still holds when it does not.
    std::vector<std::string> wait_for_none() const {
        // Asks up to 41 times with 50 ms between, so it gives up after 2 s plus the time of the
        // queries. An error counts as something held and is retried too.
        std::vector<std::string> held = inhibitors();
        for (int i = 0; i < 40 && !held.empty(); ++i) {
            usleep(50'000);
            held = inhibitors();
        }
        return held;
    }

private:
    std::string dir_;
    std::string address_;
    pid_t daemon_ = -1;
    pid_t mock_ = -1;
};



// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and the test would go on.
#define SKIP_WITHOUT_A_BUS()                                                \
    do {                                                                    \
        if (const std::string missing = missing_tools(); !missing.empty()) \
            GTEST_SKIP() << missing;                                        \
    } while (false)

struct WayOut {
    const char* name;
    std::function<void(PtySession&)> act;
    // The exit status expected of zarn: 143 is 128 plus SIGTERM's 15. A 0 also selects the extra
    // checks made while the host runs.
    int status;
};

TEST(SleepInhibitor, HeldWhileWaitingAndLetGoOfOnEveryWayOut) {
#ifndef ZARN_SLEEP_INHIBITOR
    GTEST_SKIP() << "zarn was built without libsystemd or libelogind";
#endif
    SKIP_WITHOUT_A_BUS();
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.ready()) << "the private bus or the stand-in logind did not start";
    const WayOut ways[] = {
        {"esc", [](PtySession& s) { s.send("\x1B"); }, 1},
        {"sigterm", [](PtySession& s) { kill(s.pid(), SIGTERM); }, 143},
        {"launch", [](PtySession& s) { for (int i = 0; i < 4; ++i) s.send("\x1B[B"); }, 0},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        Install install;
        Launch launch = zarn_in(install.path(), {"LOGON", clock_in(2)},
                                 {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address(), "FAKE_TELIX_STAY=3000"});
        ASSERT_TRUE(run_as_nobody(launch, install, 0777)) << "no unprivileged user to run zarn as";
        PtySession s(launch);
        ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
        EXPECT_EQ(bus.inhibitors(), std::vector<std::string>{"sleep zarn block why given"});
        EXPECT_EQ(s.row(sleep_row), "              Sleep is held off until the launch");
        way.act(s);
        if (way.status == 0) {
            // The host, while it runs, holds nothing of zarn's.
            std::string log;
            // Each try stores what it read in log, so the checks below look at the same text that
            // ended the wait.
            ASSERT_TRUE(s.wait_until([&] { return (log = install.read("host.log")).find("\nSigIgn:") != std::string::npos; }));
            // A logind inhibitor lasts as long as any copy of its descriptor is open, so one
            // leaked into the host would hold off sleep for the whole session.
            EXPECT_NE(log.find("\nfds=0,1,2\n"), std::string::npos) << log;
            EXPECT_EQ(bus.wait_for_none(), std::vector<std::string>{});
            // The process is still there, so the release seen above was not just the effect of its
            // exit.
            EXPECT_TRUE(s.running());
        }
        EXPECT_EQ(s.wait_exit(), way.status) << s.raw();
        EXPECT_EQ(bus.wait_for_none(), std::vector<std::string>{});
    }
}

// A socket that takes connections and never says a word: a bus that hangs.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed first because copy() adds no terminator; with one byte less than the array
        // copied, the path stays terminated.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Connecting to a Unix socket needs write permission on its file, and zarn runs as another
        // user.
        chmod(path.c_str(), 0777);
        // The kernel completes connections into this backlog without an accept, so a client
        // connects and then waits for an answer that does not come.
        listen(fd_, 64);
    }
    ~SilentSocket() {
        close(fd_);
        unlink(path_.c_str());
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

private:
    std::string path_;
    int fd_ = -1;
};

// The median time from zarn's start to its status screen, over a few runs.
std::chrono::microseconds startup(const std::string& bus_address, std::string& output) {
    std::vector<std::chrono::microseconds> times;
    for (int run = 0; run < 5; ++run) {
        Install install;
        Launch launch = zarn_in(install.path(), {"LOGON", clock_in(120)}, {"DBUS_SYSTEM_BUS_ADDRESS=" + bus_address});
        // The largest duration marks a failed run, which no real measurement can be mistaken for.
        if (!run_as_nobody(launch, install, 0777)) return std::chrono::microseconds::max();
        const auto began = std::chrono::steady_clock::now();
        PtySession s(launch);
        if (!s.wait_until([&] { return status_screen_up(s); })) return std::chrono::microseconds::max();
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began));
        s.send("\x1B");
        s.wait_exit();
        output += s.raw();
    }
    std::sort(times.begin(), times.end());
    // With five runs this is index 2, the third smallest, so two slow runs do not shift the
    // result.
    return times[times.size() / 2];
}

TEST(SleepInhibitor, ABusThatLeadsNowhereCostsAFewMillisecondsAndSaysNothing) {
    SKIP_WITHOUT_A_BUS();
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.ready()) << "the private bus or the stand-in logind did not start";
    // Declared after bus, so it is destroyed first, while the directory holding its socket still
    // exists.
    SilentSocket silent(bus.dir() + "/silent");
    std::string answered;
    const auto live = startup(bus.address(), answered);
    ASSERT_NE(live, std::chrono::microseconds::max()) << answered;
    const char* nowhere[] = {"unix:path=/nonexistent", "silent"};
    for (const std::string address : nowhere) {
        SCOPED_TRACE(address);
        std::string output;
        // A failed start yields the maximum, which is still far above the limit after live is
        // subtracted, so it fails the comparison below.
        const auto took = startup(address == "silent" ? "unix:path=" + bus.dir() + "/silent" : address, output);
        // The call's budget is 25 ms; the rest is room for a loaded machine.
        EXPECT_LT(took - live, 60ms) << "live bus " << live.count() << " us, this one " << took.count() << " us";
        // The clipped words match with either a capital or a small first letter, as in "Error" and
        // "error".
        for (const char* message : {"zarn:", "rror", "ailed", "org.freedesktop", "No such file", "refused"})
            EXPECT_EQ(output.find(message), std::string::npos) << message << " in " << output;
    }
}

}  // namespace
}  // namespace zarn::e2e
