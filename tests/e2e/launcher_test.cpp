// zarn as a user meets it, in a pseudo-terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ctime>

#include <sys/stat.h>

#include <unistd.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

const char banner[] = "         ZARN - starts Telix at the time you set with the script you name";
const char keys_line[] = "    ESC - abort, PgUp/PgDn - hour, Arrow Up/Dn - minutes, Alt-S - script file";

bool shows_status_screen(const PtySession& s) {
    return s.row(1) == banner && s.text_at(5, 15, 16) == "Current time ..." && s.row(24) == keys_line;
}

void wait_for_status_screen(PtySession& s) {
    ASSERT_TRUE(s.wait_until([&] { return shows_status_screen(s) && s.text_at(5, 32, 3) != "   "; })) << s.raw();
}

// Presses Down until the launch time lies in the past.
void bring_launch_forward(PtySession& s) {
    for (int i = 0; i < 4; ++i) s.send("\x1B[B");
}

TEST(Launcher, MissingTelixExe) {
    Install install;
    install.remove("telix.exe");
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.row(1), "Unable to find TELIX.EXE on current directory");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
}

TEST(Launcher, MissingTelixCnf) {
    Install install;
    install.remove("telix.cnf");
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.row(1), "Unable to open TELIX.CNF: No such file or directory");
    EXPECT_EQ(s.bells(), 2);
}

TEST(Launcher, ShowsTheWholeStatusScreen) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
    wait_for_status_screen(s);
    EXPECT_EQ(s.text_at(6, 15, 17), "Launch time .... ");
    EXPECT_EQ(s.text_at(6, 43, 13), "06:30:00 " + s.text_at(6, 52, 4));
    EXPECT_EQ(s.row(7), "              Script file .... scripts/LOGON.slc");
    EXPECT_EQ(s.row(20), "              From the command line:  ZARN <script> <launch-time>");
    for (int row : {2, 3, 4, 8, 9, 10, 19, 21, 22, 23, 25}) EXPECT_EQ(s.row(row), "") << row;
    // The running clock ticks.
    const std::string first = s.text_at(5, 32, 24);
    EXPECT_TRUE(s.wait_until([&] { return s.text_at(5, 32, 24) != first; }, 3s));
    EXPECT_TRUE(s.running());
}

TEST(Launcher, AdjustKeysMoveTheLaunchTime) {
    struct Row {
        const char* key;
        const char* name;
        const char* shown;
    } rows[] = {
        {"\x1B[5~", "PgUp", "07:30:00"},
        {"\x1B[6~", "PgDn", "05:30:00"},
        {"\x1B[A", "Up", "06:31:00"},
        {"\x1BOA", "Up in SS3 form", "06:31:00"},
        {"\x1B[B", "Down", "06:29:00"},
    };
    Install install;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
        wait_for_status_screen(s);
        s.send(r.key);
        EXPECT_TRUE(s.wait_for_text(6, 43, r.shown)) << s.row(6);
    }
}

// A native install in a folder named back\slash: its path is a host path,
// whatever it holds, and TELIX.EXE, TELIX.CNF and the script are found in any
// case; the launch starts it there.
TEST(Launcher, AnInstallInAFolderWithABackslashStarts) {
    struct Row {
        const char* name;
        const char* host;
        bool absolute;  // the script directory, else "scripts/"
    } rows[] = {
        {"a relative script directory", "TELIX.EXE", false},
        {"an absolute script directory", "telix.exe", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Install install;
        const std::string dir = install.file("back\\slash");
        install.put_host(std::string("back\\slash/") + r.host);
        install.write("back\\slash/TELIX.CNF", "scriptdir \"" + (r.absolute ? dir + "/" : "") + "scripts/\"\n");
        install.write("back\\slash/scripts/LOGON.SLC", "");
        PtySession s(zarn_in(dir, {"LOGON", clock_in(2)}));
        wait_for_status_screen(s);
        EXPECT_EQ(s.row(22), "");
        bring_launch_forward(s);
        EXPECT_EQ(s.wait_exit(), 0) << s.raw();
        EXPECT_NE(install.read("back\\slash/host.log").find("argv[1]=/sLOGON\n"), std::string::npos);
    }
}

// A sparse telix.cnf of 2 GiB takes its time to read, and the reading line
// is on the screen all the while.
TEST(Launcher, TheReadingLineShowsWhileAHugeTelixCnfIsRead) {
    Install install;
    install.write("telix.cnf", "");
    std::filesystem::resize_file(install.file("telix.cnf"), std::uintmax_t{2} << 30);
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    EXPECT_TRUE(s.wait_for_text(3, 1, "Reading configuration file ...", 2s)) << s.raw();
    s.settle(300ms);
    EXPECT_TRUE(s.running());
    EXPECT_FALSE(shows_status_screen(s));
    EXPECT_EQ(s.row(3), "Reading configuration file ...");
    s.send("\x03");
    EXPECT_EQ(s.wait_exit(), 130);
}

TEST(Launcher, EscAbortsAndRestoresTheTerminal) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    wait_for_status_screen(s);
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(s.row(row), row == 5 ? "                        ZARN aborted by operator request!" : "") << row;
    EXPECT_EQ(s.bells(), 1);
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
    EXPECT_EQ(install.read("host.log"), "");
}

