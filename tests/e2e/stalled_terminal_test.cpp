// A terminal that takes no output, for a moment or for good: Ctrl-S, output
// stopped by the terminal, a reader that no longer reads. None of them may
// hold back the launch, Esc or a signal, and the picture comes back whole
// once the terminal takes output again.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {


// Ways a terminal stops taking output.
struct Stall {
    const char* name;
    std::function<void(PtySession&)> begin;
};

void ctrl_s(PtySession& s) { s.send("\x13"); }

void output_stopped(PtySession& s) { s.stop_output(); }

// Repaints enough to fill what the pseudo-terminal holds for a reader that
// never comes back.
void reader_gone(PtySession& s) {
    for (int i = 0; i < 300; ++i) s.send("\x0C");
}

const Stall stalls[] = {
    {"ctrl-s", ctrl_s},
    {"output stopped", output_stopped},
    {"reader gone", reader_gone},
};

TEST(StalledTerminal, TheLaunchComesOnItsSecond) {
    for (const Stall& stall : stalls) {
        SCOPED_TRACE(stall.name);
        Install install;
        const QuickLaunch launch = quick_launch(3);
        PtySession s(zarn_in(install.path(), {"LOGON", launch.text}, {"TZ=" + launch.tz}));
        ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
        stall.begin(s);
        std::string log;
        ASSERT_TRUE(s.wait_unread([&] { return host_started(log = install.read("host.log")) > 0; }, 6s))
            << "no launch";
        const double late = host_started(log) - static_cast<double>(launch.second);
        EXPECT_GE(late, 0.0);
        EXPECT_LT(late, 0.25);
        EXPECT_NE(log.find("argv[1]=/sLOGON\n"), std::string::npos) << log;
        EXPECT_TRUE(s.wait_unread([&] { return !s.running(); }, 2s));
        EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
    }
}

TEST(StalledTerminal, EscAndSignalsEndAtOnceWithTheModeRestored) {
    struct Ending {
        const char* name;
        std::function<void(PtySession&)> act;
        int status;
    } endings[] = {
        {"esc", [](PtySession& s) { s.send("\x1B"); }, 1},
        {"sigterm", [](PtySession& s) { kill(s.pid(), SIGTERM); }, 128 + SIGTERM},
        {"sigint", [](PtySession& s) { kill(s.pid(), SIGINT); }, 128 + SIGINT},
    };
    Install install;
    for (const Stall& stall : stalls) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(stall.name) + ", " + ending.name);
            PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
            ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
            stall.begin(s);
            s.wait_unread([] { return false; }, 1100ms);  // a clock write or more meanwhile
            ending.act(s);
            ASSERT_TRUE(s.wait_unread([&] { return !s.running(); }, 2s)) << "still running";
            EXPECT_EQ(s.wait_exit(0ms), ending.status);
            EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
        }
    }
}

// What could not go out meanwhile is there once the terminal takes output:
// the launch time moved while it took none, and the clock ticking.
TEST(StalledTerminal, ThePictureComesBackWhole) {
    const struct {
        const Stall& stall;
        std::function<void(PtySession&)> end;
    } rows[] = {
        {stalls[1], [](PtySession& s) { s.start_output(); }},
        {stalls[2], [](PtySession&) {}},  // reading again
    };
    Install install;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stall.name);
        PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
        ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
        row.stall.begin(s);
        s.send("\x1B[5~");  // PgUp, repainted while nothing goes out
        s.wait_unread([] { return false; }, 1500ms);
        row.end(s);
        EXPECT_TRUE(s.wait_for_text(6, 43, "07:30:00", 5s)) << s.row(6);
        EXPECT_EQ(s.row(24), "    ESC - abort, PgUp/PgDn - hour, Arrow Up/Dn - minutes, Alt-S - script file");
        const std::string shown = s.text_at(5, 32, 24);
        EXPECT_TRUE(s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 3s)) << "the clock stands";
        s.send("\x1B");
        EXPECT_EQ(s.wait_exit(), 1);
    }
}

}  // namespace
}  // namespace zarn::e2e
