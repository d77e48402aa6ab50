/*
 * Drives the choice of a script on the fake machine: existing names pass straight through, missing
 * ones are reported and asked for again. A test queues keyboard lines in typed_lines, calls
 * select, then inspects the result and the copies of the screen kept in screens_at_input. The
 * order of those queued lines matters, since the "Press any key" pause and the name prompt read
 * from the same standard input. The install must be built before the lines are queued, because
 * building it resets the machine.
 */
#include "launcher/script_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::Outcome;

constexpr char prompt[] = "Enter the desired script file, WITHOUT it's path or .SLC extension.";

struct Selection {
    Outcome outcome;
    std::string name;
};

// Runs select_script on a local buffer and hands back both how the run ended and what the buffer
// then holds. The buffer is input and output at once: it starts with the name to try and ends with
// the name chosen.
Selection select(const char* name, const char* dir, int ask_first) {
    ScriptName buffer = "";
    // The name must fit in ScriptName with its terminator, as strcpy does not check the size.
    std::strcpy(buffer, name);
    Selection s;
    // The comparison with 0 happens only if select_script returns. When the fake ends the program
    // by throwing, the exception skips it and run records the ending instead.
    s.outcome = test::run([&] { EXPECT_EQ(select_script(test::dos(), buffer, dir, ask_first), 0); });
    s.name = buffer;
    return s;
}

fake::Machine& m() { return fake::machine(); }

TEST(SelectScript, AnExistingScriptReturnsAtOnce) {
    test::Install install;
    m().screen.write_text("left over");
    const Selection s = select("LOGON", "scripts/", 0);
    EXPECT_EQ(s.outcome.kind, Outcome::Kind::returned);
    EXPECT_EQ(s.name, "LOGON");
    EXPECT_EQ(m().screen.row(1), "");  // cleared
    EXPECT_EQ(m().line_reads, 0);
    EXPECT_EQ(m().out, "");
    EXPECT_EQ(m().screen.bells, 0);
}

TEST(SelectScript, AskFirstPromptsEvenForAnExistingName) {
    // LOGON exists too, so the prompt can only come from ask_first and not from a missing script.
    test::Install install("", {"LOGON", "OTHER"});
    m().typed_lines = {"OTHER\n"};
    const Selection s = select("LOGON", "scripts/", 1);
    EXPECT_EQ(s.name, "OTHER");
    ASSERT_EQ(m().screens_at_input.size(), 1u);
    const fake::Screen& asked = m().screens_at_input[0];
    // The arguments are row, column and length; 67 is the full length of the prompt text.
    EXPECT_EQ(asked.text_at(5, 9, 67), prompt);
    EXPECT_EQ(asked.text_at(7, 15, 17), "Script file ???? ");
    // The 17 characters of the question start at column 15 and fill up to column 31, so typing
    // begins at column 32.
    EXPECT_EQ(asked.cursor, (layout::Position{7, 32}));
}

TEST(SelectScript, AMissingScriptIsToldThenAskedFor) {
    test::Install install;
    // The first Enter answers the pause after the message; the second line answers the name
    // prompt.
    m().typed_lines = {"\n", "LOGON\n"};
    const Selection s = select("NOPE", "scripts/", 0);
    EXPECT_EQ(s.outcome.kind, Outcome::Kind::returned);
    EXPECT_EQ(s.name, "LOGON");
    EXPECT_EQ(m().out, "\a\nPress any key to continue...\a\n");
    ASSERT_EQ(m().screens_at_input.size(), 2u);
    const fake::Screen& told = m().screens_at_input[0];
    EXPECT_EQ(told.row(8), "              Script file does not exist: NOPE");
    // Fourteen blanks and the 28 characters of "Script file does not exist: " take columns 1 to
    // 42, which puts the name at column 43.
    EXPECT_EQ(told.text_at(8, 43, 4), "NOPE");
    EXPECT_EQ(told.row(9), "              Press any key to continue...");
    EXPECT_EQ(told.cursor, (layout::Position{10, 1}));
    EXPECT_EQ(told.bells, 2);
    EXPECT_EQ(m().screens_at_input[1].text_at(5, 9, 67), prompt);
}

TEST(SelectScript, NamesAreTakenAsTyped) {
    struct Row {
        const char* name;
        const char* file;  // the script that exists
        bool found;
    } rows[] = {
        {"LOGON", "scripts/LOGON.slc", true},
        {"logon", "scripts/LOGON.slc", true},            // a name in another case, found as DOS finds it
        {"LOGON", "scripts/LOGON.SLC", true},            // ".slc" matches .SLC too
        {"LOGON", "SCRIPTS/logon.slc", true},            // every component without regard to case
        {"LOGIN", "scripts/LOGON.slc", false},
        {"LOGON.TXT", "scripts/LOGON.TXT.slc", true},    // an extension of its own stays
        {"\\LOGON", "scripts/\\LOGON.slc", false},       // a leading backslash is refused
        {"A\\B", "scripts/A\\B.slc", true},              // a later one is not
        {"", "scripts/.slc", true},                      // the empty name
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " / " + r.file);
        // A fresh install without scripts for each row keeps a file written for one row from
        // satisfying the next.
        test::Install install("", {});
        install.write(r.file, "");
        EXPECT_EQ(script_exists(test::dos(), r.name, "scripts/"), r.found ? 1 : 0);
    }
}