TEST(Launcher, AltUpAndF1DoNotAbort) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
    wait_for_status_screen(s);
    s.send("\x1B[1;3A\x1BOP\x1B[<0;3;4M");
    s.settle(300ms);
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(shows_status_screen(s));
    EXPECT_EQ(s.text_at(6, 43, 8), "06:30:00");
}

TEST(Launcher, AsksForAMissingScriptUntilOneExists) {
    Install install;
    PtySession s(zarn_in(install.path(), {"NOPE", clock_in(120)}));
    ASSERT_TRUE(s.wait_for_text(8, 15, "Script file does not exist: NOPE")) << s.raw();
    EXPECT_TRUE(s.wait_for_text(9, 15, "Press any key to continue..."));
    s.send("\r");
    ASSERT_TRUE(s.wait_for_text(5, 9, "Enter the desired script file, WITHOUT it's path or .SLC extension."));
    EXPECT_TRUE(s.wait_for_text(7, 15, "Script file ???? "));
    s.send("LOGON\r");
    wait_for_status_screen(s);
    EXPECT_EQ(s.row(7), "              Script file .... scripts/LOGON.slc");
    EXPECT_EQ(s.bells(), 2);
}

TEST(Launcher, AltSSwitchesTheScriptTypedWithLineEditing) {
    Install install;
    install.write("scripts/OTHER.slc", "");
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    wait_for_status_screen(s);
    s.send("\x1Bs");
    ASSERT_TRUE(s.wait_for_text(7, 15, "Script file ???? "));
    s.send("junk\x15OTHXX\x7F\x7F");  // Ctrl-U kills the line, DEL erases a byte
    EXPECT_TRUE(s.wait_until([&] { return s.row(7) == "              Script file ???? OTH"; })) << s.row(7);
    s.send("ER\r");
    ASSERT_TRUE(s.wait_until([&] { return s.row(7) == "              Script file .... scripts/OTHER.slc"; }));
    wait_for_status_screen(s);
    // The prompt gave the terminal back in key mode.
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
}

TEST(Launcher, LaunchesTheHostWithTheScriptAndPassesItsStatusOn) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(2)}, {"FAKE_TELIX_STATUS=7", "ZARN_TEST_MARKER=inherited"}));
    wait_for_status_screen(s);
    bring_launch_forward(s);
    EXPECT_EQ(s.wait_exit(), 7);
    EXPECT_EQ(install.read("host.log").substr(0, 57), "argv[0]=telix.exe\nargv[1]=/sLOGON\nmarker=inherited\nstarte");
    EXPECT_EQ(s.row(1), banner);  // the screen was not cleared
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
    EXPECT_TRUE(wrap_restored(s.raw()));
}

// The lines of host.log that tell the signals the host found ignored and blocked.
std::string signal_lines(const std::string& log) {
    const std::size_t at = log.find("SigBlk:");
    return at == std::string::npos ? "" : log.substr(at);
}

TEST(Launcher, TheHostInheritsTheCallersSignalsNotZarns) {
    // What the same shell hands to the host directly, and through zarn.
    const std::string shell = "trap '' USR1; exec \"$0\" \"$@\"";
    Install direct;
    Launch plain = zarn_in(direct.path(), {});
    plain.argv = {"/bin/sh", "-c", shell, direct.file("telix.exe")};
    PtySession host(plain);
    ASSERT_EQ(host.wait_exit(), 0);
    Install install;
    Launch launch = zarn_in(install.path(), {});
    launch.argv = {"/bin/sh", "-c", shell, ZARN_BINARY, "LOGON", clock_in(2)};
    PtySession s(launch);
    wait_for_status_screen(s);
    bring_launch_forward(s);
    ASSERT_EQ(s.wait_exit(), 0);
    const std::string expected = signal_lines(direct.read("host.log"));
    ASSERT_NE(expected, "");
    EXPECT_EQ(signal_lines(install.read("host.log")), expected);
}

