#include "platform/core/dos_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/unit/support.h"

namespace zarn {
namespace {

using dos::DriveTable;

TEST(DosPaths, TellsDosPathsApart) {
    for (const char* path : {"C:\\TELIX\\SCRIPTS\\LOGON.slc", "c:LOGON.slc", "SCRIPTS\\LOGON.slc", "z:"}) EXPECT_TRUE(dos::is_dos_path(path)) << path;
    for (const char* path : {"scripts/LOGON.slc", "LOGON.slc", "/home/u/x.slc", "1:x", ":x"}) EXPECT_FALSE(dos::is_dos_path(path)) << path;
}

TEST(DosPaths, ReadsTheMountsOfTheAutoexecSection) {
    const std::string conf =
        "[sdl]\nmount e /not/this\n"
        "[autoexec]\r\n"
        "# a remark\n"
        "MOUNT C ~/dos\r\n"
        "  @mount d \"/srv/dos games\" -t cdrom\n"
        "mount -u e\n"
        "mount c /second/c\n"
        "mountx f /no\n"
        "mount -t dir h /options/first\n"
        "mount -label TELIX -t dir i /labelled\n"
        "mount -u j /unmounted\n"
        "[dos]\nmount g /neither\n";
    DriveTable table;
    table.of('D') = "/from/the/environment";
    dos::read_mounts(conf, "/home/u", table);
    EXPECT_EQ(table.of('C'), "/home/u/dos");
    EXPECT_EQ(table.of('D'), "/from/the/environment");  // what the table has stays
    EXPECT_EQ(table.of('E'), "");
    EXPECT_EQ(table.of('F'), "");
    EXPECT_EQ(table.of('G'), "");
    EXPECT_EQ(table.of('H'), "/options/first");
    EXPECT_EQ(table.of('I'), "/labelled");
    EXPECT_EQ(table.of('J'), "");
}

TEST(DosPaths, MapsDrivesToHostDirectories) {
    DriveTable table;
    table.of('C') = std::string("/home/u/dos/");
    table.of('D') = std::string(1, '/');
    struct Row {
        const char* dos;
        std::optional<std::string> host;
    } rows[] = {
        {"C:\\TELIX\\SCRIPTS\\LOGON.slc", "/home/u/dos/TELIX/SCRIPTS/LOGON.slc"},
        {"c:\\telix\\logon.slc", "/home/u/dos/telix/logon.slc"},
        {"C:TELIX\\X.slc", "/home/u/dos/TELIX/X.slc"},
        {"C:\\..\\..\\etc\\passwd", "/home/u/dos/etc/passwd"},  // ".." stops at the drive's root
        {"C:\\TELIX\\.\\A\\..\\B.slc", "/home/u/dos/TELIX/B.slc"},
        {"D:\\X.slc", "/X.slc"},
        {"SCRIPTS\\LOGON.slc", "SCRIPTS/LOGON.slc"},  // no drive: the current directory
        {"E:\\X.slc", std::nullopt},                  // a drive in neither place
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dos);
        EXPECT_EQ(dos::host_path(r.dos, table), r.host);
    }
}

std::string content_of(const char* name) {
    platform::TextFile* file = platform::open_text_file(name);
    if (file == nullptr) return "<none>";
    char piece[80] = "";
    platform::read_piece(file, piece, sizeof piece);
    platform::close_text_file(file);
    return piece;
}

TEST(DosNames, AreFoundWithoutRegardToCase) {
    struct Row {
        const char* name;
        std::vector<std::string> files;  // each holds its own name
        const char* looked_for;
        const char* opens;
    } rows[] = {
        {"exact name", {"telix.cnf"}, "telix.cnf", "telix.cnf"},
        {"another case", {"TELIX.CNF"}, "telix.cnf", "TELIX.CNF"},
        {"an exact match wins", {"TELIX.CNF", "telix.cnf"}, "telix.cnf", "telix.cnf"},
        {"the first in byte order", {"telix.CNF", "Telix.cnf", "TELIX.CNF"}, "telix.cnf", "TELIX.CNF"},
        {"every component", {"SCRIPTS/LOGON.SLC"}, "scripts/logon.slc", "SCRIPTS/LOGON.SLC"},
        {"an exact directory first", {"scripts/LOGON.SLC", "SCRIPTS/LOGON.SLC"}, "scripts/logon.slc", "scripts/LOGON.SLC"},
        {"nothing like it", {"TELIX.CFG"}, "telix.cnf", "<none>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        for (const std::string& f : r.files) dir.write(f, f);
        EXPECT_EQ(content_of(r.looked_for), r.opens);
    }
}

TEST(DosNames, DosPathsGoThroughTheDriveTable) {
    test::TempDir dir;
    dir.write("dos/TELIX/SCRIPTS/LOGON.SLC", "");
    dir.write("dosbox.conf", "[autoexec]\nmount d " + dir.path() + "/dos\n");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    setenv("HOME", dir.path().c_str(), 1);  // no DOSBox configuration of the user's
    unsetenv("ZARN_DOSBOX_CONF");
    setenv("ZARN_DRIVE_C", (dir.path() + "/dos").c_str(), 1);
    EXPECT_TRUE(platform::can_open_for_reading("C:\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_TRUE(platform::can_open_for_reading("c:\\telix\\scripts\\logon.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("C:\\TELIX\\SCRIPTS\\LOGIN.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("D:\\TELIX\\SCRIPTS\\LOGON.slc"));  // no drive D
    EXPECT_TRUE(platform::can_open_for_reading("dos\\TELIX\\SCRIPTS\\LOGON.slc"));  // the current directory
    unsetenv("ZARN_DRIVE_C");
    setenv("ZARN_DOSBOX_CONF", (dir.path() + "/dosbox.conf").c_str(), 1);
    EXPECT_TRUE(platform::can_open_for_reading("D:\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("C:\\TELIX\\SCRIPTS\\LOGON.slc"));
    unsetenv("ZARN_DOSBOX_CONF");
    dir.write(".dosbox/dosbox-0.74-3.conf", "[autoexec]\nmount e " + dir.path() + "/dos\n");
    EXPECT_TRUE(platform::can_open_for_reading("E:\\TELIX\\SCRIPTS\\LOGON.slc"));  // the newest of ~/.dosbox
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace zarn
