/*
 * Tests how the launcher checks the current directory for telix.exe and telix.cnf and takes the
 * script directory from the configuration. One table feeds single pieces of text to the key
 * matcher and the value cutter. The other tests run locate_host whole, through locate, and read
 * the result from the Outcome, the ScriptDir and the fake machine's output. Each of those cases
 * makes its own Install before it changes any file, since locate_host sees what stands there at
 * the call.
 */
#include "launcher/host_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/unit/support.h"

namespace zarn {
namespace {

// The key must stand at the very start of the piece, in either case, and nothing is asked of what
// follows it, so "scriptdirectory" matches too. Quotes side by side count as one separator:
// scriptdir "" and a line feed splits into "scriptdir " and the line feed, which becomes the
// value.
TEST(ScriptDirLine, MatchesTheKeyAndTakesTheSecondRun) {
    struct Row {
        const char* piece;
        bool matches;
        const char* value;
    } rows[] = {
        {"scriptdir \"C:\\TELIX\\SCRIPTS\\\"\n", true, "C:\\TELIX\\SCRIPTS\\"},
        {"SCRIPTDIR = \"D:\\SCR\" remark\n", true, "D:\\SCR"},
        {"scriptdir C:\\TELIX\\SCRIPTS\\\n", true, ""},
        {"scriptdir \"C:\\SCR\n", true, "C:\\SCR\n"},
        {"scriptdir \"\"\n", true, "\n"},
        {"scriptdir \"\"C:\\SCR\"\n", true, "C:\\SCR"},
        {"scriptdirectory \"x/\"", true, "x/"},
        {"ScriptDir\"a\"\"b\"", true, "a"},
        {"scriptdir \"", true, ""},
        {" scriptdir \"x\"\n", false, ""},
        {"\tscriptdir \"x\"\n", false, ""},
        {"scriptdi", false, ""},
        {"", false, ""},
        {"script dir \"x\"", false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.piece);
        EXPECT_EQ(is_scriptdir_piece(r.piece), r.matches);
        if (!r.matches) continue;
        // Starting from "stale" shows that a matching piece without a second run empties the value
        // instead of leaving the old one.
        ScriptDir value = "stale";
        scriptdir_value(r.piece, value);
        EXPECT_STREQ(value, r.value);
    }
}

test::Outcome locate(ScriptDir& dir) {
    return test::run([&] { locate_host(test::dos(), dir); });
}

TEST(LocateHost, EndsWhenTelixExeIsMissingWithoutOpeningTheConfiguration) {
    test::Install install;
    test::files().remove("telix.exe");
    ScriptDir dir = "";
    const test::Outcome outcome = locate(dir);
    EXPECT_EQ(outcome.kind, test::Outcome::Kind::ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(fake::machine().out, "Unable to find TELIX.EXE on current directory\a\a\n\n");
    EXPECT_EQ(fake::machine().screen.row(1), "Unable to find TELIX.EXE on current directory");
    EXPECT_EQ(fake::machine().screen.bells, 2);
}

TEST(LocateHost, EndsWithTheSystemMessageWhenTelixCnfDoesNotOpen) {
    test::Install install;
    test::files().remove("telix.cnf");
    ScriptDir dir = "";
    const test::Outcome outcome = locate(dir);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(fake::machine().err, "Unable to open TELIX.CNF\a\a: No such file or directory\n");
    // Nothing on standard output: the line about reading the configuration comes only once the
    // file is open.
    EXPECT_EQ(fake::machine().out, "");
}

TEST(LocateHost, ReadsTheScriptDirectoryAndSaysSo) {
    test::Install install("color 7\nSCRIPTDIR \"C:\\TELIX\\SCRIPTS\\\"\n");
    ScriptDir dir = "";
    const test::Outcome outcome = locate(dir);
    EXPECT_EQ(outcome.kind, test::Outcome::Kind::returned);
    EXPECT_STREQ(dir, "C:\\TELIX\\SCRIPTS\\");
    EXPECT_EQ(fake::machine().out, "\n\nReading configuration file ...\n");
    // Two line feeds put the text on row 3, as rows count from 1.
    EXPECT_EQ(fake::machine().screen.row(3), "Reading configuration file ...");
}

// A piece holds at most 79 characters, line feed included, and each is matched as if it began a
// line. After 79 a's the next piece starts with "scriptdir"; after 78 the first piece takes the
// "s" and the next starts with "criptdir". Once the CR is dropped, 11 characters up to the quote,
// 67 v's and the line feed make exactly 79.
TEST(LocateHost, ReadsTelixCnfAsDosTextInPieces) {
    const std::string a78(78, 'a');
    const std::string a79(79, 'a');
    const std::string v67(67, 'v');
    const std::string v69(69, 'v');
    struct Row {
        const char* name;
        std::string content;
        std::string value;
    } rows[] = {
        {"cr lf line end", "scriptdir \"C:\\SCR\r\n", "C:\\SCR\n"},
        {"a lone cr stays", "scriptdir \"a\rb\"\n", "a\rb"},
        {"cr at the very end stays", "scriptdir \"a\r", "a\r"},
        {"ctrl-z ends the file", "\x1Ascriptdir \"x\"\n", ""},
        {"ctrl-z right after the line", "scriptdir \"x\"\x1A", "x"},
        {"ctrl-z ends a piece", "scriptdir \"x\x1A\"\nscriptdir \"y\"\n", "x"},
        {"last line without line feed", "foo\nscriptdir \"x\"", "x"},
        {"the first of two matches", "scriptdir \"one\"\nscriptdir \"two\"\n", "one"},
        {"no match", "colors 7\n", ""},
        {"empty file", "", ""},
        {"a long line's second piece matches", a79 + "scriptdir \"y\"\n", "y"},
        {"a long line's middle does not", a78 + "scriptdir \"y\"\n", ""},
        {"a dropped cr takes no place in a piece", "scriptdir \"" + v67 + "\r\n", v67 + "\n"},
        {"the longest value a piece holds", "scriptdir\"" + v69 + "\n", v69},
        {"nul ends the text of a piece", std::string("scriptdir \"a\0b\"\n", 16), "a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::Install install(r.content);
        ScriptDir dir = "stale";
        EXPECT_EQ(locate(dir).kind, test::Outcome::Kind::returned);
        EXPECT_EQ(std::string(dir), r.value);
    }
}

// Only a regular file is read; anything else named telix.cnf does not open.
TEST(LocateHost, ATelixCnfThatIsNotARegularFileDoesNotOpen) {
    // Reading /dev/zero would never reach an end, and opening a FIFO can wait for a writer, so the
    // kind of file has to be judged. Links are followed: the one to /dev/zero is refused for its
    // target, the one to real.cnf is read.
    struct Row {
        const char* name;
        void (*make)(test::Install&);
        std::string reason;  // empty: read
    } rows[] = {
        {"missing", [](test::Install&) {}, "No such file or directory"},
        {"a directory", [](test::Install& i) { i.make_dir("telix.cnf"); }, "Is a directory"},
        {"a symbolic link loop", [](test::Install&) { test::files().link("telix.cnf", "telix.cnf"); },
         "Too many levels of symbolic links"},
        {"a device",
         [](test::Install&) {
             test::files().make_special("/dev/zero", fake::Node::Kind::device);
             test::files().link("telix.cnf", "/dev/zero");
         },
         "not a regular file"},
        {"a FIFO", [](test::Install&) { test::files().make_special("telix.cnf", fake::Node::Kind::fifo); },
         "not a regular file"},
        {"a socket", [](test::Install&) { test::files().make_special("telix.cnf", fake::Node::Kind::socket); },
         "not a regular file"},
        {"a link to a regular file",
         [](test::Install& i) {
             i.write("real.cnf", "scriptdir \"linked/\"\n");
             test::files().link("telix.cnf", "real.cnf");
         },
         ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::Install install;
        test::files().remove("telix.cnf");
        r.make(install);
        ScriptDir dir = "stale";
        const test::Outcome outcome = locate(dir);
        if (r.reason.empty()) {
            EXPECT_EQ(outcome.kind, test::Outcome::Kind::returned);
            EXPECT_STREQ(dir, "linked/");
        } else {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(fake::machine().err, "Unable to open TELIX.CNF\a\a: " + r.reason + "\n");
            EXPECT_EQ(fake::machine().out, "");
        }
    }
}

// Writes count bytes of one line after another, then the tail.
void write_big(const test::Install& install, std::size_t count, char fill, const std::string& tail) {
    std::string chunk(1 << 20, fill);
    // Line feeds at 100, 201, 302 and so on make lines of 100 fill characters. Whole chunks are
    // added below, so a count that is no multiple of 1 MiB is rounded up.
    for (std::size_t i = 100; i < chunk.size(); i += 101) chunk[i] = '\n';
    std::string content;
    content.reserve(count + tail.size());
    for (std::size_t done = 0; done < count; done += chunk.size()) content += chunk;
    content += tail;
    install.write("telix.cnf", content);
}

TEST(LocateHost, ReadsBigAndOddFiles) {
    {
        SCOPED_TRACE("200 MiB without a match");
        test::Install install;
        write_big(install, 200u << 20, 'x', "\n");
        ScriptDir dir = "stale";
        EXPECT_EQ(locate(dir).kind, test::Outcome::Kind::returned);
        EXPECT_STREQ(dir, "");
    }
    {
        SCOPED_TRACE("a 10 MiB line before the scriptdir line");
        test::Install install;
        // The long line makes 132,731 full pieces and 11 characters over. Its line feed ends that
        // last short piece, so the scriptdir line begins a piece of its own.
        install.write("telix.cnf", std::string(10u << 20, 'y') + "\nscriptdir \"found/\"\n");
        ScriptDir dir = "";
        EXPECT_EQ(locate(dir).kind, test::Outcome::Kind::returned);
        EXPECT_STREQ(dir, "found/");
    }
    {
        SCOPED_TRACE("NUL bytes");
        test::Install install;
        // The first line starts with a NUL, so its piece has empty text and "no" is not taken. The
        // NUL in the second line does not stop the reading of later ones. The minus 1 below leaves
        // out the literal's closing NUL.
        const char content[] = "\0scriptdir \"no\"\nab\0cd\nscriptdir \"ok/\"\n";
        install.write("telix.cnf", std::string(content, sizeof content - 1));
        ScriptDir dir = "";
        EXPECT_EQ(locate(dir).kind, test::Outcome::Kind::returned);
        EXPECT_STREQ(dir, "ok/");
    }
}

}  // namespace
}  // namespace zarn