TEST(Launcher, LaunchesAlongPathWhenTheCurrentDirectoryHasNoHost) {
    Install install;
    install.put_host("bin/telix.exe");
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(2)}, {"PATH=/nowhere:" + install.file("bin")}));
    wait_for_status_screen(s);
    install.remove("telix.exe");
    bring_launch_forward(s);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_NE(install.read("host.log").find("argv[1]=/sLOGON\n"), std::string::npos);
}

// The rows of the screen, top to bottom.
std::string screen_text(const PtySession& s) {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += s.row(row) + "\n";
    return text;
}

TEST(Launcher, AHostThatCannotRunIsWarnedOfAndReportedWithItsReason) {
    Install install;
    install.write("telix.exe", "not a program\n", 0644);
    install.put_host("bin/telix.exe");  // never reached: the search stops at the first failure
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(2)}, {"PATH=" + install.file("bin")}));
    EXPECT_TRUE(s.wait_for_text(22, 15, "Warning: telix.exe is not executable; chmod +x telix.exe")) << s.raw();
    bring_launch_forward(s);
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_NE(screen_text(s).find("\nUnable to load Telix\n"), std::string::npos) << screen_text(s);
    EXPECT_NE(s.raw().find("zarn: ./telix.exe: Permission denied\r\n"), std::string::npos) << s.raw();
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(install.read("host.log"), "");
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
}

TEST(Launcher, TheWarningGoesOnceTheHostIsMendedAndAltSChecksAgain) {
    Install install;
    chmod(install.file("telix.exe").c_str(), 0644);
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    ASSERT_TRUE(s.wait_for_text(22, 15, "Warning:")) << s.raw();
    s.send("\x1B[5~");  // a repaint keeps it
    EXPECT_TRUE(s.wait_until([&] { return s.raw().find("\x1B[22;15H", s.raw().rfind("\x1B[6;15H")) != std::string::npos; }));
    EXPECT_EQ(s.text_at(22, 15, 8), "Warning:");
    chmod(install.file("telix.exe").c_str(), 0755);
    s.send("\x1BsLOGON\r");
    ASSERT_TRUE(s.wait_until([&] { return s.text_at(24, 5, 3) == "ESC" && s.row(22).empty(); })) << screen_text(s);
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
}

// Whether signal number's default action ends a process, and a handler can
// be set for it: the C library keeps a few real-time signals for itself.
bool catchable_and_fatal(int number) {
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
    default: break;
    }
    struct sigaction now {};
    return sigaction(number, nullptr, &now) == 0 && sigaction(number, &now, nullptr) == 0;
}

TEST(Launcher, EverySignalRestoresTheTerminalAndEndsZarnByItself) {
    struct Row {
        std::string name;
        int signal;  // 0: Ctrl-C typed, -1: Ctrl-\ typed
    };
    std::vector<Row> rows = {{"ctrl-c", 0}, {"ctrl-backslash", -1}};
    for (int number = 1; number <= SIGRTMAX; ++number)
        if (catchable_and_fatal(number)) rows.push_back({"signal " + std::to_string(number), number});
    ASSERT_GE(rows.size(), 2u + 40u) << "the real-time signals are missing";
    Install install;
    // All at once, as each waits for its status screen.
    std::vector<std::unique_ptr<PtySession>> sessions;
    for (std::size_t i = 0; i < rows.size(); ++i)
        sessions.push_back(std::make_unique<PtySession>(zarn_in(install.path(), {"LOGON", clock_in(120)})));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        PtySession& s = *sessions[i];
        SCOPED_TRACE(r.name);
        wait_for_status_screen(s);
        if (r.signal == 0) {
            s.send("\x03");
        } else if (r.signal == -1) {
            s.send("\x1C");
        } else {
            kill(s.pid(), r.signal);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        PtySession& s = *sessions[i];
        SCOPED_TRACE(r.name);
        const int number = r.signal == 0 ? SIGINT : r.signal == -1 ? SIGQUIT : r.signal;
        EXPECT_EQ(s.wait_exit(), 128 + number);
        EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
        EXPECT_TRUE(wrap_restored(s.raw()));
    }
}

// Auto-wrap is off only while zarn writes, so even a kill that nothing can
// catch leaves it on.
TEST(Launcher, AKilledZarnLeavesTheTerminalWrapping) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    wait_for_status_screen(s);
    const std::string shown = s.text_at(5, 32, 24);
    ASSERT_TRUE(s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }));  // a clock write since
    kill(s.pid(), SIGKILL);
    EXPECT_EQ(s.wait_exit(), 128 + SIGKILL);
    EXPECT_TRUE(wrap_restored(s.raw()));
}

