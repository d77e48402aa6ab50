// zarn in the terminals people use: hang-ups, Alt-S in every form a terminal
// sends it, keys typed ahead or at the prompt, small windows, 8-bit locales.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

const char banner[] = "         ZARN - starts Telix at the time you set with the script you name";
const char keys_line[] = "    ESC - abort, PgUp/PgDn - hour, Arrow Up/Dn - minutes, Alt-S - script file";
const char command_line[] = "              From the command line:  ZARN <script> <launch-time>";

// A failed ASSERT in a helper returns from the helper alone; the calling test records the failure
// and goes on.
void wait_for_status_screen(PtySession& s) {
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
}

// The question marks tell the open prompt from the settled line, which has dots in the same place.
bool prompt_up(const PtySession& s) { return s.text_at(7, 15, 17) == "Script file ???? "; }

// The parts of bytes sent one after another, each after a pause.
struct Part {
    // The pause comes before the part, and 0 sends the part straight after the one before.
    int after_ms;
    std::string bytes;
};

void send_parts(PtySession& s, const std::vector<Part>& parts) {
    for (const Part& part : parts) {
        if (part.after_ms > 0) s.settle(std::chrono::milliseconds(part.after_ms));
        s.send(part.bytes);
    }
}

TEST(Terminals, AHangUpEndsEveryRead) {
    struct Row {
        const char* name;
        const char* script;
        // A plain function pointer, which both the captureless lambdas and wait_for_status_screen
        // convert to.
        void (*bring_up)(PtySession&);
    } rows[] = {
        {"at press any key", "NOPE", [](PtySession& s) { ASSERT_TRUE(s.wait_for_text(9, 15, "Press any key")); }},
        {"at the script prompt", "NOPE",
         [](PtySession& s) {
             ASSERT_TRUE(s.wait_for_text(9, 15, "Press any key"));
             s.send("\r");
             ASSERT_TRUE(s.wait_until([&] { return prompt_up(s); }));
         }},
        {"in the countdown", "LOGON", wait_for_status_screen},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Install install;
        // The shell ignores SIGHUP for zarn, so that only the terminal tells.
        Launch launch = zarn_in(install.path(), {});
        // The shell passes ZARN_BINARY as $0 and the other two as "$@". An ignored signal stays
        // ignored across exec, and exec keeps the pid, so the session watches zarn itself and not
        // a shell around it. This replaces the whole argv from zarn_in(), whose directory and
        // environment remain in use.
        launch.argv = {"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$@\"", ZARN_BINARY, r.script, clock_in(120)};
        PtySession s(launch);
        r.bring_up(s);
        s.hang_up();
        EXPECT_EQ(s.wait_exit(1s), 1);
        // A read on a terminal that has hung up returns at once, so a loop that kept retrying
        // would show up as processor time.
        EXPECT_LT(s.cpu_time(), 200ms);
    }
}

// Alt sends either Esc before the letter or the letter with its top bit set: s is 73h and becomes
// F3h, S is 53h and becomes D3h. In UTF-8 those characters are C3h B3h and C3h 93h. The rows with
// pauses split a form between two reads, where the first byte must not be taken as a key of its
// own.
TEST(Terminals, AltSInEveryFormOpensThePrompt) {
    struct Row {
        const char* name;
        const char* locale;
        std::vector<Part> parts;
    } rows[] = {
        {"esc s", "C.UTF-8", {{0, "\x1Bs"}}},
        {"esc S", "C.UTF-8", {{0, "\x1BS"}}},
        {"esc, 30 ms, s", "C.UTF-8", {{0, "\x1B"}, {30, "s"}}},
        {"esc, 80 ms, s", "C.UTF-8", {{0, "\x1B"}, {80, "s"}}},
        {"xterm utf-8 alt-s", "C.UTF-8", {{0, "\xC3\xB3"}}},
        {"xterm utf-8 alt-shift-s", "C.UTF-8", {{0, "\xC3\x93"}}},
        {"xterm utf-8 alt-s, 30 ms apart", "C.UTF-8", {{0, "\xC3"}, {30, "\xB3"}}},
        {"xterm utf-8 alt-s, 80 ms apart", "C.UTF-8", {{0, "\xC3"}, {80, "\xB3"}}},
        {"xterm 8-bit alt-s", "C", {{0, "\xF3"}}},
        {"xterm 8-bit alt-shift-s", "C", {{0, "\xD3"}}},
        {"esc s in an 8-bit locale", "C", {{0, "\x1B"}, {80, "s"}}},
        {"xterm utf-8 alt-s in an 8-bit locale", "C", {{0, "\xC3\xB3"}}},
        {"xterm utf-8 alt-shift-s in an 8-bit locale", "C", {{0, "\xC3\x93"}}},
        {"xterm utf-8 alt-s in an 8-bit locale, 80 ms apart", "C", {{0, "\xC3"}, {80, "\xB3"}}},
    };
    Install install;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // LC_ALL overrides the other locale variables, so each row decides the character set
        // whatever the test environment holds.
        PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}, {std::string("LC_ALL=") + r.locale}));
        wait_for_status_screen(s);
        send_parts(s, r.parts);
        EXPECT_TRUE(s.wait_until([&] { return prompt_up(s); }, 2s)) << s.raw();
        // An Esc taken alone would have ended zarn, as it does in the countdown.
        EXPECT_TRUE(s.running());
    }
}

