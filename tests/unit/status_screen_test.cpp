/*
 * Paints the status screen onto the fake machine's screen and reads the rows back. The fixture
 * resets the machine and sets the New York zone before each test, so launch times given in UTC
 * appear five hours earlier in these December dates. Some tests draw twice or write text first, to
 * show what a repaint touches and what it leaves alone.
 */
#include "launcher/status_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::utc;

class StatusScreen : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        test::use_zone(test::new_york);
    }
    fake::Screen& screen() { return fake::machine().screen; }
};

TEST_F(StatusScreen, PaintsEveryFieldInItsPlace) {
    draw_status_screen(utc(2026, 12, 23, 11, 30), "LOGON", "scripts/");
    const std::string blank;
    // Element 0 is a filler, so that the index equals the screen row, which counts from 1.
    const std::string rows[26] = {
        "",
        "         ZARN - starts Telix at the time you set with the script you name",
        blank, blank, blank,
        "              Current time ...",
        "              Launch time .... Wed Dec 23 06:30:00 2026",
        "              Script file .... scripts/LOGON.slc",
        blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank,
        "              From the command line:  ZARN <script> <launch-time>",
        blank, blank, blank,
        "    ESC - abort, PgUp/PgDn - hour, Arrow Up/Dn - minutes, Alt-S - script file",
        blank,
    };
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen().row(row), rows[row]);
    }
    // The command line hint on row 20 is 65 characters long with its indent, so the text position
    // rests just after it.
    EXPECT_EQ(screen().text, (layout::Position{20, 66}));
    EXPECT_EQ(fake::writes_at(5, 32), 0);  // the running clock is left to the loop
}

TEST_F(StatusScreen, ARepaintChangesOnlyTheLaunchTime) {
    draw_status_screen(utc(2026, 12, 23, 11, 30), "LOGON", "scripts/");
    // This is a copy, taken before the second draw changes the live screen.
    fake::Screen before = screen();
    draw_status_screen(utc(2026, 12, 23, 12, 30), "LOGON", "scripts/");
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        // Row 6 holds the launch time, the one row meant to differ; it is compared separately
        // below.
        if (row == 6) continue;
        EXPECT_EQ(screen().row(row), before.row(row));
    }
    EXPECT_EQ(screen().text_at(6, 15, 41), "Launch time .... Wed Dec 23 07:30:00 2026");
}

TEST_F(StatusScreen, ShowsTheScriptPathAsBuilt) {
    struct Row {
        const char* name;
        const char* dir;
        const char* path;
    } rows[] = {
        {"", "", ".slc"},
        {"", "scripts/", "scripts/.slc"},
        {"LOGON", "", "LOGON.slc"},
        {"logon", "C:\\SCR", "C:\\SCRlogon.slc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // Starting blank keeps the tail of a longer path from the previous case out of the
        // comparison.
        screen().clear();
        draw_status_screen(utc(2026, 12, 23, 11, 30), r.name, r.dir);
        EXPECT_EQ(screen().row(7), std::string("              Script file .... ") + r.path);
    }
}

// The path has 40 + 20 + 4 = 64 characters. Columns 32 to 80 hold 49 of them, and the remaining 15
// continue at column 1 of row 8.
TEST_F(StatusScreen, ALongPathWrapsToRowEight) {
    const std::string dir(40, 'd');
    const std::string name(20, 'n');
    draw_status_screen(utc(2026, 12, 23, 11, 30), name.c_str(), dir.c_str());
    const std::string path = dir + name + ".slc";
    EXPECT_EQ(screen().text_at(7, 32, 49), path.substr(0, 49));
    EXPECT_EQ(screen().row(8), path.substr(49));
}

// Text on a row without a field must survive, so drawing may not clear the whole screen first.
TEST_F(StatusScreen, LeavesOtherRowsAsTheyWere) {
    screen().set_text_position(12, 3);
    screen().write_text("kept");
    draw_status_screen(utc(2026, 12, 23, 11, 30), "LOGON", "");
    EXPECT_EQ(screen().row(12), "  kept");
}

}  // namespace
}  // namespace zarn