TEST(SelectScript, ADirectoryNamedLikeTheScriptIsMissing) {
    test::Install install("", {});
    install.make_dir("scripts/LOGON.slc");
    EXPECT_EQ(script_exists(test::dos(), "LOGON", "scripts/"), 0);
}

TEST(SelectScript, EnterAloneGivesTheEmptyName) {
    test::Install install;
    // The first Enter is the empty name and the second answers the pause. Input then runs out at
    // the next prompt, so this test looks at the screens and not at the outcome.
    m().typed_lines = {"\n", "\n"};
    select("NOPE", "scripts/", 1);
    ASSERT_GE(m().screens_at_input.size(), 2u);
    // The expected text has no blank after the colon, because row leaves off trailing blanks.
    EXPECT_EQ(m().screens_at_input[1].row(8), "              Script file does not exist:");
}

// What is typed beyond a name stays for the next read of standard input.
TEST(SelectScript, LeftoverInputIsTakenByTheNextRead) {
    struct Row {
        const char* name;
        std::deque<std::string> typed;
        std::vector<std::string> tried;  // the names told missing, in order
        std::string chosen;
        std::string left;
    } rows[] = {
        // "x" then Enter at "Press any key": the line feed is the next name.
        {"x at press any key", {"x\n", "\n", "LOGON\n"}, {"NOPE", ""}, "LOGON", ""},
        // Ten characters leave the line feed, which "Press any key" takes.
        {"ten characters", {"\n", "ABCDEFGHIJ\n", "LOGON\n"}, {"NOPE", "ABCDEFGHIJ"}, "LOGON", ""},
        // Eleven leave "K\n": K goes to "Press any key", the line feed is a name.
        {"eleven characters", {"\n", "ABCDEFGHIJK\n", "\n", "LOGON\n"}, {"NOPE", "ABCDEFGHIJ", ""}, "LOGON", ""},
        // After a success what is left stays in the buffer.
        {"left after a success", {"\n", "LOGONXXXXXYZ\n"}, {"NOPE"}, "LOGONXXXXX", "YZ\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both names exist so that the last row can succeed with the first ten of its twelve typed
        // characters, leaving "YZ" and the line feed unread.
        test::Install install("", {"LOGON", "LOGONXXXXX"});
        m().typed_lines = r.typed;
        const Selection s = select("NOPE", "scripts/", 0);
        EXPECT_EQ(s.outcome.kind, Outcome::Kind::returned);
        EXPECT_EQ(s.name, r.chosen);
        EXPECT_EQ(m().input_buffer, r.left);
        std::vector<std::string> tried;
        for (const fake::Screen& screen : m().screens_at_input) {
            const std::string row8 = screen.row(8);
            const std::string told = "              Script file does not exist: ";
            // Screens kept at the name prompt are in the list as well; the text on row 9 picks out
            // the pauses. For an empty name row 8 is one character shorter than told, since its
            // last blank is dropped, so the length test comes before substr.
            if (screen.row(9).find("Press any key") != std::string::npos)
                tried.push_back(row8.size() > told.size() ? row8.substr(told.size()) : "");
        }
        EXPECT_EQ(tried, r.tried);
    }
}

// From column 43 there is room for 38 characters on row 8, and the other 12 of the 50 land on row
// 9. The pause text begins at column 15 there, leaving columns 13 and 14 blank.
TEST(SelectScript, ALongNameRunsOnToRowNineUnderThePressAnyKeyLine) {
    test::Install install;
    const std::string name(50, 'n');
    m().typed_lines = {"\n", "LOGON\n"};
    select(name.c_str(), "", 0);
    const fake::Screen& told = m().screens_at_input.at(0);
    EXPECT_EQ(told.text_at(8, 43, 38), name.substr(0, 38));
    EXPECT_EQ(told.row(9), std::string(12, 'n') + "  Press any key to continue...");
}

TEST(SelectScript, EndOfInputAtThePromptEndsWithAMessage) {
    test::Install install;
    // The pause takes the N, so the name read next is "OPE", which is missing as well. Nothing is
    // left after that, and the prompt has to give up.
    m().typed_lines = {"NOPE\n"};
    const Selection s = select("ALSO", "scripts/", 0);
    EXPECT_EQ(s.outcome.kind, Outcome::Kind::ended);
    EXPECT_EQ(s.outcome.status, 1);
    EXPECT_EQ(m().err, "zarn: standard input has ended before a script was chosen\n");
}

// Both size constants count a terminator, hence the minus one. ScriptPath must have room for the
// two longest parts, the four characters of ".slc" and a single terminator.
TEST(ScriptPath, HoldsTheLongestDirectoryAndNameWhole) {
    const std::string dir(script_dir_size - 1, 'd');
    const std::string name(script_name_size - 1, 'n');
    ScriptPath path;
    build_script_path(dir.c_str(), name.c_str(), path);
    EXPECT_EQ(std::string(path), dir + name + ".slc");
    build_script_path("", "", path);
    EXPECT_STREQ(path, ".slc");
}

}  // namespace
}  // namespace zarn
