// A Telix directory as it comes from DOS, and the DOS host run under DOSBox.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

// Drive C holds TELIX\ (or another folder) with TELIX.EXE (the DOS
// stand-in), a CR LF TELIX.CNF and SCRIPTS\LOGON.SLC, all in upper case.
class DosInstall {
public:
    // The one folder name builds both the host directory and the SCRIPTDIR line, so the two agree
    // whatever name a test passes.
    explicit DosInstall(const std::string& folder = "TELIX") : folder_(folder) {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/zarn-dos-XXXXXX";
        drive_ = mkdtemp(pattern);
        fs::create_directories(telix() + "/SCRIPTS");
        // The home lies on the drive, so the destructor removes it along with the rest.
        fs::create_directories(drive_ + "/home");
        fs::copy_file(DOS_STAND_IN, telix() + "/TELIX.EXE");
        // With the default folder the second line reads SCRIPTDIR "C:\TELIX\SCRIPTS\". The last
        // byte, 0x1A, is the end-of-file mark that DOS text files may carry.
        write(telix() + "/TELIX.CNF", "COLOR 7\r\nSCRIPTDIR \"C:\\" + folder + "\\SCRIPTS\\\"\r\n\x1A");
        write(telix() + "/SCRIPTS/LOGON.SLC", "");
    }
    ~DosInstall() {
        // Passing an error_code keeps a failed removal from throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(drive_, ignored);
    }
    static void write(const std::string& path, const std::string& content) {
        // Parents are made on demand, so a test can write .dosbox/dosbox-0.74-3.conf in a home
        // that is still empty.
        fs::create_directories(fs::path(path).parent_path());
        // An existing file is replaced. The temporary stream closes at the end of the statement,
        // so the content is on disk before a session starts.
        std::ofstream(path, std::ios::binary) << content;
    }
    const std::string& drive() const { return drive_; }
    std::string telix() const { return drive_ + "/" + folder_; }
    std::string home() const { return drive_ + "/home"; }

private:
    std::string folder_;
    std::string drive_;
};

// The status screen with its clock running.

bool dosbox_ready() { return std::string(DOS_STAND_IN).size() > 0 && access("/usr/bin/dosbox", X_OK) == 0; }

// The dummy SDL drivers let DOSBox run without a display or sound device. HOME points into the
// install, so a configuration in the real user's home plays no part.
std::vector<std::string> headless(const DosInstall& install, const std::vector<std::string>& more) {
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + install.home()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// Fits only an install in the default folder, as C:\TELIX is written into the expected texts. A
// failed ASSERT returns from this function alone, so callers should do nothing after it that
// relies on success.
void launch_and_check(PtySession& s, const DosInstall& install) {
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
    EXPECT_EQ(s.row(7), "              Script file .... C:\\TELIX\\SCRIPTS\\LOGON.slc");
    // Each Down takes a minute off the launch time; four bring a launch two minutes ahead into the
    // past, so it starts without the wait.
    for (int i = 0; i < 4; ++i) s.send("\x1B[B");
    EXPECT_EQ(s.wait_exit(30s), 0) << s.raw();
    // TAIL.TXT is written inside DOSBox and read here through the host's directory, so it also
    // shows that drive C was mounted on this install.
    std::ifstream tail(install.telix() + "/TAIL.TXT", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A missing file
    // gives an empty string, which fails the comparison below.
    const std::string said((std::istreambuf_iterator<char>(tail)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "C:\\TELIX\r\n /sLOGON\r\n");
}

TEST(Dosbox, RunsTheDosHostWithTheDriveFromTheEnvironment) {
    if (!dosbox_ready()) GTEST_SKIP() << "dosbox or nasm is missing";
    DosInstall install;
    PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(2)}, headless(install, {"ZARN_DRIVE_C=" + install.drive()})));
    launch_and_check(s, install);
}

TEST(Dosbox, RunsTheDosHostWithTheDriveFromDosboxsConfiguration) {
    if (!dosbox_ready()) GTEST_SKIP() << "dosbox or nasm is missing";
    DosInstall install;
    DosInstall::write(install.home() + "/.dosbox/dosbox-0.74-3.conf",
                      "[sdl]\nfullscreen=false\n[autoexec]\nmount c \"" + install.drive() + "\"\nc:\n");
    // No ZARN_DRIVE_C is passed, which leaves the mount line as the only source for drive C.
    PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(2)}, headless(install, {})));
    launch_and_check(s, install);
}

