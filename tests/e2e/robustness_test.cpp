// Whatever way zarn ends, the terminal is left as it was found; and nothing
// from a file or a typed name reaches the terminal as a control.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {


// One case: prepare changes the installation before the start and act drives the running program;
// either may be null. status is what wait_exit reports, so 130, 143 and 129 are 128 plus SIGINT,
// SIGTERM and SIGHUP.
struct WayOut {
    const char* name;
    std::function<void(Install&)> prepare;
    std::vector<std::string> args;
    std::function<void(PtySession&, Install&)> act;
    int status;
    bool as_nobody = false;
};

// A failed ASSERT_TRUE leaves only this helper: act is skipped, and the test goes on to its exit
// checks.
void wait_then(PtySession& s, const std::function<void(PtySession&)>& act) {
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
    act(s);
}

void bring_forward(PtySession& s) {
    for (int i = 0; i < 4; ++i) s.send("\x1B[B");
}

TEST(Robustness, EveryWayOutRestoresTheTerminal) {
    // Only the two launch cases take soon; the others end through a key, a signal or a refusal.
    const std::string later = clock_in(120);
    const std::string soon = clock_in(2);
    const WayOut ways[] = {
        {"esc", nullptr, {"LOGON", later}, [](PtySession& s, Install&) { wait_then(s, [](PtySession& p) { p.send("\x1B"); }); }, 1},
        {"ctrl-c", nullptr, {"LOGON", later}, [](PtySession& s, Install&) { wait_then(s, [](PtySession& p) { p.send("\x03"); }); }, 130},
        {"sigterm", nullptr, {"LOGON", later}, [](PtySession& s, Install&) { wait_then(s, [](PtySession& p) { kill(p.pid(), SIGTERM); }); }, 143},
        {"sighup", nullptr, {"LOGON", later}, [](PtySession& s, Install&) { wait_then(s, [](PtySession& p) { kill(p.pid(), SIGHUP); }); }, 129},
        {"ctrl-c at the prompt", nullptr, {"NOPE", later},
         [](PtySession& s, Install&) {
             ASSERT_TRUE(s.wait_for_text(9, 15, "Press any key"));
             s.send("\x03");
         }, 130},
        {"missing telix.exe", [](Install& i) { i.remove("telix.exe"); }, {"LOGON", later}, nullptr, 1},
        {"unreadable telix.cnf", [](Install& i) { chmod(i.file("telix.cnf").c_str(), 0); }, {"LOGON", later}, nullptr, 1, true},
        {"refused long name", nullptr, {std::string(70, 'n'), later}, nullptr, 1},
        {"input ended at the prompt", nullptr, {"NOPE", later},
         [](PtySession& s, Install&) {
             ASSERT_TRUE(s.wait_for_text(9, 15, "Press any key"));
             s.send("\r");
             ASSERT_TRUE(s.wait_for_text(7, 15, "Script file ???? "));
             s.send("\x04");
         }, 1},
        {"launch", nullptr, {"LOGON", soon}, [](PtySession& s, Install&) { wait_then(s, bring_forward); }, 0},
        {"launch failure", [](Install& i) { i.write("telix.exe", "not a program\n", 0644); }, {"LOGON", soon},
         [](PtySession& s, Install&) { wait_then(s, bring_forward); }, 1},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        // A new installation per case keeps removed or altered files from affecting the next one.
        // It is declared before the session, so the session is destroyed first.
        Install install;
        if (way.prepare) way.prepare(install);
        Launch launch = zarn_in(install.path(), way.args);
        if (way.as_nobody && !run_as_nobody(launch, install, 0755)) {  // so that a mode of 000 means something
            ADD_FAILURE() << "cannot run as a user that file modes apply to";
            continue;
        }
        PtySession s(launch);
        if (way.act) way.act(s, install);
        // The exit comes first: the mode and the raw output are final only once the program has
        // ended.
        EXPECT_EQ(s.wait_exit(), way.status) << s.raw();
        EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
        EXPECT_TRUE(wrap_restored(s.raw()));
        EXPECT_TRUE(s.cursor_visible());
        if (way.as_nobody) {
            EXPECT_NE(s.raw().find("Unable to open TELIX.CNF\a\a: Permission denied"), std::string::npos) << s.raw();
        }
    }
}

// Every escape sequence zarn writes, and nothing else.
const std::regex own_sequence("\x1B\\[(?:[0-9]+;[0-9]+H|H|2J|1;25r|S|r|\\?7[lh]|7m|m|K)");

