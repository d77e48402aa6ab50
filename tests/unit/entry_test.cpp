/*
 * Runs the launcher from its arguments to its end on a fake machine whose clock, keys, typed lines
 * and files the tests set beforehand. run_zarn returns an Outcome that tells whether the host was
 * started, the program ended by itself or the test's time ran out; what was drawn, printed and
 * tried is then read from the machine. That machine is shared, so a test that loops over rows
 * makes a new Install or resets the machine first, and sets clock and keys after that. Clock
 * readings are UTC, while the screen shows New York time, five hours behind in December.
 */
#include "launcher/entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::Outcome;
using test::utc;

// Looks the machine up at each use; what a lambda changes through it during a run is what the test
// reads afterwards.
fake::Machine& m() { return fake::machine(); }

// install_ is built before SetUp runs, so the zone and the clock are set when the files are
// already there. Tests that need other files add them to install_ or make an Install of their own.
class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        test::use_zone(test::new_york);
        start_at(utc(2026, 12, 22, 15));  // 10:00 in New York
    }
    // Sets the clock, and stops the run a while later.
    static void start_at(ClockReading now, int seconds = 30) {
        m().now = now;
        // A run still waiting at this reading ends as script_over. A launch further off than this
        // needs a later stop, or a key or a slow prompt that brings it near.
        m().stop_at = now + seconds;
    }
    test::Install install_;
};

TEST_F(Entry, ShowsTheStatusScreenAndTicksTheClockOncePerSecond) {
    // 6:30 has passed at 10:00, so the launch falls on the next day, December 23.
    const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::script_over);
    EXPECT_EQ(m().screen.row(5), "              Current time ... Tue Dec 22 10:00:30 2026");
    EXPECT_EQ(m().screen.row(6), "              Launch time .... Wed Dec 23 06:30:00 2026");
    EXPECT_EQ(m().screen.row(7), "              Script file .... scripts/LOGON.slc");
    // Seconds 0 to 30 make 31 writes: the clock is written in the first pass and again at the
    // second of the stop.
    EXPECT_EQ(fake::writes_at(5, 32), 31);
    // The clock text ends in a newline, which takes the text position from row 5 to the start of
    // row 6.
    EXPECT_EQ(m().screen.text, (layout::Position{6, 1}));
    EXPECT_TRUE(m().started);
}

TEST_F(Entry, WithoutArgumentsWaitsForMidnightWithTheEmptyName) {
    // With no time given the launch is the next midnight, 05:00 UTC, two seconds after this start
    // and well before the stop.
    start_at(utc(2026, 12, 23, 4, 59, 58));  // 23:59:58
    const Outcome outcome = test::run_zarn({});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.argv, (std::vector<std::string>{"telix.exe", "/s"}));
    EXPECT_EQ(m().now, utc(2026, 12, 23, 5));
    EXPECT_EQ(m().screen.row(7), "              Script file .... scripts/.slc");
    // The empty name passes the script test as it stands, so no line is read to replace it.
    EXPECT_EQ(m().line_reads, 0);
}

TEST_F(Entry, FurtherArgumentsChangeNothing) {
    // 10:00:00 is the very second of the start, and a launch due now is today's, not tomorrow's.
    const Outcome outcome = test::run_zarn({"LOGON", "10:00:00", "-x", "more"});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.argv.at(1), "/sLOGON");
    EXPECT_EQ(fake::writes_at(5, 32), 0);  // launched in the first pass
}

