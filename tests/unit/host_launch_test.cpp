#include "launcher/host_launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "launcher/zarn_types.h"
#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::Outcome;

fake::Machine& m() { return fake::machine(); }

Outcome launch(const char* name) {
    return test::run([&] { launch_host(name); });
}

std::vector<std::string> arguments(const Command& command) {
    std::vector<std::string> out;
    for (int i = 0; i < command.argc; ++i) out.push_back(command.argv[i]);
    return out;
}

TEST(PathEntries, SplitAtColonsWithEmptyEntriesAsTheCurrentDirectory) {
    struct Row {
        std::string path;
        std::vector<std::string> dirs;
    } rows[] = {
        {"/a:/b", {"/a", "/b"}},
        {"/a:", {"/a", "."}},
        {":/a", {".", "/a"}},
        {"/a::/b", {"/a", ".", "/b"}},
        {"", {"."}},
        {std::string(platform::max_path, 'x') + ":/b", {"(too long)", "/b"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.substr(0, 20));
        std::vector<std::string> dirs;
        const char* rest = r.path.c_str();
        PathEntry entry;
        while (next_path_entry(rest, entry)) dirs.push_back(entry.fits ? entry.dir : "(too long)");
        EXPECT_EQ(dirs, r.dirs);
    }
}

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
        EXPECT_EQ(outcome.host.argv, (std::vector<std::string>{"telix.exe", r.argument}));
        EXPECT_EQ(m().out, "");  // nothing written, nothing cleared
    }
}

TEST(LaunchHost, SearchesPathOnlyWhereNoFileOfThatNameExists) {
    test::Install install;
    install.write_program("one/telix.exe");
    install.write_program("two/telix.exe");
    const std::string here = install.path();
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
        m() = fake::Machine{};
        if (r.in_current) install.write_program("telix.exe"); else std::remove("telix.exe");
        m().environment["PATH"] = r.path;
        const Outcome outcome = launch("LOGON");
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(outcome.host.path, r.started);
    }
}

// A telix.exe that is there but cannot run stops the search: nothing else is
// started, the user is told, and standard error says why.
TEST(LaunchHost, AHostThatIsThereButCannotRunIsReportedAndEndsTheSearch) {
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
         [](test::Install& i) { ASSERT_EQ(symlink("nowhere", (i.path() + "/telix.exe").c_str()), 0); },
         "a symbolic link to nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::Install install;
        std::remove("telix.exe");
        r.make(install);
        install.write_program("one/telix.exe");
        m().environment["PATH"] = install.path() + "/one";
        const Outcome outcome = launch("LOGON");
        EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(m().exec_paths.empty());
        EXPECT_EQ(m().out, "\n\n\nUnable to load Telix\a\a\n\n");
        EXPECT_EQ(m().err, "zarn: ./telix.exe: " + r.reason + "\n");
        EXPECT_NE(check_launch("LOGON"), nullptr);
    }
}

TEST(LaunchHost, AnExecFailureIsReportedWithTheSystemsReason) {
    test::Install install;
    m().refused_paths = {"./telix.exe"};
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().exec_paths, (std::vector<std::string>{"./telix.exe"}));
    EXPECT_EQ(m().err, "zarn: ./telix.exe: Permission denied\n");
}

TEST(LaunchHost, NoHostAnywhereNamesEveryPlaceLookedAt) {
    test::Install install;
    std::remove("telix.exe");
    m().environment["PATH"] = "/nowhere:/neither";
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().out, "\n\n\nUnable to load Telix\a\a\n\n");
    EXPECT_EQ(m().err,
              "zarn: ./telix.exe: No such file or directory\n"
              "zarn: /nowhere/telix.exe: No such file or directory\n"
              "zarn: /neither/telix.exe: No such file or directory\n");
}