// What in out is not zarn's own: a control other than its sequences, CR, LF
// and BEL, a C1 control in UTF-8, or a byte that is not UTF-8.
std::string foreign_bytes(const std::string& out) {
    // Steps over one unit at a time, be it an own sequence, an allowed byte or a whole UTF-8
    // character, and collects the rest. An empty result means nothing foreign was found.
    std::string foreign;
    for (std::size_t i = 0; i < out.size();) {
        const unsigned char b = static_cast<unsigned char>(out[i]);
        std::smatch match;
        if (b == 0x1B) {
            // Sixteen bytes leave room to spare: ESC[25;80H has eight. match_continuous ties the
            // match to this ESC, so a sequence further on cannot excuse it.
            const std::string rest = out.substr(i, 16);
            if (std::regex_search(rest, match, own_sequence, std::regex_constants::match_continuous)) {
                i += static_cast<std::size_t>(match.length());
                continue;
            }
        }
        if (b == '\r' || b == '\n' || b == '\a' || (b >= 0x20 && b < 0x7F)) {
            ++i;
            continue;
        }
        // The lead byte gives the length; 0 covers stray continuation bytes, the remaining
        // controls, and C0 and C1, which could only start overlong forms. In hostile, E9 announces
        // three bytes but FF is no continuation, so it is invalid.
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        bool valid = length > 0 && i + length <= out.size();
        for (std::size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(out[i + k]) & 0xC0) == 0x80;
        // C2 80 to C2 9F encode the C1 controls: C2 9B is well-formed UTF-8, yet it is U+009B, the
        // one-character form of ESC [.
        const bool c1 = length == 2 && b == 0xC2 && static_cast<unsigned char>(out[i + 1]) < 0xA0;
        if (!valid || c1) {
            // Up to eight bytes are kept for the failure message but only one is stepped over, so
            // excerpts may overlap.
            foreign += out.substr(i, 8);
            ++i;
            continue;
        }
        i += length;
    }
    return foreign;
}

// Holds a screen clear, a title change, a C1 control both raw and in UTF-8, a backspace, bells and
// invalid UTF-8. The literal is split after \x9B because the hex escape would otherwise swallow
// the digits 31. The closing slash makes it a directory in front of LOGON.slc.
const char hostile[] = "\x1B[2J\x1B]0;owned\x07\x9B" "31m\x08\x07\xC2\x9B\xE9\xFF/";

TEST(Robustness, NoControlFromTelixCnfReachesTheTerminal) {
    Install install(std::string("scriptdir \"") + hostile + "\"\n");
    install.write(std::string(hostile) + "LOGON.slc", "");
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
    EXPECT_EQ(s.text_at(7, 32, 8), "\u2190[2J\u2190]0;");
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(foreign_bytes(s.raw()), "");
    // hostile holds two BEL bytes, so a single bell in all shows that neither got through.
    EXPECT_EQ(s.bells(), 1);  // the abort's own
}

TEST(Robustness, NoControlFromATypedNameReachesTheTerminal) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", clock_in(120)}));
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); }));
    s.send("\x1Bs");
    ASSERT_TRUE(s.wait_for_text(7, 15, "Script file ???? "));
    // Compared at the end, to show that the typing produced output for foreign_bytes to check.
    const std::size_t before_typing = s.raw().size();
    // An escape sequence is a key and never enters the name; the rest does.
    s.send("\x1B[2J\x07\x08\xC2\x9B\xE9\r");
    ASSERT_TRUE(s.wait_for_text(9, 15, "Press any key to continue...")) << s.raw();
    // The echo, then the name as zarn shows it: every byte a screen symbol.
    EXPECT_EQ(s.text_at(7, 32, 6), "\u2022\u25D8\u252C\u00A2\u0398 ");
    // 07, 08, C2, 9B and E9 fill one cell each, so the pair C2 9B appears as two symbols. The
    // blank sixth cell shows that nothing follows them.
    EXPECT_EQ(s.text_at(8, 43, 6), "\u2022\u25D8\u252C\u00A2\u0398 ");
    EXPECT_EQ(s.bells(), 2);  // the missing script's own two
    s.send("\x03");
    s.wait_exit();
    EXPECT_EQ(foreign_bytes(s.raw()), "");
    EXPECT_GT(s.raw().size(), before_typing);
}

TEST(Robustness, AResizeWhileWaitingBreaksNothing) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); }));
    s.resize(40, 120);
    s.resize(25, 80);
    const std::string shown = s.text_at(5, 32, 24);
    EXPECT_TRUE(s.wait_until([&] { return s.text_at(5, 32, 24) != shown; }, 3s));  // still ticking
    // Page Up moves the time on by an hour, from 6:30 to 07:30:00.
    s.send("\x1B[5~");
    EXPECT_TRUE(s.wait_for_text(6, 43, "07:30:00"));
    EXPECT_TRUE(s.running());
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
}

}  // namespace
}  // namespace zarn::e2e
