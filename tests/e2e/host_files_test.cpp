// telix.exe as execve judges it: the right to execute, not to read, decides,
// and a format execve refuses is warned of before the wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/support.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;


constexpr char setpriv[] = "/usr/bin/setpriv";

// A telix.exe the user may execute but not read runs, unwarned, on its second.
TEST(HostFiles, AProgramTheUserMayRunButNotReadStartsOnItsSecond) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
    Install install;
    chmod(install.file("telix.exe").c_str(), 0111);
    ASSERT_EQ(chown(install.path().c_str(), 65534, 65534), 0);  // the host writes host.log there
    // A copy beside the files, so that the user can reach it wherever the build is.
    fs::copy_file(ZARN_BINARY, install.file("zarn"));
    chmod(install.file("zarn").c_str(), 0755);
    const QuickLaunch when = quick_launch(4);
    Launch launch = zarn_in(install.path(), {"LOGON", when.text}, {"TZ=" + when.tz});
    launch.argv = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", install.file("zarn"), "LOGON", when.text};
    PtySession s(launch);
    ASSERT_TRUE(s.wait_until([&] { return status_screen_up(s); })) << s.raw();
    EXPECT_EQ(s.row(22), "");
    EXPECT_EQ(s.wait_exit(10s), 0) << s.raw();
    const std::string log = install.read("host.log");
    EXPECT_NE(log.find("argv[1]=/sLOGON\n"), std::string::npos) << log;
    EXPECT_EQ(static_cast<long long>(host_started(log)), static_cast<long long>(when.second));
    EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
}

// The stand-in host's ELF header with another processor's number in it.
std::string elf_for_a_68000() {
    std::ifstream host(FAKE_TELIX, std::ios::binary);
    std::string head(4096, '\0');
    host.read(head.data(), static_cast<std::streamsize>(head.size()));
    head[18] = 4;  // e_machine: EM_68K, little end first
    head[19] = 0;
    return head;
}

// What execve refuses with ENOEXEC is warned of on row 22; the launch still
// tries it, and execve's reason is told.
TEST(HostFiles, AFormatExecveRefusesIsWarnedOfBeforeTheWait) {
    struct Row {
        const char* name;
        std::string content;
        std::string warning;
    } rows[] = {
        {"an empty file", "", "Warning: telix.exe is an empty file, not a program"},
        {"text without #!", "echo telix\n", "Warning: telix.exe is neither an ELF program nor a #! script"},
        {"an ELF program for another machine", elf_for_a_68000(),
         "Warning: telix.exe is an ELF program for another machine"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Install install;
        install.write("telix.exe", r.content, 0755);
        PtySession s(zarn_in(install.path(), {"LOGON", clock_in(2)}));
        EXPECT_TRUE(s.wait_for_text(22, 15, r.warning)) << s.raw();
        EXPECT_EQ(s.row(22), "              " + r.warning);
        for (int i = 0; i < 4; ++i) s.send("\x1B[B");
        EXPECT_EQ(s.wait_exit(), 1);
        EXPECT_NE(s.raw().find("Unable to load Telix"), std::string::npos) << s.raw();
        EXPECT_NE(s.raw().find("zarn: ./telix.exe: Exec format error\r\n"), std::string::npos) << s.raw();
        EXPECT_TRUE(same_mode(s.mode(), s.initial_mode()));
    }
}

}  // namespace
}  // namespace zarn::e2e