TEST(Launcher, AClosedStandardOutputEndsZarnWithTheTerminalRestored) {
    Install install;
    Launch launch = zarn_in(install.path(), {});
    launch.argv = {"/bin/bash", "-c", "set -o pipefail; (sleep 0.3; exec \"$0\" LOGON 23:00) | true", ZARN_BINARY};
    PtySession s(launch);
    EXPECT_EQ(s.wait_exit(), 128 + SIGPIPE);
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
    EXPECT_TRUE(wrap_restored(s.raw()));
}

TEST(Launcher, RefusesALongScriptName) {
    Install install;
    PtySession s(zarn_in(install.path(), {std::string(66, 'n'), "6:30"}));
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_NE(s.raw().find("zarn: the script name is longer than 65 characters"), std::string::npos);
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
}

TEST(Launcher, EndOfInputAtThePromptEnds) {
    Install install;
    PtySession s(zarn_in(install.path(), {"NOPE", clock_in(120)}));
    ASSERT_TRUE(s.wait_for_text(9, 15, "Press any key to continue..."));
    s.send("\r");
    ASSERT_TRUE(s.wait_for_text(7, 15, "Script file ???? "));
    s.send("\x04");  // Ctrl-D: the end of input on a terminal
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_NE(s.raw().find("zarn: standard input has ended before a script was chosen"), std::string::npos);
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
}

// Under faketime the clock starts just before midnight and runs at its own pace.
TEST(Launcher, LaunchesAtMidnight) {
    const std::vector<std::string> faked = faketime_environment("@2026-12-22 23:59:58");
    if (faked.empty()) GTEST_SKIP() << "faketime is not installed";
#ifdef ZARN_SANITIZED
    // libfaketime's preload can deadlock against the sanitizer runtime's start-up,
    // depending on the binary's layout; the release builds run this test.
    GTEST_SKIP() << "faketime is not used with sanitizer builds";
#endif
    Install install;
    Launch launch = zarn_in(install.path(), {"LOGON"}, faked);
    const auto began = std::chrono::steady_clock::now();
    PtySession s(launch);
    const FaketimeNames names(s);
    ASSERT_TRUE(s.wait_for_text(6, 32, "Wed Dec 23 00:00:00 2026")) << s.raw();
    EXPECT_EQ(s.wait_exit(5s), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - began, 1000ms);  // it waited
    EXPECT_EQ(s.text_at(5, 32, 24), "Tue Dec 22 23:59:59 2026");
    EXPECT_NE(install.read("host.log").find("argv[1]=/sLOGON\n"), std::string::npos);
}

// At 01:59:55 daylight time on the day it ends, 1:00 is five seconds away:
// the wall clock shows 01:00 again when it goes back.
TEST(Launcher, LaunchesInTheRepeatedHourWhenTheClockGoesBack) {
    if (faketime_environment("+0").empty()) GTEST_SKIP() << "faketime is not installed";
#ifdef ZARN_SANITIZED
    GTEST_SKIP() << "faketime is not used with sanitizer builds";
#endif
    const long long start = 1793512795;  // 2026-11-01 05:59:55 UTC, 01:59:55 EDT
    // From the start of a real second, so that the fake clock starts on its
    // second too and the launch is five whole seconds away.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1'000'000'000 - now.tv_nsec));
    const long long offset = start - static_cast<long long>(time(nullptr));
    Install install;
    std::string shift = std::to_string(offset);
    if (offset >= 0) shift.insert(shift.begin(), '+');
    std::vector<std::string> env = faketime_environment(shift);
    env.push_back("TZ=America/New_York");
    Launch launch = zarn_in(install.path(), {"LOGON", "1:00"}, env);
    const auto began = std::chrono::steady_clock::now();
    PtySession s(launch);
    const FaketimeNames names(s);
    ASSERT_TRUE(s.wait_for_text(6, 32, "Sun Nov 01 01:00:00 2026")) << s.raw();
    EXPECT_TRUE(s.wait_for_text(5, 32, "Sun Nov 01 01:59:5")) << s.row(5);
    EXPECT_EQ(s.wait_exit(10s), 0);
    // Five seconds on, not a day: the host (static, so not under faketime)
    // tells only that it ran.
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_GE(waited, 4s);
    EXPECT_LT(waited, 8s);
    EXPECT_NE(install.read("host.log").find("argv[1]=/sLOGON\n"), std::string::npos);
}

}  // namespace
}  // namespace zarn::e2e