// DOSBox 0.74 shows only 8.3 names, so it cannot cd to a long folder and
// Telix never runs: the warning says so before the wait.
TEST(Dosbox, ALongFolderNameIsWarnedOfBeforeTheWait) {
    if (!dosbox_ready()) GTEST_SKIP() << "dosbox or nasm is missing";
    // Thirteen characters without a dot, where 8.3 allows eight before it.
    DosInstall install("TelixLongName");
    PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(2)}, headless(install, {"ZARN_DRIVE_C=" + install.drive()})));
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
    EXPECT_EQ(s.row(7), "              Script file .... C:\\TelixLongName\\SCRIPTS\\LOGON.slc");
    EXPECT_EQ(s.row(22), "              Warning: DOSBox can't reach TelixLongName: not a DOS 8.3 name");
    for (int i = 0; i < 4; ++i) s.send("\x1B[B");
    EXPECT_GE(s.wait_exit(30s), 0) << s.raw();  // DOSBox's own status: it ran, Telix did not
    EXPECT_FALSE(fs::exists(install.telix() + "/TAIL.TXT"));
}

TEST(Dosbox, WithoutDosboxTheLaunchFails) {
    if (!dosbox_ready()) GTEST_SKIP() << "dosbox or nasm is missing";
    DosInstall install;
    // ZARN_DOSBOX names a path that does not exist, so the launch fails even though this machine
    // has DOSBox.
    PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(2)},
                         headless(install, {"ZARN_DRIVE_C=" + install.drive(), "ZARN_DOSBOX=/nowhere/dosbox"})));
    EXPECT_TRUE(s.wait_for_text(22, 15, "Warning: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX")) << s.raw();
    for (int i = 0; i < 4; ++i) s.send("\x1B[B");
    EXPECT_EQ(s.wait_exit(), 1);
    // The "zarn: " prefix tells this final message from the warning on row 22, which has the same
    // words.
    EXPECT_NE(s.raw().find("zarn: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX"), std::string::npos);
    EXPECT_NE(s.raw().find("Unable to load Telix"), std::string::npos);
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
}

// Escape sequences in a drive's directory, from the environment or from
// DOSBox's configuration: the launch refuses them, and says so in symbols.
TEST(Dosbox, NothingFromTheDriveTableReachesTheTerminalRaw) {
    if (!dosbox_ready()) GTEST_SKIP() << "dosbox or nasm is missing";
    struct Row {
        const char* name;
        bool from_environment;
    } rows[] = {{"ZARN_DRIVE_D", true}, {"a mount line", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DosInstall install;
        // The first sequence would set the window title, the second would turn the text red. The
        // directory lies below the drive, so it goes with the install.
        const std::string hostile = install.drive() + "/x\x1B]0;owned\x07\x1B[31m";
        fs::create_directories(hostile);
        // Drive C is given in both rows so that LOGON is found and the status screen comes up;
        // only the source of drive D varies.
        std::vector<std::string> env = {"ZARN_DRIVE_C=" + install.drive()};
        if (r.from_environment) {
            env.push_back("ZARN_DRIVE_D=" + hostile);
        } else {
            DosInstall::write(install.home() + "/.dosbox/dosbox-0.74-3.conf", "[autoexec]\nmount d \"" + hostile + "\"\n");
        }
        PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(2)}, headless(install, env)));
        ASSERT_TRUE(s.wait_until([&] { return s.text_at(24, 5, 3) == "ESC"; })) << s.raw();
        EXPECT_TRUE(s.wait_for_text(22, 15, "Warning: a DOS drive's directory")) << s.row(22);
        for (int i = 0; i < 4; ++i) s.send("\x1B[B");
        EXPECT_EQ(s.wait_exit(), 1);
        EXPECT_EQ(s.raw().find("\x1B]0;"), std::string::npos);
        EXPECT_EQ(s.raw().find("\x1B[31m"), std::string::npos);
        // ESC is shown as a left arrow and BEL as a bullet, their code page 437 symbols. Without
        // this check the two above would also pass if the name were never printed.
        EXPECT_NE(s.raw().find("\u2190]0;owned\u2022\u2190[31m"), std::string::npos) << s.raw();
    }
}