// A DOS telix.exe in dir/TELIX, DOSBox stand-ins in dir/bin, and the drive
// table and configurations from the environment.
class DosHost : public ::testing::Test {
protected:
    void SetUp() override {
        install_.write_program("TELIX/TELIX.EXE", "MZ\x90");
        std::remove("telix.exe");
        chdir_to(install_.path() + "/TELIX");
        install_.write_program("bin/dosbox");
        home_ = install_.path() + "/home";
        install_.make_dir("home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "ZARN_DOSBOX", "ZARN_DOSBOX_CONF"}) saved_[name] = get(name);
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("ZARN_DOSBOX_CONF");
        for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv((std::string("ZARN_DRIVE_") + letter).c_str());
        m().environment["PATH"] = install_.path() + "/bin";
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.empty()) unsetenv(name.c_str()); else setenv(name.c_str(), value.c_str(), 1);
        }
    }
    static std::string get(const char* name) { return std::getenv(name) ? std::getenv(name) : ""; }
    static void chdir_to(const std::string& dir) { ASSERT_EQ(chdir(dir.c_str()), 0); }
    std::string real(const std::string& path) const { return std::filesystem::canonical(path).string(); }

    test::Install install_;
    std::string home_;
    std::map<std::string, std::string> saved_;
};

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
        std::filesystem::remove_all(install_.path() + "/bin");
        std::filesystem::remove_all(home_);
        for (const std::string& p : r.programs) install_.write_program("bin/" + p);
        install_.write("home/" + r.conf, "[autoexec]\nmount -t dir d \"" + install_.path() + "\"\n");
        if (r.zarn_dosbox.empty()) unsetenv("ZARN_DOSBOX"); else setenv("ZARN_DOSBOX", r.zarn_dosbox.c_str(), 1);
        m() = fake::Machine{};
        m().environment["PATH"] = install_.path() + "/bin";
        if (!r.zarn_dosbox.empty()) m().environment["ZARN_DOSBOX"] = r.zarn_dosbox;
        const Outcome outcome = launch("LOGON");
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(outcome.host.path, install_.path() + "/" + r.emulator);
        const std::vector<std::string>& argv = outcome.host.argv;
        ASSERT_GE(argv.size(), 8u);
        EXPECT_EQ(argv[3], "mount D \"" + real(install_.path()) + "\"");  // from the configuration
        EXPECT_EQ(argv[5], "D:");
        EXPECT_EQ(argv[7], "cd \\TELIX");
    }
}

TEST_F(DosHost, WithoutDosboxTheLaunchFailsAndIsWarnedOfBefore) {
    std::filesystem::remove_all(install_.path() + "/bin");
    EXPECT_STREQ(check_launch("LOGON"), "Warning: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX");
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().err, "zarn: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX\n");
}

// Over the cap, the configuration's first MiB still gives the drives, and the
// check notes that the rest is unread; a launch that would fail says so instead.
TEST_F(DosHost, AConfigurationOverTheCapIsNotedUnlessTheLaunchWouldFail) {
    const std::string conf = install_.path() + "/dosbox.conf";
    setenv("ZARN_DOSBOX_CONF", conf.c_str(), 1);
    struct Row {
        const char* name;
        std::string mount;
        std::uintmax_t size;  // 0: as written
        const char* warning;
    } rows[] = {
        {"within the cap", "mount d \"" + install_.path() + "\"", 0, nullptr},
        {"over the cap", "mount d \"" + install_.path() + "\"", platform::dosbox_conf_cap + 1,
         "Warning: DOSBox's configuration is over 1 MiB; the rest is unread"},
        {"over the cap, and a drive DOSBox can't take", "mount d \"/opt/100%x\"", platform::dosbox_conf_cap + 1,
         "Warning: a DOS drive's directory has a character DOSBox can't take"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        install_.write("dosbox.conf", "[autoexec]\n" + r.mount + "\n");
        if (r.size != 0) std::filesystem::resize_file(conf, r.size);
        platform::forget_drive_table();
        const char* warning = check_launch("LOGON");
        EXPECT_EQ(warning == nullptr ? "(none)" : std::string(warning), r.warning == nullptr ? "(none)" : r.warning);
    }
    // The launch itself is not held back by the note.
    install_.write("dosbox.conf", "[autoexec]\nmount d \"" + install_.path() + "\"\n");
    std::filesystem::resize_file(conf, platform::dosbox_conf_cap + 1);
    const Outcome outcome = launch("LOGON");
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    ASSERT_GE(outcome.host.argv.size(), 6u);
    EXPECT_EQ(outcome.host.argv[3], "mount D \"" + real(install_.path()) + "\"");
    EXPECT_EQ(outcome.host.argv[5], "D:");
}

TEST(DosboxCommand, TellsDosboxWhatToRunAndRefusesWhatItCannotCarry) {
    platform::DriveTable drives{};
    std::strcpy(drives.dirs['C' - 'A'], "/home/u/dos");
    std::strcpy(drives.dirs['D' - 'A'], "/home/u/dos/games");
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
        const char* refusal = build_dosbox_command("dosbox", drives, r.host_dir.c_str(), r.script.c_str(), command, offending);
        EXPECT_EQ(refusal ? refusal : "", r.refusal);
        EXPECT_EQ(offending ? offending : "", r.offending);
        if (refusal == nullptr) {
            EXPECT_EQ(arguments(command), r.args);
        }
    }
}

TEST(DosboxCommand, AllLettersTakenLeavesNoDriveForTelix) {
    platform::DriveTable drives{};
    for (int i = 2; i < 26; ++i) std::strcpy(drives.dirs[i], ("/d" + std::to_string(i)).c_str());
    Command command;
    const char* offending = nullptr;
    EXPECT_STREQ(build_dosbox_command("dosbox", drives, "/opt/telix", "LOGON", command, offending),
                 "Warning: no DOS drive letter is free for the Telix directory");
}

}  // namespace
}  // namespace zarn
