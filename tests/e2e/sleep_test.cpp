// What guards the launch from the machine's sleep, as the running zarn holds
// it: an alarm-clock timer where the system permits one, else nothing that
// fails loudly.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int clock_realtime_alarm = 8;

// How many timers of clock clockid the process holds.
int timers_on_clock(pid_t pid, int clockid) {
    int count = 0;
    std::error_code ignored;
    const std::string proc = "/proc/" + std::to_string(pid);
    for (const auto& entry : fs::directory_iterator(proc + "/fd", ignored)) {
        if (fs::read_symlink(entry.path(), ignored).string() != "anon_inode:[timerfd]") continue;
        std::ifstream info(proc + "/fdinfo/" + entry.path().filename().string());
        std::stringstream text;
        text << info.rdbuf();
        if (text.str().find("clockid: " + std::to_string(clockid) + "\n") != std::string::npos) ++count;
    }
    return count;
}

// zarn run through setpriv as the user nobody, with the given capabilities
// inherited and ambient; a copy of it that nobody may run.
Launch as_nobody(const Install& install, const std::string& caps, const std::vector<std::string>& env) {
    const passwd* nobody = getpwnam("nobody");
    const std::string uid = std::to_string(nobody ? nobody->pw_uid : 65534);
    const std::string gid = std::to_string(nobody ? nobody->pw_gid : 65534);
    fs::permissions(install.path(), static_cast<fs::perms>(0755));
    fs::copy_file(ZARN_BINARY, install.file("zarn"));
    fs::permissions(install.file("zarn"), static_cast<fs::perms>(0755));
    Launch launch = zarn_in(install.path(), {"LOGON", clock_in(120)}, env);
    launch.argv = {"/usr/bin/setpriv", "--reuid=" + uid, "--regid=" + gid, "--clear-groups"};
    if (!caps.empty()) {
        launch.argv.push_back("--inh-caps=" + caps);
        launch.argv.push_back("--ambient-caps=" + caps);
    }
    launch.argv.insert(launch.argv.end(), {install.file("zarn"), "LOGON", clock_in(120)});
    return launch;
}

const char wakes[] = "              The machine wakes from sleep for the launch";
const char may_sleep[] = "              Warning: the machine may sleep through the launch; keep it awake";

TEST(Sleep, TheAlarmClockWakesTheMachineWherePermitted) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to be root and to become nobody";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    // The tests' bus leads nowhere: without the alarm clock nothing guards the launch.
    const std::vector<std::string> env = {};
    struct Row {
        const char* name;
        std::function<Launch(const Install&)> launch;
        int alarms;
        const char* line;
    } rows[] = {
        {"root", [&](const Install& i) { return zarn_in(i.path(), {"LOGON", clock_in(120)}, env); }, 1, wakes},
        {"nobody with CAP_WAKE_ALARM", [&](const Install& i) { return as_nobody(i, "+wake_alarm", env); }, 1, wakes},
        {"nobody", [&](const Install& i) { return as_nobody(i, "", env); }, 0, may_sleep},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Install install;
        PtySession s(r.launch(install));
        ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
        EXPECT_EQ(s.row(sleep_row), r.line);
        EXPECT_EQ(timers_on_clock(s.pid(), clock_realtime_alarm), r.alarms);
        // Moving the launch sets the same alarm again, and makes no other.
        s.send("\x1B[5~");
        s.settle(200ms);
        EXPECT_EQ(timers_on_clock(s.pid(), clock_realtime_alarm), r.alarms);
        EXPECT_EQ(s.row(sleep_row), r.line);
        EXPECT_EQ(s.row(22), "");  // no error, no warning of the plan
        s.send("\x1B");
        EXPECT_EQ(s.wait_exit(), 1);
        EXPECT_EQ(s.raw().find("zarn:"), std::string::npos) << s.raw();
    }
}

// A window too small for the line clips it, as it does the rest.
TEST(Sleep, ASmallWindowClipsTheLine) {
    Install install;
    Launch launch = zarn_in(install.path(), {"LOGON", clock_in(120)});
    launch.cols = 40;
    PtySession s(launch);
    ASSERT_TRUE(s.wait_until([&] { return s.text_at(5, 15, 7) == "Current"; })) << s.raw();
    const std::string line = "              " + expected_sleep_line();
    EXPECT_TRUE(s.wait_until([&] { return s.row(sleep_row) == line.substr(0, 40); })) << s.row(sleep_row);
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
}

}  // namespace
}  // namespace zarn::e2e