TEST(Terminals, ASequenceSplitOverASlowLinkIsOneKey) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
    wait_for_status_screen(s);
    // PgUp with three gaps of 80 ms, so 240 ms from first to last byte. The time has to move by an
    // hour, and the leading Esc must not abort.
    send_parts(s, {{0, "\x1B"}, {80, "["}, {80, "5"}, {80, "~"}});
    EXPECT_TRUE(s.wait_for_text(6, 43, "07:30:00", 2s)) << s.row(6);
    EXPECT_TRUE(s.running());
    // A lone Esc still aborts within a fraction of a second.
    const auto sent = std::chrono::steady_clock::now();
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(2s), 1);
    // The other side of the bargain: waiting for the rest of a sequence may not make a lone Esc
    // feel slow.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 600ms);
}

TEST(Terminals, KeysTypedAheadOfThePromptAreKept) {
    Install install;
    install.write("scripts/MAIL.slc", "");
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
    wait_for_status_screen(s);
    s.send("\x1BsMAIL\r");  // one burst, as a paste or quick typing sends it
    EXPECT_TRUE(s.wait_until([&] { return s.row(7) == "              Script file .... scripts/MAIL.slc"; }))
        << s.row(7);
}

TEST(Terminals, EscapeSequencesNeverEnterATypedName) {
    struct Row {
        const char* name;
        std::vector<Part> parts;
    } rows[] = {
        {"arrows", {{0, "MA\x1B[A\x1B[DIL"}}},
        {"f1 and home", {{0, "\x1BOPMA\x1B[HIL\x1B[1~"}}},
        {"alt and a letter", {{0, "MA\x1BxIL"}}},
        {"a lone esc", {{0, "MA\x1B"}, {400, "IL"}}},
        {"a mouse report", {{0, "MAI\x1B[<0;3;4ML"}}},
    };
    Install install;
    install.write("scripts/MAIL.slc", "");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
        wait_for_status_screen(s);
        s.send("\x1Bs");
        ASSERT_TRUE(s.wait_until([&] { return prompt_up(s); }));
        send_parts(s, r.parts);
        // The field is checked before Enter, so stray characters show up here and not merely as a
        // script that cannot be found.
        EXPECT_TRUE(s.wait_until([&] { return s.row(7) == "              Script file ???? MAIL"; })) << s.row(7);
        s.send("\r");
        EXPECT_TRUE(s.wait_until([&] { return s.row(7) == "              Script file .... scripts/MAIL.slc"; }))
            << s.row(7);
    }
}

// The fields of the status screen: where each stands and what it shows.
struct Field {
    // Rows and columns count from 1, as text_at() takes them.
    int row;
    int col;
    std::string text;  // empty: the running clock
};