TEST(Dosbox, ADriveInNeitherPlaceMakesTheScriptMissing) {
    if (!dosbox_ready()) GTEST_SKIP() << "dosbox or nasm is missing";
    DosInstall install;
    // The script exists on disk, but nothing says which host directory C: stands for, so it counts
    // as missing.
    PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(2)}, headless(install, {})));
    EXPECT_TRUE(s.wait_for_text(8, 15, "Script file does not exist: LOGON")) << s.raw();
    s.send("\x03");
    // Ctrl-C ends it with 128 + SIGINT, that is 128 + 2.
    EXPECT_EQ(s.wait_exit(), 130);
}

// TELIX.CNF says SCRIPTDIR "\TELIX\SCRIPTS\": from the root of drive C, the
// drive of the current directory, as DOS reads it, and never from a TELIX
// folder below the current directory.
TEST(Dosbox, ADrivelessScriptDirectoryIsFromTheRootOfTheCurrentDrive) {
    struct Row {
        const char* name;
        const char* script;  // below the drive
        bool found;
    } rows[] = {
        {"under the drive's root", "TELIX/SCRIPTS/LOGON.SLC", true},
        {"only the decoy below the current directory", "TELIX/TELIX/SCRIPTS/LOGON.SLC", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DosInstall install;
        // Removes the script the constructor made; otherwise the decoy row would find it under the
        // drive's root.
        fs::remove(install.telix() + "/SCRIPTS/LOGON.SLC");
        DosInstall::write(install.telix() + "/TELIX.EXE", "MZ");
        DosInstall::write(install.telix() + "/TELIX.CNF", "SCRIPTDIR \"\\TELIX\\SCRIPTS\\\"\r\n");
        // The session runs in TELIX on the drive, so a path wrongly taken as relative would lead
        // to TELIX/TELIX/SCRIPTS, where the second row puts its script.
        DosInstall::write(install.drive() + "/" + r.script, "");
        // The launch is far off and Ctrl-C comes first, so the two-byte TELIX.EXE is never run.
        // Naming /bin/true as DOSBox lets the test run where DOSBox is not installed.
        PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(120)},
                             headless(install, {"ZARN_DRIVE_C=" + install.drive(), "ZARN_DOSBOX=/bin/true"})));
        if (r.found) {
            ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
            EXPECT_EQ(s.row(7), "              Script file .... \\TELIX\\SCRIPTS\\LOGON.slc");
            EXPECT_EQ(s.row(22), "");
        } else {
            EXPECT_TRUE(s.wait_for_text(8, 15, "Script file does not exist: LOGON")) << s.raw();
        }
        s.send("\x03");
        EXPECT_EQ(s.wait_exit(), 130);
    }
}

// A gibibyte of configuration, a hole after its mount line: only its first MiB
// is read, once, so the status screen comes at once, in little memory, and
// says so on its warning row.
TEST(Dosbox, AHugeConfigurationIsReadOnlyUpToItsCap) {
    DosInstall install;
    DosInstall::write(install.telix() + "/TELIX.EXE", "MZ");
    const std::string conf = install.home() + "/huge.conf";
    DosInstall::write(conf, "[autoexec]\nmount c \"" + install.drive() + "\"\n");
    fs::resize_file(conf, std::uintmax_t{1} << 30);
    const auto began = std::chrono::steady_clock::now();
    PtySession s(zarn_in(install.telix(), {"LOGON", clock_in(120)},
                         headless(install, {"ZARN_DOSBOX_CONF=" + conf, "ZARN_DOSBOX=/bin/true"})));
    // The wait is far longer than the one second allowed below, so a slow start is measured and
    // reported as such rather than as a missing screen.
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); }, 30s)) << s.raw();
    const auto shown = std::chrono::steady_clock::now() - began;
    EXPECT_LT(shown, 1s);
    EXPECT_EQ(s.row(7), "              Script file .... C:\\TELIX\\SCRIPTS\\LOGON.slc");
    EXPECT_EQ(s.row(22), "              Warning: DOSBox's configuration is over 1 MiB; the rest is unread");
    s.send("\x1B");
    EXPECT_EQ(s.wait_exit(), 1);
#ifdef ZARN_SANITIZED
    const long limit_kib = 200 * 1024;  // the sanitizers' shadow memory comes on top
#else
    // 20 MiB, against the 1,048,576 KiB that holding the whole file would take.
    const long limit_kib = 20 * 1024;
#endif
    EXPECT_LT(s.peak_rss_kib(), limit_kib);
    std::printf("[ figures  ] status screen after %lld ms, peak RSS %ld KiB\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()),
                s.peak_rss_kib());
}

}  // namespace
}  // namespace zarn::e2e
