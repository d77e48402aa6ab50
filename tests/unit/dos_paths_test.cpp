#include "platform/core/dos_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "tests/unit/support.h"

namespace zarn {
namespace {

using dos::DriveTable;

TEST(DosPaths, TellsDosPathsApart) {
    for (const char* path : {"C:\\TELIX\\SCRIPTS\\LOGON.slc", "c:LOGON.slc", "SCRIPTS\\LOGON.slc", "z:"}) EXPECT_TRUE(dos::is_dos_path(path, true)) << path;
    for (const char* path : {"scripts/LOGON.slc", "LOGON.slc", "/home/u/x.slc", "1:x", ":x"}) EXPECT_FALSE(dos::is_dos_path(path, true)) << path;
}

// Only inside a DOS install is a path a DOS path, and a host path from the
// root never is, whatever it holds.
TEST(DosPaths, AreDosPathsOnlyInsideADosInstall) {
    struct Row {
        const char* path;
        bool inside;   // in a DOS install
        bool outside;  // in a native one
    } rows[] = {
        {"\\TELIX\\SCRIPTS\\LOGON.slc", true, false},
        {"C:\\TELIX\\LOGON.slc", true, false},
        {"c:LOGON.slc", true, false},
        {"SCRIPTS\\LOGON.slc", true, false},
        {"/home/u/back\\slash/scripts/LOGON.slc", false, false},
        {"/C:\\x", false, false},
        {"back\\slash/scripts/LOGON.slc", true, false},
        {"scripts/LOGON.slc", false, false},
        {"", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(dos::is_dos_path(r.path, true), r.inside);
        EXPECT_EQ(dos::is_dos_path(r.path, false), r.outside);
    }
}

TEST(DosPaths, TheDriveOfADirectoryIsTheDeepestThatHoldsIt) {
    DriveTable table;
    table.of('C') = "/home/u/dos/";
    table.of('D') = "/home/u/dos/games";
    table.of('E') = "/";
    table.of('F') = "/home/u/dosbox";
    struct Row {
        const char* dir;
        char drive;
    } rows[] = {
        {"/home/u/dos", 'C'},
        {"/home/u/dos/TELIX", 'C'},
        {"/home/u/dos/games/TELIX", 'D'},
        {"/home/u/dosx", 'E'},  // a name that only begins like C's
        {"/home/u/dosbox/TELIX", 'F'},
        {"/srv", 'E'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dir);
        EXPECT_EQ(dos::drive_holding(table, r.dir), r.drive);
    }
    table.of('E').clear();
    EXPECT_EQ(dos::drive_holding(table, "/srv"), 0);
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
        {"\\TELIX\\X.slc", std::nullopt},            // no drive holds the current directory
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dos);
        EXPECT_EQ(dos::host_path(r.dos, table, 0), r.host);
    }
}

// With C the current drive, as DOS reads paths there: "\\" is C's root, and a
// path on C without one is from the current directory, as is one with no
// drive at all.
TEST(DosPaths, ADrivelessPathIsFromTheRootOfTheCurrentDrive) {
    DriveTable table;
    table.of('C') = "/home/u/dos/";
    table.of('D') = "/srv/d";
    struct Row {
        const char* dos;
        std::optional<std::string> host;
    } rows[] = {
        {"\\TELIX\\SCRIPTS\\LOGON.slc", "/home/u/dos/TELIX/SCRIPTS/LOGON.slc"},
        {"\\", "/home/u/dos"},
        {"\\..\\..\\etc", "/home/u/dos/etc"},
        {"C:\\TELIX\\X.slc", "/home/u/dos/TELIX/X.slc"},
        {"C:SCRIPTS\\X.slc", "SCRIPTS/X.slc"},
        {"c:", "."},
        {"D:SCRIPTS\\X.slc", "/srv/d/SCRIPTS/X.slc"},  // another drive's current directory is its root
        {"SCRIPTS\\X.slc", "SCRIPTS/X.slc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dos);
        EXPECT_EQ(dos::host_path(r.dos, table, 'C'), r.host);
        EXPECT_EQ(dos::host_path(r.dos, table, 'c'), r.host);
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
    dir.write("TELIX.EXE", "MZ");  // a DOS install, though no drive holds it
    dir.write("dos/TELIX/SCRIPTS/LOGON.SLC", "");
    dir.write("dosbox.conf", "[autoexec]\nmount d " + dir.path() + "/dos\n");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    setenv("HOME", dir.path().c_str(), 1);  // no DOSBox configuration of the user's
    unsetenv("ZARN_DOSBOX_CONF");
    setenv("ZARN_DRIVE_C", (dir.path() + "/dos").c_str(), 1);
    platform::forget_drive_table();
    EXPECT_TRUE(platform::can_open_for_reading("C:\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_TRUE(platform::can_open_for_reading("c:\\telix\\scripts\\logon.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("C:\\TELIX\\SCRIPTS\\LOGIN.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("D:\\TELIX\\SCRIPTS\\LOGON.slc"));  // no drive D
    EXPECT_TRUE(platform::can_open_for_reading("dos\\TELIX\\SCRIPTS\\LOGON.slc"));  // the current directory
    unsetenv("ZARN_DRIVE_C");
    setenv("ZARN_DOSBOX_CONF", (dir.path() + "/dosbox.conf").c_str(), 1);
    platform::forget_drive_table();
    EXPECT_TRUE(platform::can_open_for_reading("D:\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("C:\\TELIX\\SCRIPTS\\LOGON.slc"));
    unsetenv("ZARN_DOSBOX_CONF");
    dir.write(".dosbox/dosbox-0.74-3.conf", "[autoexec]\nmount e " + dir.path() + "/dos\n");
    platform::forget_drive_table();
    EXPECT_TRUE(platform::can_open_for_reading("E:\\TELIX\\SCRIPTS\\LOGON.slc"));  // the newest of ~/.dosbox
    setenv("HOME", home.c_str(), 1);
}


// A temporary directory as HOME, with no DOSBox configuration and no drive
// but those a test sets; the environment is put back after.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "ZARN_DOSBOX_CONF", "ZARN_DRIVE_C", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name)) saved_[name] = value; else saved_[name] = std::nullopt;
        setenv("HOME", dir_.path().c_str(), 1);
        for (const char* name : {"ZARN_DOSBOX_CONF", "ZARN_DRIVE_C", "XDG_CONFIG_HOME"}) unsetenv(name);
        platform::forget_drive_table();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
        platform::forget_drive_table();
    }
    static void set(const char* name, const std::string& value) {
        setenv(name, value.c_str(), 1);
        platform::forget_drive_table();
    }
    static void go_to(const std::string& dir) { ASSERT_EQ(chdir(dir.c_str()), 0) << dir; }
    // A file of size bytes, a hole but for text at its start.
    void sparse(const std::string& name, const std::string& text, std::uintmax_t size) const {
        dir_.write(name, text);
        std::filesystem::resize_file(dir_.path() + "/" + name, size);
    }

    test::TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Drive C holds TELIX, the current directory, with SCRIPTS\LOGON.SLC, and a
// decoy TELIX\TELIX\SCRIPTS\DECOY.SLC below it.
TEST_F(DosFiles, ADrivelessPathIsFromTheRootOfTheDriveOfTheCurrentDirectory) {
    dir_.write_program("dos/TELIX/telix.exe");  // a native one: the drive makes the DOS install
    dir_.write("dos/TELIX/SCRIPTS/LOGON.SLC", "");
    dir_.write("dos/TELIX/TELIX/SCRIPTS/LOGON.SLC", "");
    dir_.write("dos/TELIX/TELIX/SCRIPTS/DECOY.SLC", "");
    go_to(dir_.path() + "/dos/TELIX");
    set("ZARN_DRIVE_C", dir_.path() + "/dos");
    struct Row {
        const char* path;
        bool found;
    } rows[] = {
        {"\\TELIX\\SCRIPTS\\LOGON.slc", true},
        {"\\telix\\scripts\\logon.slc", true},
        {"\\TELIX\\SCRIPTS\\DECOY.slc", false},  // only below the current directory
        {"C:SCRIPTS\\LOGON.slc", true},            // the current directory of the current drive
        {"TELIX\\SCRIPTS\\DECOY.slc", true},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::can_open_for_reading(r.path), r.found) << r.path;
    // Through a link to the drive the current directory is still on it.
    std::filesystem::create_directory_symlink(dir_.path() + "/dos", dir_.path() + "/link");
    set("ZARN_DRIVE_C", dir_.path() + "/link/");
    EXPECT_TRUE(platform::can_open_for_reading("\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_FALSE(platform::can_open_for_reading("\\TELIX\\SCRIPTS\\DECOY.slc"));
}

// A DOS telix.exe on no drive: "\\" has no drive to be the root of, so the
// script counts as missing, as on a drive mapped nowhere.
TEST_F(DosFiles, ADrivelessPathOnNoDriveIsMissing) {
    dir_.write("dos/TELIX/TELIX.EXE", "MZ");
    dir_.write("dos/TELIX/SCRIPTS/LOGON.SLC", "");
    dir_.write("dos/TELIX/TELIX/SCRIPTS/LOGON.SLC", "");
    go_to(dir_.path() + "/dos/TELIX");
    set("ZARN_DRIVE_C", dir_.path() + "/elsewhere");
    EXPECT_FALSE(platform::can_open_for_reading("\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_TRUE(platform::can_open_for_reading("SCRIPTS\\LOGON.slc"));  // a DOS install all the same
}

// A native install in a folder named back\slash, found by name in any case,
// with DOSBox's configuration mounting another folder.
TEST_F(DosFiles, AHostPathWithABackslashIsNoDosPath) {
    const std::string install = dir_.path() + "/back\\slash";
    dir_.write_program("back\\slash/TELIX.EXE");
    dir_.write("back\\slash/TELIX.CNF", "");
    dir_.write("back\\slash/scripts/LOGON.SLC", "");
    dir_.write("dosbox.conf", "[autoexec]\nmount c " + dir_.path() + "/dos\n");
    go_to(install);
    for (const bool with_dosbox : {false, true}) {
        SCOPED_TRACE(with_dosbox ? "with DOSBox's mounts" : "without drives");
        if (with_dosbox) set("ZARN_DOSBOX_CONF", dir_.path() + "/dosbox.conf");
        EXPECT_TRUE(platform::path_exists((install + "/telix.exe").c_str()));
        EXPECT_TRUE(platform::can_open_for_reading("telix.cnf"));
        EXPECT_TRUE(platform::can_open_for_reading("scripts/logon.slc"));
        EXPECT_TRUE(platform::can_open_for_reading((install + "/scripts/logon.slc").c_str()));
        EXPECT_TRUE(platform::can_open_for_reading("../back\\slash/scripts/logon.slc"));
        EXPECT_FALSE(platform::can_open_for_reading("\\back\\slash\\scripts\\logon.slc"));
    }
}

// The configuration is read up to its cap, once, until the drives are
// forgotten; a mount line beyond the cap, or cut by it, does not count.
TEST_F(DosFiles, TheDosboxConfigurationIsReadOnceAndOnlyUpToItsCap) {
    for (const char* d : {"c", "d", "e"}) dir_.write(std::string("drive_") + d + "/X.SLC", "");
    const std::string mount_c = "[autoexec]\nmount c " + dir_.path() + "/drive_c\n";
    const std::string conf = dir_.path() + "/dosbox.conf";
    dir_.write("TELIX.EXE", "MZ");
    set("ZARN_DOSBOX_CONF", conf);
    // Cut at the cap, the line of D would name drive_d itself.
    const std::string across = "\nmount d " + dir_.path() + "/drive_d";
    const std::uintmax_t cap = platform::dosbox_conf_cap;
    struct Row {
        const char* name;
        std::uintmax_t size;
        std::string later;  // written at offset
        std::uintmax_t offset;
        bool cut;
    } rows[] = {
        {"a small one", mount_c.size(), "", 0, false},
        {"exactly the cap", cap, "", 0, false},
        {"a byte over it", cap + 1, "", 0, true},
        {"a line across the cap", cap + 4096, across + "_more\n", cap - across.size(), true},
        {"a line beyond it in a gibibyte", std::uintmax_t{1} << 30, "\nmount e " + dir_.path() + "/drive_e\n", 2 * cap,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sparse("dosbox.conf", mount_c, r.size);
        if (!r.later.empty()) {
            std::fstream file(conf, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(r.offset));
            file << r.later;
        }
        platform::forget_drive_table();
        EXPECT_FALSE(platform::dosbox_conf_cut());  // nothing read yet
        EXPECT_TRUE(platform::can_open_for_reading("C:\\X.slc"));
        EXPECT_FALSE(platform::can_open_for_reading("D:\\X.slc"));
        EXPECT_FALSE(platform::can_open_for_reading("E:\\X.slc"));
        EXPECT_EQ(platform::dosbox_conf_cut(), r.cut);
    }
    // What was read stays until it is forgotten.
    dir_.write("dosbox.conf", "[autoexec]\nmount d " + dir_.path() + "/drive_d\n");
    EXPECT_TRUE(platform::can_open_for_reading("C:\\X.slc"));
    EXPECT_TRUE(platform::dosbox_conf_cut());
    platform::DriveTable table;
    platform::read_drive_table(table);
    EXPECT_EQ(std::string(table.dirs['C' - 'A']), dir_.path() + "/drive_c");
    platform::forget_drive_table();
    EXPECT_FALSE(platform::can_open_for_reading("C:\\X.slc"));
    EXPECT_TRUE(platform::can_open_for_reading("D:\\X.slc"));
    EXPECT_FALSE(platform::dosbox_conf_cut());
}

}  // namespace
}  // namespace zarn
