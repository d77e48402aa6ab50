#include "launcher/host_launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/zarn_types.h"
#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::Outcome;

fake::Machine& m() { return fake::machine(); }

Outcome launch(const char* name) {
    return test::run([&] { launch_host(name); });
}

TEST(LaunchHost, StartsTelixExeWithTheScriptArgument) {
    struct Row {
        const char* name;
        const char* argument;
    } rows[] = {{"LOGON", "/sLOGON"}, {"", "/s"}, {"a b", "/sa b"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.argument);
        test::Install install;
        const Outcome outcome = launch(r.name);
        ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
        EXPECT_EQ(outcome.host.path, "./telix.exe");
        EXPECT_EQ(outcome.host.argv, (std::vector<std::string>{"telix.exe", r.argument}));
        EXPECT_EQ(m().out, "");  // nothing written, nothing cleared
    }
}

TEST(LaunchHost, TheLongestNameReachesTheHostWhole) {
    test::Install install;
    const std::string name(script_name_size - 1, 'n');
    const Outcome outcome = launch(name.c_str());
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.argv.at(1), "/s" + name);
}

TEST(LaunchHost, SearchesPathOnlyWhenTheCurrentDirectoryHasNone) {
    test::Install install;
    install.write("one/telix.exe", "");
    install.write("two/telix.exe", "");
    const std::string here = install.path();
    struct Row {
        const char* name;
        bool in_current;
        std::string path;
        std::vector<std::string> tried;
    } rows[] = {
        {"current directory first", true, here + "/one", {"./telix.exe"}},
        {"first entry that has it", false, "/nowhere:" + here + "/two:" + here + "/one",
         {"./telix.exe", "/nowhere/telix.exe", here + "/two/telix.exe"}},
        {"an entry's own slash", false, here + "/one/", {"./telix.exe", here + "/one/telix.exe"}},
        {"an empty entry is the current directory", false, ":" + here + "/one",
         {"./telix.exe", "./telix.exe", here + "/one/telix.exe"}},
        {"a trailing empty entry", false, "/nowhere:", {"./telix.exe", "/nowhere/telix.exe", "./telix.exe"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m() = fake::Machine{};
        if (r.in_current) install.write("telix.exe", ""); else std::remove("telix.exe");
        m().environment["PATH"] = r.path;
        launch("LOGON");
        EXPECT_EQ(m().exec_paths, r.tried);
    }
}

TEST(LaunchHost, FailsWithTheMessageWhenNoHostIsFound) {
    test::Install install;
    std::remove("telix.exe");
    m().environment["PATH"] = "/nowhere:/neither";
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().out, "\n\n\nUnable to load Telix\a\a\n\n");
    EXPECT_EQ(m().exec_paths.size(), 3u);
}

TEST(LaunchHost, WithoutPathOnlyTheCurrentDirectoryIsTried) {
    test::Install install;
    std::remove("telix.exe");
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().exec_paths, (std::vector<std::string>{"./telix.exe"}));
}

TEST(LaunchHost, AHostThatCannotBeRunEndsTheSearch) {
    test::Install install;
    install.write("one/telix.exe", "");
    m().refused_paths = {"./telix.exe"};
    m().environment["PATH"] = install.path() + "/one";
    const Outcome outcome = launch("LOGON");
    EXPECT_EQ(outcome.kind, Outcome::Kind::ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(m().exec_paths, (std::vector<std::string>{"./telix.exe"}));
    EXPECT_EQ(m().out, "\n\n\nUnable to load Telix\a\a\n\n");
}

TEST(LaunchHost, APathEntryTooLongToBeADirectoryIsPassedOver) {
    test::Install install;
    install.write("one/telix.exe", "");
    std::remove("telix.exe");
    m().environment["PATH"] = std::string(platform::max_path + 10, 'x') + ":" + install.path() + "/one";
    const Outcome outcome = launch("LOGON");
    ASSERT_EQ(outcome.kind, Outcome::Kind::host_started);
    EXPECT_EQ(outcome.host.path, install.path() + "/one/telix.exe");
}

}  // namespace
}  // namespace zarn