TEST_F(Entry, AMissingScriptIsAskedForBeforeTheStatusScreen) {
    // The bare Enter is read before the name, a line that the prompt of Alt-S does not need.
    m().typed_lines = {"\n", "LOGON\n"};
    const Outcome outcome = test::run_zarn({"NOPE", "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::script_over);
    EXPECT_EQ(m().screen.row(7), "              Script file .... scripts/LOGON.slc");
    EXPECT_EQ(m().screen.row(8), "");
}

TEST_F(Entry, ALaunchThatPassesAtThePromptStartsTheHostAtTheFirstPass) {
    // Two lines of 600 seconds take the clock from 10:00 to 10:20, past the launch at 10:05. The
    // launch time stays as it was worked out before the prompt and does not move to the next day.
    m().seconds_per_typed_line = 600;
    m().typed_lines = {"\n", "LOGON\n"};
    const Outcome outcome = test::run_zarn({"NOPE", "10:05"});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    // With no write at the clock's place, the launch must have been compared with the time before
    // the first paint of the clock.
    EXPECT_EQ(fake::writes_at(5, 32), 0);
}

TEST_F(Entry, AKeyInThePassThatReachesTheLaunchHasNoEffect) {
    for (const KeyCode key : {platform::key_esc, platform::key_alt_s, platform::key_pgup}) {
        SCOPED_TRACE(key);
        test::Install install;
        start_at(utc(2026, 12, 22, 15, 4, 58));
        // The key comes up in the very second of the launch. Esc would end the program and Alt-S
        // would read a line, so a started host and no line read show that the launch went first;
        // the empty queue shows that the key was taken all the same.
        m().keys = {{utc(2026, 12, 22, 15, 5), key}};
        const Outcome outcome = test::run_zarn({"LOGON", "10:05"});
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(m().line_reads, 0);
        EXPECT_TRUE(m().keys.empty());
    }
}

TEST_F(Entry, DownIntoThePastStartsTheHostAtTheNextPass) {
    // The second Down reaches the past; the third is taken by the pass that launches.
    const ClockReading press = m().now + 3;
    // Each Down takes off a minute: 10:02 becomes 10:01 and then 10:00, which is past at 10:00:03.
    // Had the third counted as well, row 6 would show 09:59.
    m().keys = {{press, platform::key_down}, {press, platform::key_down}, {press, platform::key_down}};
    const Outcome outcome = test::run_zarn({"LOGON", "10:02"});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    // The launching pass follows in the same second, with no wait in between.
    EXPECT_EQ(m().now, press);
    EXPECT_TRUE(m().keys.empty());
    EXPECT_EQ(m().screen.row(6), "              Launch time .... Tue Dec 22 10:00:00 2026");
}

TEST_F(Entry, PgDnStartsTheHostAtTheNextPassToo) {
    // PgDn takes off an hour, so 10:30 becomes 09:30, already past one second into the run.
    m().keys = {{m().now + 1, platform::key_pgdn}};
    EXPECT_EQ(test::run_zarn({"LOGON", "10:30"}).kind, Outcome::Kind::host_started);
    EXPECT_EQ(m().now, utc(2026, 12, 22, 15, 0, 1));
}

TEST_F(Entry, AdjustKeysMoveTheLaunchTimeAndRepaint) {
    struct Row {
        KeyCode key;
        const char* shown;
    } rows[] = {
        {platform::key_up, "Wed Dec 23 06:31:00 2026"},
        {platform::key_down, "Wed Dec 23 06:29:00 2026"},
        {platform::key_pgup, "Wed Dec 23 07:30:00 2026"},
        {platform::key_pgdn, "Wed Dec 23 05:30:00 2026"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        test::Install install;
        // Two seconds leave room for the key at second 1 and for the paint that follows it.
        start_at(utc(2026, 12, 22, 15), 2);
        m().keys = {{m().now + 1, r.key}};
        test::run_zarn({"LOGON", "6:30"});
        // Fourteen blanks and the label with its dots fill columns 1 to 31, so the time starts at
        // column 32 and is 24 characters long.
        EXPECT_EQ(m().screen.text_at(6, 32, 24), r.shown);
    }
}

TEST_F(Entry, TheClockIsWrittenAgainAfterARepaintInTheSameSecond) {
    const ClockReading second = m().now + 1;
    m().stop_at = second;
    // Up repaints the screen, so the clock has to be written once more although its second has not
    // changed. The ignored 'x' brings a further pass in that second, which must not write it a
    // third time.
    m().keys = {{second, platform::key_up}, {second, 'x'}};
    test::run_zarn({"LOGON", "6:30"});
    int at_second = 0;
    const std::string shown = "Tue Dec 22 10:00:01 2026\n";
    // Position and text must both match, so the clock of the second before is not counted; the
    // comparison adds 0 or 1.
    for (const fake::TextWrite& w : m().writes) at_second += w.at == layout::Position{5, 32} && w.text == shown;
    EXPECT_EQ(at_second, 2);
}

TEST_F(Entry, EveryKeyWithCharacter27Aborts) {
    // The three codes share the low byte 0x1B, which is 27, and differ in the high byte, so the
    // low byte alone has to decide.
    for (const KeyCode key : {KeyCode{0x011B}, KeyCode{0x001B}, KeyCode{0x1A1B}}) {
        SCOPED_TRACE(key);
        test::Install install;
        start_at(utc(2026, 12, 22, 15));
        m().keys = {{m().now + 2, key}};
        const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
        EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(m().out, "\n\nReading configuration file ...\n\aZARN aborted by operator request!\n\n");
        // Every row but the fifth must be blank: nothing of the status screen may stay behind the
        // message.
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(m().screen.row(row), row == 5 ? "                        ZARN aborted by operator request!" : "");
        EXPECT_EQ(m().screen.cursor, (layout::Position{7, 1}));
        EXPECT_EQ(m().screen.bells, 1);
        EXPECT_TRUE(m().exec_paths.empty());
    }
}

TEST_F(Entry, OtherKeysAreTakenAndIgnored) {
    m().stop_at = m().now + 3;
    const ClockReading t = m().now + 1;
    // 'S' and 0x1F53 both hold the letter S in the low byte; neither may act as Alt-S, which would
    // read a line. The keys come up in one second, so a key without a use must not hold up the
    // next.
    m().keys = {{t, 'S'}, {t, 0x1F53}, {t, 0x1C0D}, {t, 0x3B00}, {t, 0x2D00}, {t, platform::key_unknown},
                {t, 0x9800}, {t, 0x8D00}, {t, 0x4B00}};
    const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::script_over);
    EXPECT_TRUE(m().keys.empty());
    EXPECT_EQ(m().screen.text_at(6, 32, 24), "Wed Dec 23 06:30:00 2026");
    EXPECT_EQ(m().line_reads, 0);
    EXPECT_EQ(m().redraws, 0);
}

TEST_F(Entry, CtrlLRepaintsAndChangesNothingElse) {
    m().stop_at = m().now + 3;
    m().keys = {{m().now + 1, 0x260C}};
    const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::script_over);
    // The platform redraws what it already holds, so the launcher has no text to write again.
    EXPECT_EQ(m().redraws, 1);
    EXPECT_EQ(m().screen.text_at(6, 32, 24), "Wed Dec 23 06:30:00 2026");
    EXPECT_EQ(fake::writes_at(6, 15), 1);  // no repaint of the launcher's own
}

TEST_F(Entry, AltSAsksForAnotherScript) {
    // A name without a file counts as missing, so OTHER gets its file before the run.
    install_.write("scripts/OTHER.slc", "");
    m().keys = {{m().now + 1, platform::key_alt_s}};
    m().typed_lines = {"OTHER\n"};
    const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::script_over);
    EXPECT_EQ(m().screen.row(7), "              Script file .... scripts/OTHER.slc");
    // The title shows that the whole status screen is painted again after the prompt, not only the
    // row of the script.
    EXPECT_EQ(m().screen.row(1), "         ZARN - starts Telix at the time you set with the script you name");
}

