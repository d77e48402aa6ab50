#include "launcher/host_launch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/dosbox_command.h"
#include "launcher/warning.h"
#include "launcher/zarn_types.h"
#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::Outcome;

fake::Machine& m() { return fake::machine(); }

// A successful exec does not return to its caller, so test::run is what hands back the program and
// arguments that would have been started.
Outcome launch(const char* name) {
    return test::run([&] { launch_host(test::dos(), name); });
}

// Copies the arguments into strings, so that a whole command can be compared with an expected list
// in one step and printed when they differ.
std::vector<std::string> arguments(const Command& command) {
    std::vector<std::string> out;
    for (int i = 0; i < command.argc; ++i) out.push_back(command.argv[i]);
    return out;
}

// Maps drive letter to dir.
void map(DriveTable& drives, char letter, const std::string& dir) {
    // ASSERT_TRUE returns from the function it stands in, which must therefore be void. A failure
    // here is recorded but leaves only map, and the calling test goes on with that drive missing.
    ASSERT_TRUE(set_drive_folder(drives, letter, dir.c_str(), dir.size()));
}

// A refusal as the status screen shows it.
std::string shown(const char* refusal) { return refusal != nullptr ? warning_prefix + std::string(refusal) : ""; }

// The script name is glued to /s and stays one argument whatever it holds: "a b" gives "/sa b",
// with no quoting, and the empty name gives a bare "/s". The last row is the longest name that
// fits in script_name_size with its closing NUL, and it must arrive uncut.
TEST(LaunchHost, StartsTelixExeWithTheScriptArgument) {
    struct Row {
        std::string name;
        std::string argument;
    } rows[] = {{"LOGON", "/sLOGON"}, {"", "/s"}, {"a b", "/sa b"},
                {std::string(script_name_size - 1, 'n'), "/s" + std::string(script_name_size - 1, 'n')}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.argument);
        test::Install install;
        const Outcome outcome = launch(r.name.c_str());
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(outcome.host.path, "./telix.exe");
        // The path started has "./" in front, but the host sees itself called plain "telix.exe" as
        // its first argument.
        EXPECT_EQ(outcome.host.argv, (std::vector<std::string>{"telix.exe", r.argument}));
        EXPECT_EQ(m().out, "");  // nothing written, nothing cleared
    }
}