// The launch-time text of 6:30 in the tests' zone: today's, or tomorrow's
// once it has passed.
std::string launch_at_6_30() {
    use_tests_zone();
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // From 6:30:00 on, the next such time is tomorrow's. On the last day of a month this makes a
    // day that does not exist, which mktime carries into the next month.
    if (local.tm_hour * 60 + local.tm_min >= 6 * 60 + 30) ++local.tm_mday;
    local.tm_hour = 6;
    local.tm_min = 30;
    local.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies on that day, which may differ from
    // today.
    local.tm_isdst = -1;
    const time_t launch = mktime(&local);
    localtime_r(&launch, &local);
    // The text is 24 characters long with the hour at offset 11. Starting in column 32, the time
    // of day therefore stands in column 43, where the tests look for "07:30:00".
    char text[32];
    strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
    return text;
}

// The substr calls drop the leading blanks of the full-row strings, one fewer than the column
// given: 9 for column 10, 14 for 15, 4 for 5. Fields sharing a row must be listed from left to
// right, since expect_clipped_fields() builds each row in that order.
std::vector<Field> status_fields() {
    return {{1, 10, std::string(banner).substr(9)},
            {5, 15, "Current time ..."},
            {5, 32, ""},
            {6, 15, "Launch time .... "},
            {6, 32, launch_at_6_30()},
            {7, 15, "Script file .... scripts/LOGON.slc"},
            {sleep_row, 15, expected_sleep_line()},
            {20, 15, std::string(command_line).substr(14)},
            {24, 5, std::string(keys_line).substr(4)}};
}

// The running clock changes between reads, so its form is checked and not its value.
const std::regex clock_text("[A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] 20[0-9][0-9]");

// Checks that every field shows what fits of it in rows x cols, that the rows
// between them are blank, and that the last row holds the notice when the
// keys line does not fit.
void expect_clipped_fields(const PtySession& s, int rows, int cols) {
    // The keys line stands on row 24 and ends in column 77, so a smaller window cannot show it
    // whole. The notice then takes the last row and leaves one row less for the picture: a window
    // of 23 rows shows rows 1 to 22.
    const bool small = rows < 24 || cols < 77;
    const int picture_rows = small ? rows - 1 : rows;
    // Indexed by row number, with entry 0 unused, so it covers windows of up to 25 rows. A taller
    // one needs a larger array.
    std::string expected[26];
    for (const Field& f : status_fields()) {
        if (f.row > picture_rows) continue;
        std::string& line = expected[f.row];
        // The clock is taken from the screen itself, so this comparison says nothing about it; the
        // test matches it against clock_text separately.
        const std::string text = f.text.empty() ? s.text_at(5, 32, 24) : f.text;
        // Pads up to the field's column. "Current time ..." ends in column 30, so one blank is
        // added before the clock in column 32. A field listed out of order would be cut off here.
        line.resize(static_cast<std::size_t>(f.col - 1), ' ');
        line += text;
    }
    for (int row = 1; row <= picture_rows; ++row) {
        std::string line = expected[row].substr(0, static_cast<std::size_t>(cols));
        // Expected rows lose their trailing blanks, as row() gives them. On a blank row the search
        // finds nothing, and npos + 1 wraps to 0, which erases the whole line.
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(s.row(row), line) << "row " << row;
    }
    if (small) {
        EXPECT_EQ(s.row(rows).substr(0, 6), "Window") << s.row(rows);
    }
}

// The sizes cover a window too small both ways, one that lacks only rows, and one that fits
// everything.
TEST(Terminals, ASmallWindowClipsTheScreenAndGrowingBackRestoresIt) {
    struct Size {
        int rows;
        int cols;
    } sizes[] = {{20, 60}, {23, 79}, {25, 80}};
    Install install;
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
        Launch launch = zarn_in(install.path(), {"LOGON", "6:30"});
        launch.rows = size.rows;
        launch.cols = size.cols;
        PtySession s(launch);
        wait_for_status_screen(s);
        // The wait before this looks at the clock's row alone, so the other rows get time to
        // arrive before all of them are compared.
        s.settle(100ms);
        expect_clipped_fields(s, size.rows, size.cols);
        EXPECT_TRUE(std::regex_match(s.text_at(5, 32, 24), clock_text)) << s.row(5);
        // The keys still work at any size.
        s.send("\x1B[5~");
        EXPECT_TRUE(s.wait_for_text(6, 43, "07:30:00")) << s.row(6);
        s.send("\x1B[6~");
        EXPECT_TRUE(s.wait_for_text(6, 43, "06:30:00")) << s.row(6);
        s.resize(25, 80);
        EXPECT_TRUE(s.wait_until([&] { return s.row(24) == keys_line; }, 2s)) << s.raw();
        s.settle(100ms);
        expect_clipped_fields(s, 25, 80);
        s.send("\x1B");
        EXPECT_EQ(s.wait_exit(), 1);
    }
}