TEST_F(Entry, ALaunchThatPassesDuringAltSStartsTheHostRightAfter) {
    install_.write("scripts/OTHER.slc", "");
    m().seconds_per_typed_line = 600;
    // The prompt opens at 10:00:01 and takes 600 seconds, so it closes at 10:10:01, past the
    // launch at 10:05.
    m().keys = {{m().now + 1, platform::key_alt_s}};
    m().typed_lines = {"OTHER\n"};
    const Outcome outcome = test::run_zarn({"LOGON", "10:05"});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.argv.at(1), "/sOTHER");
    EXPECT_EQ(fake::writes_at(5, 32), 2);  // seconds 0 and 1, none after the prompt
}

// The launch is worked out in the second before it; what has changed since
// still decides.
TEST_F(Entry, TheLaunchFollowsWhatChangedInItsLastSecond) {
    const ClockReading last_second = utc(2026, 12, 22, 15, 4, 59);
    const ClockReading launch = last_second + 1;
    struct Row {
        const char* what;
        std::function<void()> set_up;  // with the clock at 10:04:58
        std::string host;              // below the install
        std::string argument;
        // Two tries mean that the plan named a telix.exe gone by then and the next one along PATH
        // was taken; one try means that the first path tried was the right one.
        int tries;  // execve calls
    } rows[] = {
        {"telix.exe goes from the current directory, one is along PATH",
         [&] { m().on_reaching[launch] = [] { test::files().remove("telix.exe"); }; }, "bin/telix.exe", "/sLOGON", 2},
        {"Alt-S picks another script",
         [&] {
             // The first key's pass has made the plan already.
             m().keys = {{last_second, 'x'}, {last_second, platform::key_alt_s}};
             m().typed_lines = {"OTHER\n"};
         },
         "telix.exe", "/sOTHER", 1},
        {"the clock steps past the launch, as after a stop, and telix.exe goes",
         [&] {
             // The clock goes from 10:04:59 straight to 11:05:00 and does not read the launch
             // itself, so the file has to go at the reading after the jump.
             m().clock_steps[launch] = launch + 3600;
             m().on_reaching[launch + 3600] = [] { test::files().remove("telix.exe"); };
         },
         "bin/telix.exe", "/sLOGON", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::Install install;
        install.write("scripts/OTHER.slc", "");
        install.write_program("bin/telix.exe");
        m().environment["PATH"] = install.path() + "/bin";
        // The run starts at 10:04:58 and may last two hours, since the jump of an hour would pass
        // the usual thirty seconds.
        start_at(last_second - 1, 7200);
        // This comes last, as it adds to the machine that the Install and start_at have prepared.
        r.set_up();
        const Outcome outcome = test::run_zarn({"LOGON", "10:05"});
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        // The telix.exe of the current directory is run as ./telix.exe, one along PATH by its
        // directory there and its name.
        const std::string expected = r.host == "telix.exe" ? "./telix.exe" : install.path() + "/" + r.host;
        EXPECT_EQ(outcome.host.path, expected);
        EXPECT_EQ(outcome.host.argv.at(1), r.argument);
        EXPECT_EQ(static_cast<int>(m().exec_paths.size()), r.tries);
    }
}

// The plan in the last second takes the drives from the check before it and
// reads nothing of DOSBox's configuration itself; Alt-S, a check of its own,
// reads it again.
TEST_F(Entry, TheLastSecondsPlanUsesTheDrivesTheCheckRead) {
    const ClockReading last_second = utc(2026, 12, 22, 15, 4, 59);
    struct Row {
        const char* what;
        bool alt_s;
        bool changed_drives;  // the launch mounts the configuration as changed
    } rows[] = {
        {"the configuration changes in the last second", false, false},
        {"it changes, and Alt-S picks another script", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::Install install;
        // With the native file gone the launch finds TELIX.EXE, a DOS program by its MZ, and goes
        // through the dosbox found along PATH.
        test::files().remove("telix.exe");
        install.write_program("TELIX.EXE", "MZ\x90");
        install.write("scripts/OTHER.slc", "");
        install.write_program("bin/dosbox");
        install.make_dir("other");
        const std::string here = install.path();
        const std::string conf = install.path() + "/dosbox.conf";
        install.write("dosbox.conf", "[autoexec]\nmount d " + install.path() + "\n");
        m().environment["ZARN_DOSBOX_CONF"] = conf;
        m().environment["PATH"] = install.path() + "/bin";
        start_at(last_second - 1, 7200);
        // The check at the start has read the first mount by the time this runs. The lambda refers
        // to locals of this row, so it must not be called after the row ends.
        m().on_reaching[last_second] = [&] {
            install.write("dosbox.conf", "[autoexec]\nmount d " + here + "/other\n");
        };
        if (r.alt_s) {
            m().keys = {{last_second, platform::key_alt_s}};
            m().typed_lines = {"OTHER\n"};
        }
        const Outcome outcome = test::run_zarn({"LOGON", "10:05"});
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        // By the old configuration D is the install itself, so D is mounted and made the current
        // drive. By the changed one D is the directory other, which does not hold the install; the
        // install is then mounted as C, and D follows.
        const std::vector<std::string> mounts =
            r.changed_drives ? std::vector<std::string>{"mount C \"" + here + "\"", "mount D \"" + here + "/other\""}
                             : std::vector<std::string>{"mount D \"" + here + "\"", "D:"};
        // Index 5 is read below without a bounds check, so a shorter argv must end the test here.
        ASSERT_GE(outcome.host.argv.size(), 6u);
        EXPECT_EQ(outcome.host.argv[3], mounts[0]);
        EXPECT_EQ(outcome.host.argv[5], mounts[1]);
        EXPECT_EQ(m().exec_paths.size(), 1u);
    }
}

TEST_F(Entry, ALongScriptNameIsRefusedBeforeAnythingIsShown) {
    // 66 characters are one over the limit; the next test has the 65 that still pass.
    const Outcome outcome = test::run_zarn({std::string(66, 'n'), "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().err, "zarn: the script name is longer than 65 characters\n");
    EXPECT_TRUE(m().writes.empty());
    EXPECT_EQ(m().out, "");
}

TEST_F(Entry, ANameOf65CharactersIsTakenWhole) {
    const std::string name(65, 'n');
    install_.write("scripts/" + name + ".slc", "");
    // 10:00 is due at the start, so the run goes straight to the host and the name can be read
    // from its arguments.
    const Outcome outcome = test::run_zarn({name, "10:00"});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.argv.at(1), "/s" + name);
}

TEST_F(Entry, AClockSteppingPastTheLaunchLaunchesAtTheNextPass) {
    // 12:00 UTC on December 23 is 07:00 in New York, half an hour past the launch.
    m().clock_steps = {{m().now + 2, utc(2026, 12, 23, 12)}};
    // The stop is the same reading as the jump, so the launch has to come in the first pass after
    // it.
    m().stop_at = utc(2026, 12, 23, 12);
    const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(fake::writes_at(5, 32), 2);
}

TEST_F(Entry, AClockSteppingBackKeepsTheLaunchTimeAndShowsTheNewTime) {
    m().clock_steps = {{m().now + 2, m().now - 3600}};
    m().stop_at = std::numeric_limits<ClockReading>::max();
    // With the clock going back the run is bounded by its waits. They end at 10:00:01, 09:00:00,
    // 09:00:01, 09:00:02 and 09:00:03, and the last is the time shown.
    m().max_waits = 5;
    const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
    EXPECT_EQ(outcome.kind, Outcome::Kind::script_over);
    EXPECT_EQ(m().screen.text_at(5, 32, 24), "Tue Dec 22 09:00:03 2026");
    EXPECT_EQ(m().screen.text_at(6, 32, 24), "Wed Dec 23 06:30:00 2026");
}

TEST_F(Entry, HelpAndVersionAnswerWithoutTheTerminal) {
    struct Row {
        const char* option;
        const char* first_line;
    } rows[] = {
        {"--help", "Usage: zarn [SCRIPT [HH:MM]]\n"},
        {"-h", "Usage: zarn [SCRIPT [HH:MM]]\n"},
        {"--version", "zarn " ZARN_VERSION "\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.option);
        // After the reset there is no install to read, and the answer must come without one.
        fake::reset();
        const Outcome outcome = test::run_zarn({r.option, "6:30"});
        EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(m().out.substr(0, std::strlen(r.first_line)), r.first_line);
        EXPECT_FALSE(m().started);
        EXPECT_TRUE(m().writes.empty());
    }
    // The loop ended with --version, so the help is asked for again before its text is searched.
    const Outcome help = test::run_zarn({"--help"});
    for (const char* topic : {"6:30", "25:00", "0:90", "PgUp", "Alt-S", "Esc", "telix.exe", "telix.cnf", "TZ", "PATH",
                              "Exit status"})
        EXPECT_NE(m().out.find(topic), std::string::npos) << topic;
}

// An answer that could not be written ends with 1 and says why, as a full
// disk would have it.
TEST_F(Entry, AnAnswerThatCannotBeWrittenEndsWithOne) {
    for (const char* option : {"--help", "--version", "--list-scripts"}) {
        SCOPED_TRACE(option);
        fake::reset();
        test::Install install;  // the reset took the fixture's files
        // Output now fails with this error; the message on the error stream must still get out and
        // carry the system's own text for it.
        m().out_error = ENOSPC;
        const Outcome outcome = test::run_zarn({option});
        EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(m().err, std::string("zarn: write error: ") + std::strerror(ENOSPC) + "\n");
    }
}

// The list must agree with what a launch would take. X.slc as a directory is the exact match and
// so hides the file X.SLC, which leaves X out, while LOGON.slc and LOGON.SLC give one name between
// them.
TEST_F(Entry, ListScriptsGivesTheNamesTheScriptTestTakes) {
    const std::string long_name(65, 'L');
    struct Row {
        const char* name;
        std::vector<std::string> files, dirs;
        // Names without their extension, one to a line; where nothing qualifies the output is
        // empty and the status still 0.
        std::string listed;
    } rows[] = {
        {"files in any case", {"LOGON.slc", "MAIL.SLC", "news.Slc"}, {}, "LOGON\nMAIL\nnews\n"},
        {"a directory", {"LOGON.slc"}, {"DIR.slc"}, "LOGON\n"},
        {"a name the test refuses", {"\\LOGON.slc", "LOGON.slc"}, {}, "LOGON\n"},
        {"a backslash further on", {"A\\B.slc"}, {}, "A\\B\n"},
        {"65 characters and 66", {long_name + ".slc", long_name + "X.slc"}, {}, long_name + "\n"},
        {"a control character", {"LOG\tON.slc", "A\nB.slc"}, {}, ""},
        {"the same name twice", {"LOGON.slc", "LOGON.SLC"}, {}, "LOGON\n"},
        {"an exact directory before a file", {"X.SLC"}, {"X.slc"}, ""},
        {"no name, other extensions", {".slc", "LOGON.txt", "LOGON.slc.bak"}, {}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The Install gets no scripts of its own, so only the files of the row can be listed.
        test::Install install("scriptdir \"scripts/\"\n", {});
        install.make_dir("scripts");
        for (const std::string& f : r.files) install.write("scripts/" + f, "");
        for (const std::string& d : r.dirs) install.make_dir("scripts/" + d);
        const Outcome outcome = test::run_zarn({"--list-scripts"});
        EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(m().out, r.listed);
    }
}

TEST_F(Entry, ListScriptsTakesLinksAsTheScriptTestDoes) {
    test::Install install("scriptdir \"scripts/\"\n", {"LOGON"});
    test::files().link("scripts/LINK.slc", "LOGON.slc");
    test::files().link("scripts/DANGLING.slc", "NOWHERE.slc");
    // This link leads to the directory itself and is left out as a directory is; LINK.slc leads to
    // a file and is listed, DANGLING.slc leads to nothing.
    test::files().link("scripts/HERE.slc", ".");
    test::run_zarn({"--list-scripts"});
    EXPECT_EQ(m().out, "LINK\nLOGON\n");
}

TEST_F(Entry, ListScriptsOfADosDirectoryGivesWhatItsPathReaches) {
    test::Install install("SCRIPTDIR \"C:\\TELIX\\SCRIPTS\\\"\n", {});
    install.write("dos/TELIX/SCRIPTS/LOGON.SLC", "");
    install.write("dos/TELIX/SCRIPTS/A\\B.SLC", "");  // C:\TELIX\SCRIPTS\A\B.slc is another file
    install.make_dir("dos/TELIX/SCRIPTS/DIR.SLC");
    install.write_program("telix.exe", "MZ\x90");  // a DOS install, whose paths may be DOS paths
    // C is the folder dos below the install, so C:\TELIX\SCRIPTS is dos/TELIX/SCRIPTS on the host.
    m().environment["ZARN_DRIVE_C"] = install.path() + "/dos";
    test::run_zarn({"--list-scripts"});
    EXPECT_EQ(m().out, "LOGON\n");
}

TEST_F(Entry, AnyOtherArgumentIsAScriptName) {
    // Options are matched whole: --helpme only begins like --help, so it is a script's name, as is
    // a dash by itself.
    for (const char* name : {"-x", "--helpme", "-"}) {
        SCOPED_TRACE(name);
        test::Install install("scriptdir \"scripts/\"\n", {name});
        start_at(utc(2026, 12, 22, 15), 1);
        test::run_zarn({name, "6:30"});
        EXPECT_TRUE(m().started);
        EXPECT_EQ(m().screen.row(7), std::string("              Script file .... scripts/") + name + ".slc");
    }
}

// The launch is guarded from sleep before the wait and again whenever it
// moves, and the status screen says by what.
TEST_F(Entry, TheLaunchIsGuardedFromSleepAndTheScreenSaysHow) {
    struct Row {
        platform::SleepGuard guard;
        const char* line;
    } rows[] = {
        {platform::SleepGuard::wakes, "The machine wakes from sleep for the launch"},
        {platform::SleepGuard::held_off, "Sleep is held off until the launch"},
        {platform::SleepGuard::none, "Warning: the machine may sleep through the launch; keep it awake"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        test::Install install;
        // Five seconds take in both keys, at seconds 2 and 3.
        start_at(utc(2026, 12, 22, 15), 5);
        m().sleep_guard = r.guard;
        m().keys = {{m().now + 2, platform::key_pgup}, {m().now + 3, platform::key_down}};
        EXPECT_EQ(test::run_zarn({"LOGON", "6:30"}).kind, Outcome::Kind::script_over);
        EXPECT_EQ(m().screen.row(11), std::string("              ") + r.line);
        const ClockReading at = utc(2026, 12, 23, 11, 30);
        // 6:30 in New York is 11:30 UTC. PgUp adds 3600 seconds and Down then takes off 60, which
        // leaves 3540 over the first launch.
        EXPECT_EQ(m().guarded_launches, (std::vector<ClockReading>{at, at + 3600, at + 3540}));
        EXPECT_EQ(m().sleep_reasons.at(0), "Telix starts at 06:30 with LOGON");
        EXPECT_EQ(m().sleep_reasons.at(1), "Telix starts at 07:30 with LOGON");
    }
}

TEST_F(Entry, TheReasonForTheLoginManagerNamesNoScriptWhenThereIsNone) {
    // One second is enough, as the guard is set before the wait begins.
    m().stop_at = m().now + 1;
    test::run_zarn({});
    ASSERT_FALSE(m().sleep_reasons.empty());
    EXPECT_EQ(m().sleep_reasons.at(0), "Telix starts at 00:00");
}

// A launch the machine slept through still happens at once, and says why it
// is late; one that is late for another reason, or on time, says nothing.
TEST_F(Entry, ALaunchTheMachineSleptThroughSaysHowLate) {
    struct Row {
        const char* name;
        // The launch is two seconds after the start, hence the 2 in the late rows. The first row
        // wakes 8070 seconds after the launch, which is 2 h 14 min 30 s, and the message drops the
        // 30 seconds.
        ClockReading woke;  // the clock when the machine wakes, seconds after 06:29:58
        // Whether the machine slept decides if there is a message, but the figure in it comes from
        // the clock: the third row sleeps 6 seconds and is 7 late.
        ClockReading slept;
        const char* err;
    } rows[] = {
        {"2 h 14 min", 2 + 2 * 3600 + 14 * 60 + 30, 8100, "zarn: launching 2 h 14 min late: the machine was asleep at 06:30\n"},
        {"minutes", 2 + 5 * 60, 300, "zarn: launching 5 min late: the machine was asleep at 06:30\n"},
        {"seconds", 2 + 7, 6, "zarn: launching 7 s late: the machine was asleep at 06:30\n"},
        {"woke before the launch", 1, 600, ""},
        {"the clock stepped, no sleep", 2 + 600, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::Install install;
        const ClockReading start = utc(2026, 12, 23, 11, 29, 58);
        start_at(start, 3 * 3600);
        // Sleep from before the run must not count, or the row with the stepped clock would blame
        // these 40 seconds for its lateness.
        m().asleep = 40;  // from before zarn started
        // In the row that wakes before the launch this sends the reading to itself, so the clock
        // makes no jump.
        m().clock_steps[start + 1] = start + r.woke;
        m().on_reaching[start + r.woke] = [slept = r.slept] { m().asleep += slept; };
        const Outcome outcome = test::run_zarn({"LOGON", "6:30"});
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(m().err, r.err);
        // A late launch happens at the reading of the waking; the row that wakes in time still
        // waits for the launch at start + 2.
        EXPECT_EQ(m().now, r.woke > 2 ? start + r.woke : start + 2);
    }
}

}  // namespace
}  // namespace zarn