TEST(LaunchHost, SearchesPathOnlyWhereNoFileOfThatNameExists) {
    test::Install install;
    install.write_program("one/telix.exe");
    install.write_program("two/telix.exe");
    const std::string here = install.path();
    // A missing directory or an overlong entry is passed over and the search goes on. In the
    // second row /nowhere has nothing, so two/ wins over one/ by its place in PATH. An entry that
    // ends in a slash gets no second one before the file name.
    struct Row {
        const char* name;
        bool in_current;
        std::string path;
        std::string started;
    } rows[] = {
        {"current directory first", true, here + "/one", "./telix.exe"},
        {"first entry that has it", false, "/nowhere:" + here + "/two:" + here + "/one", here + "/two/telix.exe"},
        {"an entry's own slash", false, here + "/one/", here + "/one/telix.exe"},
        {"an empty entry is the current directory", true, ":" + here + "/one", "./telix.exe"},
        {"an entry too long to be a directory", false, std::string(platform::max_path + 10, 'x') + ":" + here + "/one",
         here + "/one/telix.exe"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fake::fresh_run();
        // The install is shared by the rows, so the file has to be put back or taken away each
        // time; otherwise a row would inherit the current directory of the row before.
        if (r.in_current) install.write_program("telix.exe"); else test::files().remove("telix.exe");
        m().environment["PATH"] = r.path;
        const Outcome outcome = launch("LOGON");
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(outcome.host.path, r.started);
    }
}

// A telix.exe that is there but cannot run stops the search: nothing else is
// started, the user is told, and standard error says why.
TEST(LaunchHost, AHostThatIsThereButCannotRunIsReportedAndEndsTheSearch) {
    // For a missing interpreter execve gives the same error as for a missing program, and a
    // dangling link also looks like no file at all. Both have a reason of their own here, so the
    // user is not told that a telix.exe they can see does not exist.
    struct Row {
        const char* name;
        void (*make)(test::Install&);
        std::string reason;
    } rows[] = {
        {"not executable", [](test::Install& i) { i.write("telix.exe", "#!/bin/sh\n"); }, "Permission denied"},
        {"a directory", [](test::Install& i) { i.make_dir("telix.exe"); }, "Is a directory"},
        {"a missing interpreter", [](test::Install& i) { i.write_program("telix.exe", "#!/nowhere/sh\n"); },
         "the interpreter on its #! line is missing"},
        {"a symbolic link to nothing",
         [](test::Install& i) { test::files().link(i.path() + "/telix.exe", "nowhere"); },
         "a symbolic link to nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::Install install;
        test::files().remove("telix.exe");
        r.make(install);
        // A good telix.exe further along PATH is the bait: if the search went on past the bad one,
        // it would be started and exec_paths would not be empty.
        install.write_program("one/telix.exe");
        m().environment["PATH"] = install.path() + "/one";
        const Outcome outcome = launch("LOGON");
        EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(m().exec_paths.empty());
        EXPECT_EQ(m().out, "\n\n\nUnable to load Telix\a\a\n\n");
        EXPECT_EQ(m().err, "zarn: ./telix.exe: " + r.reason + "\n");
        // The check made ahead of the launch must find the same fault, so that the user hears of
        // it before the script's time comes.
        WarningLine line;
        EXPECT_NE(check_launch(test::dos(), "LOGON", line), nullptr);
    }
}

TEST(LaunchHost, AnExecFailureIsReportedWithTheSystemsReason) {
    test::Install install;
    // Here the file passes every check and the refusal comes from exec itself. The one entry in
    // exec_paths shows that the attempt was made and that no other place was tried after it.
    m().refused_paths = {"./telix.exe"};
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().exec_paths, (std::vector<std::string>{"./telix.exe"}));
    EXPECT_EQ(m().err, "zarn: ./telix.exe: Permission denied\n");
}

// The places are listed in the order of the search, the current directory first and then each PATH
// entry, with one line of standard error for each.
TEST(LaunchHost, NoHostAnywhereNamesEveryPlaceLookedAt) {
    test::Install install;
    test::files().remove("telix.exe");
    m().environment["PATH"] = "/nowhere:/neither";
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().out, "\n\n\nUnable to load Telix\a\a\n\n");
    EXPECT_EQ(m().err,
              "zarn: ./telix.exe: No such file or directory\n"
              "zarn: /nowhere/telix.exe: No such file or directory\n"
              "zarn: /neither/telix.exe: No such file or directory\n");
}

// The first 64 bytes of a program of the fake machine's processor, x86_64:
// an ELF header the system runs.
std::string own_elf_header() {
    std::string head(64, '\0');
    // After the four magic bytes come class 2 for 64-bit, data 1 for little-endian and version 1.
    // The literal is split after \x7F because the E of ELF is a hex digit and would be read as
    // part of the escape.
    head.replace(0, 7, "\x7F" "ELF\x02\x01\x01");
    // The machine number takes bytes 18 and 19, low byte first. 62 fits in the first, and the
    // second is already zero.
    head[18] = 62;  // EM_X86_64
    return head;
}

// The header with byte at changed to value.
std::string with_byte(std::string head, std::size_t at, unsigned char value) {
    // head is a copy, so one good header can serve as the base for several rows, each with its own
    // byte spoiled.
    head[at] = static_cast<char>(value);
    return head;
}

constexpr std::size_t elf_class = 4, elf_data = 5, elf_machine = 18;

// The launch as planned now: the row 22 line, "" when none, and whether it runs.
std::string line_now(const char* script = "LOGON") {
    WarningLine line;
    // check_launch writes the text into line and returns null when there is nothing to say. The
    // text becomes a std::string before the local buffer goes away.
    return check_launch(test::dos(), script, line) ? line : "";
}