TEST(Terminals, AnEightBitLocaleGetsNoC1ControlAndNothingInvalid) {
    // Bytes 80h to BFh in the script directory, C0h to FFh in the script name.
    std::string dir, name;
    for (int b = 0x80; b < 0xC0; ++b) dir += static_cast<char>(b);
    for (int b = 0xC0; b <= 0xFF; ++b) name += static_cast<char>(b);
    Install install("scriptdir \"" + dir + "/\"\n");
    install.write(dir + "/" + name + ".slc", "");
    PtySession s(zarn_in(install.path(), {name, "6:30"}, {"LC_ALL=C"}));
    wait_for_status_screen(s);
    // ASCII stand-ins: accented letters, and box drawing (B3h, on row 8).
    EXPECT_EQ(s.text_at(7, 32, 4), "Cuea") << s.row(7);
    // The directory starts in column 32 of row 7, whose remaining 49 columns take 80h to B0h. B1h
    // and B2h fill columns 1 and 2 of row 8, which puts B3h, a vertical line in code page 437, in
    // column 3.
    EXPECT_EQ(s.text_at(8, 3, 1), "|") << s.row(8);
    s.send("\x1Bs");
    ASSERT_TRUE(s.wait_until([&] { return prompt_up(s); }));
    // In UTF-8 the first three bytes would be one character; here they are three, shown as O, c
    // and E. Sent to the terminal unchanged, 9Bh and 90h would be C1 controls that open a control
    // sequence.
    s.send("\xE9\x9B\x90x");  // typed bytes are echoed the same way
    EXPECT_TRUE(s.wait_for_text(7, 32, "OcEx")) << s.row(7);
    s.send("\x1B");
    // Gives the Esc time to count as a key of its own, so that the Ctrl-C after it is not read as
    // the second half of an Alt key.
    s.settle(400ms);
    s.send("\x03");
    s.wait_exit();
    // Looked at after the exit, so the output of the prompt and of the way out is covered as well
    // as the status screen.
    for (const char c : s.raw()) {
        const unsigned char b = static_cast<unsigned char>(c);
        ASSERT_LT(b, 0x80) << "a byte outside ASCII reached the terminal";
    }
}

TEST(Terminals, AnEightBitLocaleTypesTheBytesOfUtf8AltSAsText) {
    // C3h B3h is Alt-S in the countdown, and two characters at the prompt.
    const std::string name = "\xC3\xB3M\xC3";
    Install install;
    install.write("scripts/" + name + ".slc", "");
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}, {"LC_ALL=C"}));
    wait_for_status_screen(s);
    s.send("\xC3\xB3");
    ASSERT_TRUE(s.wait_until([&] { return prompt_up(s); })) << s.raw();
    s.send(name + "\r");
    EXPECT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
    // C3h is drawn as "+" and B3h as "|", so the four bytes of the name appear as "+|M+". The file
    // is found by its real bytes all the same.
    EXPECT_EQ(s.row(7), "              Script file .... scripts/+|M+.slc");
    EXPECT_TRUE(s.running());
}

TEST(Terminals, CtrlLRepaintsTheScreen) {
    Install install;
    PtySession s(zarn_in(install.path(), {"LOGON", "6:30"}));
    wait_for_status_screen(s);
    // The first painting may hold the same clear sequence, so the search starts after everything
    // received so far.
    const std::size_t before = s.raw().size();
    s.send("\x0C");
    EXPECT_TRUE(s.wait_until([&] { return s.raw().find("\x1B[H\x1B[2J", before) != std::string::npos; })) << s.raw();
    s.settle(100ms);
    EXPECT_EQ(s.row(1), banner);
    EXPECT_EQ(s.row(24), keys_line);
    EXPECT_EQ(s.text_at(6, 43, 8), "06:30:00");
}

}  // namespace
}  // namespace zarn::e2e
