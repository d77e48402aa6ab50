// The terminal console as a real terminal emulator shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

#include <sys/wait.h>
#include <unistd.h>

namespace zarn::e2e {
namespace {

// Each string becomes one argument of the probe, so a command and its operands are separate
// elements. The default size is exactly the 25 by 80 picture; a larger one shows what happens
// outside it.
Launch probe(const std::vector<std::string>& commands, int rows = 25, int cols = 80) {
    Launch launch;
    launch.argv = {CONSOLE_PROBE};
    launch.argv.insert(launch.argv.end(), commands.begin(), commands.end());
    launch.env = test_environment();
    launch.rows = rows;
    launch.cols = cols;
    return launch;
}

// Runs the probe to its end.
struct Finished {
    // The session outlives the probe, so screen, cursor, bells and raw output can still be
    // examined after the exit.
    explicit Finished(const Launch& launch) : session(launch) { status = session.wait_exit(); }
    PtySession session;
    int status;
};

TEST(Console, ClampsPositions) {
    // Row 0 and column 90 become 1 and 80; row 99 and column -3 become 25 and 1.
    Finished run(probe({"clear", "pos", "0", "90", "text", "X", "pos", "99", "-3", "text", "Y"}));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.session.text_at(1, 80, 1), "X");
    EXPECT_EQ(run.session.text_at(25, 1, 1), "Y");
    EXPECT_EQ(run.session.cursor(), (Cell{25, 2}));
}

TEST(Console, WrapsAtColumn80AndLeavesTheCursorAtTheTextPosition) {
    // Columns 75 to 80 hold six letters; the other four go to row 8 and leave the cursor in column
    // 5.
    Finished run(probe({"clear", "pos", "7", "75", "text", "abcdefghij"}));
    EXPECT_EQ(run.session.text_at(7, 75, 6), "abcdef");
    EXPECT_EQ(run.session.row(8), "ghij");
    EXPECT_EQ(run.session.cursor(), (Cell{8, 5}));
}

TEST(Console, WrapsAtColumn80OnAWiderTerminal) {
    // The terminal has 100 columns and would not wrap here itself, so the break after column 80
    // has to come from the console.
    Finished run(probe({"clear", "pos", "3", "78", "text", "abcde"}, 25, 100));
    EXPECT_EQ(run.session.row(3), std::string(77, ' ') + "abc");
    EXPECT_EQ(run.session.row(4), "de");
}

TEST(Console, LineFeedAndCarriageReturn) {
    // The line feed also returns to column 1, and the carriage return lets "ef" overwrite "cd".
    // The 24 characters from column 32 end at 55, short of the edge, so only their line feed
    // changes the row.
    Finished run(probe({"clear", "pos", "3", "5", "text", "ab\ncd\ref", "pos", "5", "32", "text",
                        "Tue Dec 22 10:00:00 2026\n"}));
    EXPECT_EQ(run.session.row(3), "    ab");
    EXPECT_EQ(run.session.row(4), "ef");
    EXPECT_EQ(run.session.cursor(), (Cell{6, 1}));
}

TEST(Console, ScrollsRowsOneTo25Only) {
    // A marker below the window, put there with a raw sequence on standard output.
    Finished run(probe({"clear", "raw", "\x1B[28;1HBELOW", "pos", "1", "1", "text", "top", "pos", "25", "1", "text",
                        "last\nnew", "pos", "25", "80", "text", "xy"},
                       30, 80));
    EXPECT_EQ(run.session.row(1), "");         // "top" scrolled away
    EXPECT_EQ(run.session.row(23), "last");     // scrolled twice: by the line feed and by column 80
    // This x stands on the row of "new", which the second scroll moved up from 25 to 24.
    EXPECT_EQ(run.session.text_at(24, 80, 1), "x");
    EXPECT_EQ(run.session.row(25), "y");
    EXPECT_EQ(run.session.row(28), "BELOW");   // untouched
    EXPECT_EQ(run.session.cursor(), (Cell{25, 2}));
}

TEST(Console, ShowsControlAndHighBytesAsPcSymbols) {
    // Every byte takes one cell, 19 in all, including those that would start an escape sequence.
    Finished run(probe({"clear", "pos", "2", "1", "text", "\x01\x07\x08\x1B[31m\x7F\x9B\xC4\xFF|\x1B]0;t\x07"}));
    EXPECT_EQ(run.session.text_at(2, 1, 19), "\u263A\u2022\u25D8\u2190[31m\u2302\u00A2\u2500\u00A0|\u2190]0;t\u2022");
    EXPECT_EQ(run.session.bells(), 0);
    // Nothing of the text went out raw: the only escapes are the console's own.
    const std::string& raw = run.session.raw();
    EXPECT_EQ(raw.find('\a'), std::string::npos);
    EXPECT_EQ(raw.find('\b'), std::string::npos);
    EXPECT_EQ(raw.find("\x1B[31m"), std::string::npos);
    EXPECT_EQ(raw.find("\x1B]"), std::string::npos);
}

TEST(Console, StandardOutputMovesTheCursorButNotTheTextPosition) {
    // The line starts at the text position and its end moves the cursor down, yet the later X
    // still lands in column 15, over the P.
    Finished run(probe({"clear", "pos", "9", "15", "line", "Press any key\a", "nap", "50", "text", "X"}));
    EXPECT_EQ(run.session.row(9), "              Xress any key");
    EXPECT_EQ(run.session.bells(), 1);
}

TEST(Console, TheCursorFollowsStandardOutput) {
    // The long nap keeps the probe running, so the cursor is read before end_program hands the
    // terminal back.
    PtySession session(probe({"clear", "pos", "9", "15", "line", "Press", "nap", "2000"}));
    ASSERT_TRUE(session.wait_for_text(9, 15, "Press"));
    session.settle(50ms);
    EXPECT_EQ(session.cursor(), (Cell{10, 1}));
}

TEST(Keyboard, ReadsKeysFromTheTerminal) {
    PtySession session(probe({"keys", "6"}));
    session.settle(100ms);
    session.send("\x1B[A");
    session.send("\x1BOB");
    session.send("\x1B[5~");
    session.send("\x1B");  // a lone Esc: it becomes Esc once the input goes quiet
    // Without this pause the lone Esc would run together with the Esc that starts the next key.
    session.settle(400ms);
    session.send("\x1Bs");
    session.send("q");
    ASSERT_EQ(session.wait_exit(), 0);
    // The low byte is the character, 1B for Esc and 71 for q, and is zero for the keys that have
    // none.
    EXPECT_NE(session.raw().find("keys: 4800 5000 4900 011B 1F00 1071"), std::string::npos) << session.raw();
}

TEST(Keyboard, KeyModeHasNoEchoAndTheModeIsRestoredAtTheEnd) {
    PtySession session(probe({"keys", "1"}));
    // Until the probe has entered key mode, the terminal has its initial mode and would echo the
    // z.
    session.settle(100ms);
    EXPECT_FALSE(same_mode(session.mode(), session.initial_mode()));
    EXPECT_EQ(session.mode().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(session.mode().c_lflag & ISIG, 0u);
    session.send("z");
    ASSERT_EQ(session.wait_exit(), 0);
    // The probe prints key codes in hexadecimal digits, so a z here could only be an echo.
    EXPECT_EQ(session.raw().find("z"), std::string::npos);  // not echoed
    EXPECT_TRUE(same_mode(session.mode(), session.initial_mode()));
}

TEST(Terminal, RefusesADumbTerminal) {
    Launch launch = probe({"clear"});
    launch.env = test_environment({"TERM=dumb"});
    PtySession session(launch);
    EXPECT_EQ(session.wait_exit(), 1);
    EXPECT_NE(session.raw().find("TERM is unset or \"dumb\""), std::string::npos);
    EXPECT_EQ(session.raw().find("\x1B["), std::string::npos);  // nothing drawn
}

// Runs program with argv in a new session without a terminal; its status and output.
std::pair<int, std::string> run_without_terminal(const std::vector<std::string>& argv) {
    int output[2];
    if (pipe(output) != 0) return {-1, ""};
    const pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal from here on
        dup2(output[1], 1);
        dup2(output[1], 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // With TERM set, the probe gets past that check in start() and on to opening /dev/tty.
        char* env[] = {const_cast<char*>("TERM=xterm"), nullptr};
        execve(args[0], args.data(), env);
        // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // output.
    close(output[1]);
    std::string said;
    char bytes[256];
    // Reading comes before waitpid, because a child that fills the pipe would block and never
    // exit.
    for (ssize_t got; (got = read(output[0], bytes, sizeof bytes)) > 0;) said.append(bytes, static_cast<std::size_t>(got));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal is told apart as 128 plus its number, so SIGABRT, 6, gives 134.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), said};
}

TEST(Terminal, HelpAndVersionNeedNoTerminal) {
    const auto [help_status, help] = run_without_terminal({ZARN_BINARY, "--help"});
    EXPECT_EQ(help_status, 0);
    EXPECT_EQ(help.rfind("Usage: zarn", 0), 0u) << help;
    const auto [version_status, version] = run_without_terminal({ZARN_BINARY, "--version"});
    EXPECT_EQ(version_status, 0);
    EXPECT_EQ(version.rfind("zarn ", 0), 0u) << version;
}

TEST(Terminal, RefusesToRunWithoutAControllingTerminal) {
    const auto [status, said] = run_without_terminal({CONSOLE_PROBE, "clear"});
    EXPECT_EQ(status, 1);
    // Only the start is compared, as the reason after the colon comes from the system.
    EXPECT_EQ(said.rfind("zarn: cannot open the terminal /dev/tty: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace zarn::e2e