// A program execve refuses with ENOEXEC is warned of, and run all the same:
// only execve knows every format the system takes.
TEST(LaunchHost, WarnsWhereExecveWouldRefuseTheProgramAndStillStartsIt) {
    // Each bad row changes just one property of a header that passes, so the line shows which test
    // caught it. The cut header keeps its magic bytes but has only 20 of 64, too few to count as
    // an ELF program. For the 68000 both machine bytes are set, to 4 and 0, so the number reads as
    // 4.
    const std::string own = own_elf_header();
    ASSERT_EQ(own.substr(0, 4), "\x7F" "ELF");
    const bool own_64 = own[elf_class] == 2;
    const std::string other_size = own_64 ? "32" : "64";
    struct Row {
        const char* name;
        std::string content;
        std::string line;
    } rows[] = {
        {"an ELF program of this machine", own + std::string(200, '\0'), ""},
        {"a #! script", "#!/bin/sh\necho\n", ""},
        {"an empty file", "", "Warning: telix.exe is an empty file, not a program"},
        {"text without #!", "echo hello\n", "Warning: telix.exe is neither an ELF program nor a #! script"},
        {"a lone #", "#", "Warning: telix.exe is neither an ELF program nor a #! script"},
        {"a cut ELF header", own.substr(0, 20), "Warning: telix.exe is neither an ELF program nor a #! script"},
        {"an ELF class of neither size", with_byte(own, elf_class, 3),
         "Warning: telix.exe is neither an ELF program nor a #! script"},
        {"an ELF program for a 68000", with_byte(with_byte(own, elf_machine, 4), elf_machine + 1, 0),
         "Warning: telix.exe is an ELF program for another machine"},
        {"the other byte order", with_byte(own, elf_data, own[elf_data] == 1 ? 2 : 1),
         "Warning: telix.exe is an ELF program of the other byte order"},
        {"the other word size", with_byte(own, elf_class, own_64 ? 1 : 2),
         "Warning: telix.exe is a " + other_size + "-bit ELF program this system cannot run"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::Install install;
        install.write_program("telix.exe", r.content);
        EXPECT_EQ(line_now(), r.line);
        const Outcome outcome = launch("LOGON");
        EXPECT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(m().exec_paths, (std::vector<std::string>{"./telix.exe"}));
    }
}

TEST(LaunchHost, TheWarningStandsOnTheStatusScreenBeforeTheWait) {
    test::use_zone(test::new_york);
    test::Install install;
    install.write_program("telix.exe", "");
    m().now = test::utc(2026, 12, 22, 15);  // 10:00 in New York
    // The clock stops the run shortly after it begins, long before any 6:30 comes, so the screen
    // is seen as it stands during the wait and the host is not started.
    m().stop_at = m().now + 3;
    EXPECT_EQ(test::run_zarn({"LOGON", "6:30"}).kind, Outcome::Kind::script_over);
    EXPECT_EQ(m().screen.row(22), "              Warning: telix.exe is an empty file, not a program");
}

// The warning line for telix.exe with content and mode, and whether the plan
// runs, as a user other than root sees it.
std::string judged_by_a_user(const std::string& content, unsigned mode) {
    test::Install install;
    install.write("telix.exe", content);
    test::files().set_mode("telix.exe", mode);
    LaunchPlan plan;
    // Only the plan is made, so a row can look at a program that would fail without an exec being
    // tried.
    plan_launch(test::dos(), "LOGON", plan);
    // The verdict and the warning are separate in the plan: "runs" alone, "runs: Warning: ..." and
    // "fails: Warning: ..." can all come out.
    return std::string(plan.runs ? "runs" : "fails") + (plan.line[0] != '\0' ? ": " : "") + plan.line;
}

// Whether telix.exe may run is the right to execute it, as execve has it; its
// head is looked at only where it may be read.
TEST(LaunchHost, TheRightToExecuteDecidesNotTheRightToRead) {
    const std::string program = own_elf_header() + std::string(200, '\0');
    // With mode 0111 the head cannot be read, so even an empty file gets no warning and is left to
    // execve. A DOS program is judged differently: DOSBox only reads it, so with 0444 the
    // complaint is about the missing DOSBox and not about the execute bit.
    struct Row {
        const char* name;
        std::string content;
        unsigned mode;
        std::string judged;
    } rows[] = {
        {"execute only", program, 0111, "runs"},
        {"execute only, of no format known", "not a program\n", 0111, "runs"},
        {"execute only, empty", "", 0111, "runs"},
        {"readable and executable, of no format known", "not a program\n", 0755,
         "runs: Warning: telix.exe is neither an ELF program nor a #! script"},
        {"read only", program, 0444, "fails: Warning: telix.exe is not executable; chmod +x telix.exe"},
        {"neither", program, 0000, "fails: Warning: telix.exe is not executable; chmod +x telix.exe"},
        {"a DOS program read only", "MZ\x90", 0444,
         "fails: Warning: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(judged_by_a_user(r.content, r.mode), r.judged);
    }
}

// A DOS telix.exe in dir/TELIX, DOSBox stand-ins in dir/bin, and the drive
// table and configurations from the environment.
class DosHost : public ::testing::Test {
protected:
    // The lower-case telix.exe of the install is removed, so the upper-case TELIX.EXE has to be
    // found by a search that ignores case. HOME and PATH point into the install, which keeps the
    // search for configurations and emulators to what a test puts there.
    void SetUp() override {
        install_.write_program("TELIX/TELIX.EXE", "MZ\x90");
        test::files().remove("telix.exe");
        test::go_to(install_.path() + "/TELIX");
        install_.write_program("bin/dosbox");
        home_ = install_.path() + "/home";
        install_.make_dir("home");
        m().environment["HOME"] = home_;
        m().environment["PATH"] = install_.path() + "/bin";
    }
    // Mount commands carry the path as the file system reports it, so expected values are taken
    // from find and not from the path as the test spelled it.
    std::string real(const std::string& path) const { return test::files().find(path).path; }

    test::Install install_;
    std::string home_;
};

// With no configuration there are no drives, so the Telix directory itself becomes C: and the way
// to it is just "cd \". -noautoexec keeps DOSBox from running the [autoexec] section of its own
// configuration on top of these commands, and the final exit closes DOSBox when Telix ends.
TEST_F(DosHost, RunsUnderDosboxWithTheTelixDirectoryMounted) {
    const Outcome outcome = launch("LOGON");
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.path, install_.path() + "/bin/dosbox");
    EXPECT_EQ(outcome.host.argv,
              (std::vector<std::string>{install_.path() + "/bin/dosbox", "-noautoexec", "-c",
                                        "mount C \"" + real(install_.path() + "/TELIX") + "\"", "-c", "C:", "-c",
                                        "cd \\", "-c", "telix.exe /sLOGON", "-c", "exit"}));
}

TEST_F(DosHost, TakesTheEmulatorAndTheConfigurationOfTheDosboxFamily) {
    // The configuration goes with the emulator that was chosen: dosbox-x takes its own from
    // .config/dosbox-x. A program named by ZARN_DOSBOX is looked up along PATH and goes before a
    // dosbox that is also there.
    struct Row {
        const char* name;
        std::vector<std::string> programs;  // in bin/
        std::string conf;                   // below home, with a mount of drive D
        std::string zarn_dosbox;
        std::string emulator;
    } rows[] = {
        {"dosbox 0.74", {"dosbox"}, ".dosbox/dosbox-0.74-3.conf", "", "bin/dosbox"},
        {"dosbox staging", {"dosbox"}, ".config/dosbox/dosbox-staging.conf", "", "bin/dosbox"},
        {"dosbox-x when there is no dosbox", {"dosbox-x"}, ".config/dosbox-x/dosbox-x-2024.conf", "", "bin/dosbox-x"},
        {"dosbox before dosbox-x", {"dosbox", "dosbox-x"}, ".dosbox/dosbox-0.74-3.conf", "", "bin/dosbox"},
        {"ZARN_DOSBOX by name", {"dosbox", "mybox"}, ".dosbox/dosbox-0.74-3.conf", "mybox", "bin/mybox"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Emulators and configurations of the row before must go, or an older dosbox or .conf file
        // could be picked in place of this row's.
        test::files().remove(install_.path() + "/bin");
        test::files().remove(home_);
        for (const std::string& p : r.programs) install_.write_program("bin/" + p);
        install_.write("home/" + r.conf, "[autoexec]\nmount -t dir d \"" + install_.path() + "\"\n");
        fake::fresh_run();
        m().environment.erase("ZARN_DOSBOX");
        m().environment["PATH"] = install_.path() + "/bin";
        if (!r.zarn_dosbox.empty()) m().environment["ZARN_DOSBOX"] = r.zarn_dosbox;
        const Outcome outcome = launch("LOGON");
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(outcome.host.path, install_.path() + "/" + r.emulator);
        const std::vector<std::string>& argv = outcome.host.argv;
        ASSERT_GE(argv.size(), 8u);
        // The configuration mounts the install's root as D, and Telix lies in TELIX below it, so
        // no further mount is needed: D: and "cd \TELIX" reach it. The "-t dir" option is skipped
        // and the small d comes out as a capital.
        EXPECT_EQ(argv[3], "mount D \"" + real(install_.path()) + "\"");  // from the configuration
        EXPECT_EQ(argv[5], "D:");
        EXPECT_EQ(argv[7], "cd \\TELIX");
    }
}

// The check and the launch share one text and differ only in what stands before it: "Warning: " on
// the status screen, "zarn: " on standard error.
TEST_F(DosHost, WithoutDosboxTheLaunchFailsAndIsWarnedOfBefore) {
    test::files().remove(install_.path() + "/bin");
    WarningLine line;
    EXPECT_STREQ(check_launch(test::dos(), "LOGON", line), "Warning: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX");
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().err, "zarn: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX\n");
}

// Over the cap, the configuration's first MiB still gives the drives, and the
// check notes that the rest is unread; a launch that would fail says so instead.
TEST_F(DosHost, AConfigurationOverTheCapIsNotedUnlessTheLaunchWouldFail) {
    const std::string conf = install_.path() + "/dosbox.conf";
    m().environment["ZARN_DOSBOX_CONF"] = conf;
    // The cap is 1 MiB, so dosbox_conf_cap + 1 is the smallest size that counts as over it. The
    // mount line stands at the front of the file and is read either way. In the last row both
    // faults are present, and the one that stops the launch takes the single warning line.
    struct Row {
        const char* name;
        std::string mount;
        std::uintmax_t size;  // 0: as written
        const char* warning;
    } rows[] = {
        {"within the cap", "mount d \"" + install_.path() + "\"", 0, nullptr},
        {"over the cap", "mount d \"" + install_.path() + "\"", dosbox_conf_cap + 1,
         "Warning: DOSBox's configuration is over 1 MiB; the rest is unread"},
        {"over the cap, and a drive DOSBox can't take", "mount d \"/opt/100%x\"", dosbox_conf_cap + 1,
         "Warning: a DOS drive's directory has a character DOSBox can't take"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        install_.write("dosbox.conf", "[autoexec]\n" + r.mount + "\n");
        if (r.size != 0) test::files().resize(conf, r.size);
        // The configuration has just changed under the same name, so what an earlier plan learned
        // of the DOS install is dropped before the next check.
        forget_dos_install(test::dos());
        WarningLine line;
        const char* warning = check_launch(test::dos(), "LOGON", line);
        EXPECT_EQ(warning == nullptr ? "(none)" : std::string(warning), r.warning == nullptr ? "(none)" : r.warning);
    }
    // The launch itself is not held back by the note.
    install_.write("dosbox.conf", "[autoexec]\nmount d \"" + install_.path() + "\"\n");
    test::files().resize(conf, dosbox_conf_cap + 1);
    const Outcome outcome = launch("LOGON");
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    ASSERT_GE(outcome.host.argv.size(), 6u);
    EXPECT_EQ(outcome.host.argv[3], "mount D \"" + real(install_.path()) + "\"");
    EXPECT_EQ(outcome.host.argv[5], "D:");
}

TEST(DosboxCommand, TellsDosboxWhatToRunAndRefusesWhatItCannotCarry) {
    DriveTable drives{};
    // D lies inside C on purpose. A Telix directory below games is on both drives, and the longer
    // match must win: /home/u/dos/games/COMM/TELIX becomes D: and "cd \COMM\TELIX", not a longer
    // way from C.
    map(drives, 'C', "/home/u/dos");
    map(drives, 'D', "/home/u/dos/games");
    // A blank is fine in a mounted path, which goes between quotes, but not in a folder that the
    // cd command has to name. A percent sign is refused in either place, as DOS batch processing
    // would expand it. For a path on no drive, such as /opt/my telix, E is the next letter after C
    // and D.
    struct Row {
        const char* name;
        std::string host_dir;
        std::string script;
        std::vector<std::string> args;
        std::string refusal;
        std::string offending;
    } rows[] = {
        {"on drive C", "/home/u/dos/TELIX", "LOGON",
         {"dosbox", "-noautoexec", "-c", "mount C \"/home/u/dos\"", "-c", "mount D \"/home/u/dos/games\"", "-c", "C:",
          "-c", "cd \\TELIX", "-c", "telix.exe /sLOGON", "-c", "exit"},
         "", ""},
        {"the deepest drive wins", "/home/u/dos/games/COMM/TELIX", "",
         {"dosbox", "-noautoexec", "-c", "mount C \"/home/u/dos\"", "-c", "mount D \"/home/u/dos/games\"", "-c", "D:",
          "-c", "cd \\COMM\\TELIX", "-c", "telix.exe /s", "-c", "exit"},
         "", ""},
        {"on no drive: the first free letter", "/opt/my telix", "LOGON",
         {"dosbox", "-noautoexec", "-c", "mount C \"/home/u/dos\"", "-c", "mount D \"/home/u/dos/games\"", "-c",
          "mount E \"/opt/my telix\"", "-c", "E:", "-c", "cd \\", "-c", "telix.exe /sLOGON", "-c", "exit"},
         "", ""},
        {"a quote in the script name", "/home/u/dos/TELIX", "A\"B", {},
         "Warning: the script name has a character DOSBox cannot take", "A\"B"},
        {"a percent sign in the script name", "/home/u/dos/TELIX", "LOG%ON", {},
         "Warning: the script name has a character DOSBox cannot take", "LOG%ON"},
        {"batch expansion in the script name", "/home/u/dos/TELIX", "A%PATH%B", {},
         "Warning: the script name has a character DOSBox cannot take", "A%PATH%B"},
        {"a pipe in the script name", "/home/u/dos/TELIX", "A|B", {},
         "Warning: the script name has a character DOSBox cannot take", "A|B"},
        {"a blank in a DOS directory", "/home/u/dos/MY TELIX", "LOGON", {},
         "Warning: the Telix directory's name has a character DOSBox can't take", "/home/u/dos/MY TELIX"},
        {"a percent sign in a mounted path", "/opt/100%x", "LOGON", {},
         "Warning: a DOS drive's directory has a character DOSBox can't take", "/opt/100%x"},
        {"a quote in a mounted path", "/opt/a\"b", "LOGON", {},
         "Warning: a DOS drive's directory has a character DOSBox can't take", "/opt/a\"b"},
        {"a control in a mounted path", "/opt/a\x1B]0;x\a", "LOGON", {},
         "Warning: a DOS drive's directory has a character DOSBox can't take", "/opt/a\x1B]0;x\a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Command command;
        const char* offending = nullptr;
        // A null result means the command is complete. Otherwise the text says what is wrong, and
        // offending points to the whole name or path at fault, not just to the bad character.
        const char* refusal = build_dosbox_command("dosbox", drives, r.host_dir.c_str(), r.script.c_str(), command, offending);
        EXPECT_EQ(shown(refusal), r.refusal);
        EXPECT_EQ(offending ? offending : "", r.offending);
        // After a refusal the command is not looked at, so those rows leave args empty.
        if (refusal == nullptr) {
            EXPECT_EQ(arguments(command), r.args);
        }
    }
}

// DOSBox 0.74 shows only 8.3 names: the plan warns of a longer one on the
// way, names it, and still runs DOSBox, which others of its family reach.
TEST_F(DosHost, WarnsOfALongNameOnDosboxsWayAndStillRunsIt) {
    // Only the first name at fault is told, folders before the script, and the script is judged
    // with .slc added: LOG.ON becomes LOG.ON.slc, which has two dots. The cd command keeps the
    // long name in full even where the warning shortens it.
    struct Row {
        const char* name;
        std::string folders;  // below drive C, holding TELIX.EXE
        std::string script;
        std::string line;
        std::string cd;
    } rows[] = {
        {"8.3 names all the way", "COMM/Telix", "LOGON", "", "cd \\COMM\\Telix"},
        {"a long folder", "TelixLongName", "LOGON", "Warning: DOSBox can't reach TelixLongName: not a DOS 8.3 name",
         "cd \\TelixLongName"},
        {"two dots", "TE.LI.X", "LOGON", "Warning: DOSBox can't reach TE.LI.X: not a DOS 8.3 name", "cd \\TE.LI.X"},
        {"the first long one is named", "COMM/LongFolder1/LongFolder2", "LOGON",
         "Warning: DOSBox can't reach LongFolder1: not a DOS 8.3 name", "cd \\COMM\\LongFolder1\\LongFolder2"},
        {"a long script name", "TELIX", "LONGSCRIPT",
         "Warning: DOSBox can't reach LONGSCRIPT.slc: not a DOS 8.3 name", "cd \\TELIX"},
        {"a dot in the script name", "TELIX", "LOG.ON", "Warning: DOSBox can't reach LOG.ON.slc: not a DOS 8.3 name",
         "cd \\TELIX"},
        {"a name too long for the row", "A_Telix_Folder_With_A_Very_Long_Name", "LOGON",
         "Warning: DOSBox can't reach A_Telix_Folder_...: not a DOS 8.3 name",
         "cd \\A_Telix_Folder_With_A_Very_Long_Name"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string dir = install_.path() + "/C/" + r.folders;
        install_.write_program("C/" + r.folders + "/TELIX.EXE", "MZ\x90");
        test::go_to(dir);
        fake::fresh_run();
        m().environment["ZARN_DRIVE_C"] = install_.path() + "/C";
        m().environment["PATH"] = install_.path() + "/bin";
        const std::string line = line_now(r.script.c_str());
        EXPECT_EQ(line, r.line);
        // The row has 80 columns, and 80 - 14 leaves 66. The shortened row fills it exactly: 28
        // characters before the name, 18 for "A_Telix_Folder_..." and 20 after it.
        EXPECT_LE(line.size(), 66u);  // row 22 from column 15 to its end
        const Outcome outcome = launch(r.script.c_str());
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        ASSERT_GE(outcome.host.argv.size(), 8u);
        EXPECT_EQ(outcome.host.argv[7], r.cd);
    }
}

TEST_F(DosHost, ATelixDirectoryMountedItselfHasNoFolderOnTheWay) {
    // The directory is on no drive, so it is mounted as one and DOSBox never has to look up its
    // long name. The script is still opened by name inside it, so a long script name is warned of
    // as before.
    install_.write_program("TelixLongName/TELIX.EXE", "MZ\x90");
    test::go_to(install_.path() + "/TelixLongName");
    EXPECT_EQ(line_now(), "");
    EXPECT_EQ(line_now("LONGSCRIPT"), "Warning: DOSBox can't reach LONGSCRIPT.slc: not a DOS 8.3 name");
}

// The name at fault is the plan's own copy: what it was found in is gone
// once the plan is made, and a later plan must not change it.
TEST_F(DosHost, ARefusalKeepsTheNameAtFaultAndTellsItOnStandardError) {
    install_.make_dir("a\"b");
    install_.make_dir("c\"d");
    m().environment["ZARN_DRIVE_D"] = install_.path() + "/a\"b";
    // Both plans are kept until the end. If offending only pointed into shared storage, the second
    // plan would overwrite the first one's name and the check on first would show it.
    LaunchPlan first;
    plan_launch(test::dos(), "LOGON", first);
    m().environment["ZARN_DRIVE_D"] = install_.path() + "/c\"d";
    forget_dos_install(test::dos());
    LaunchPlan second;
    plan_launch(test::dos(), "LOGON", second);
    EXPECT_FALSE(first.runs);
    EXPECT_EQ(std::string(first.offending), real(install_.path() + "/a\"b"));
    EXPECT_EQ(std::string(second.offending), real(install_.path() + "/c\"d"));
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().err, "zarn: a DOS drive's directory has a character DOSBox can't take: " + real(install_.path()) +
                           "/c\"d\n");
}

TEST(LongDosName, FindsTheFirstNameDosboxCannotReach) {
    DriveTable drives{};
    map(drives, 'C', "/home/u/dos");
    // This drive ends in a slash and its own name is long and has a blank. Neither matters, since
    // only the folders below a mount are on the way: for Long Games/TELIX that is just TELIX.
    map(drives, 'D', "/home/u/dos/Long Games/");
    // The root holds every path, but only as the shallowest match. Paths below /home/u/dos still
    // belong to C or D, while /opt/TelixLongName is reached from E.
    map(drives, 'E', "/");
    struct Row {
        const char* name;
        std::string host_dir;
        std::string script;
        std::string found;  // "" when none
        bool script_part;
    } rows[] = {
        {"8.3 names", "/home/u/dos/TELIX", "LOGON", "", false},
        {"the drive's own directory is no part of the way", "/home/u/dos/Long Games/TELIX", "LOGON", "", false},
        {"a long folder", "/home/u/dos/TelixLongName", "LOGON", "TelixLongName", false},
        {"the first of several", "/home/u/dos/COMM/TE.LI.X/Longer Name", "LOGON", "TE.LI.X", false},
        {"from the root drive", "/opt/TelixLongName", "LOGON", "TelixLongName", false},
        {"folders before the script", "/home/u/dos/TelixLongName", "LONGSCRIPT", "TelixLongName", false},
        {"a long script", "/home/u/dos/TELIX", "LONGSCRIPT", "LONGSCRIPT", true},
        {"eight characters and .slc", "/home/u/dos/TELIX", "ABCDEFGH", "", false},
        {"a script with an extension of its own", "/home/u/dos/TELIX", "LOGON.X", "LOGON.X", true},
        {"a script in a folder", "/home/u/dos/TELIX", "SUB\\LOGON", "", false},
        {"a long folder of the script", "/home/u/dos/TELIX", "SUBFOLDER1\\LOGON", "SUBFOLDER1", true},
        {"the empty script name", "/home/u/dos/TELIX", "", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const LongDosName found = long_dos_name(drives, r.host_dir.c_str(), r.script.c_str());
        // The name is a stretch of a longer path, such as TE.LI.X with more folders after it, so
        // it is cut by size and not by a closing NUL. A null at means that no name is too long.
        EXPECT_EQ(found.at ? std::string(found.at, found.size) : "", r.found);
        EXPECT_EQ(found.script, r.script_part);
    }
}

TEST(DosboxCommand, AllLettersTakenLeavesNoDriveForTelix) {
    DriveTable drives{};
    // Index 2 is C. A and B stay unmapped and the result is still a refusal, so they do not count
    // as free letters. None of the /d directories holds /opt/telix, which would therefore need a
    // drive of its own.
    for (int i = 2; i < drive_count; ++i) map(drives, static_cast<char>('A' + i), "/d" + std::to_string(i));
    Command command;
    const char* offending = nullptr;
    EXPECT_EQ(shown(build_dosbox_command("dosbox", drives, "/opt/telix", "LOGON", command, offending)),
              "Warning: no DOS drive letter is free for the Telix directory");
}

}  // namespace
}  // namespace zarn
