#include "launcher/dos_install.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/support.h"

namespace zarn {
namespace {

fake::Machine& m() { return fake::machine(); }

// A drive table of the drives given.
DriveTable drives(const std::vector<std::pair<char, std::string>>& mapped) {
    DriveTable table{};
    for (const auto& [letter, dir] : mapped) EXPECT_TRUE(set_drive_folder(table, letter, dir.c_str(), dir.size()));
    return table;
}

char holding(const DriveTable& table, const char* dir) {
    std::size_t depth = 0;
    return drive_holding(table, dir, depth);
}

std::optional<std::string> mapped(const char* dos_path, const DriveTable& table, char current_drive) {
    char out[platform::max_path];
    if (!host_path(dos_path, table, current_drive, out)) return std::nullopt;
    return std::string(out);
}

TEST(DosPaths, TellsDosPathsApart) {
    for (const char* path : {"C:\\TELIX\\SCRIPTS\\LOGON.slc", "c:LOGON.slc", "SCRIPTS\\LOGON.slc", "z:"}) EXPECT_TRUE(is_dos_path(path, true)) << path;
    for (const char* path : {"scripts/LOGON.slc", "LOGON.slc", "/home/u/x.slc", "1:x", ":x"}) EXPECT_FALSE(is_dos_path(path, true)) << path;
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
        EXPECT_EQ(is_dos_path(r.path, true), r.inside);
        EXPECT_EQ(is_dos_path(r.path, false), r.outside);
    }
}

TEST(DosPaths, TheDriveOfADirectoryIsTheDeepestThatHoldsIt) {
    DriveTable table = drives({{'C', "/home/u/dos/"}, {'D', "/home/u/dos/games"}, {'E', "/"}, {'F', "/home/u/dosbox"}});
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
        EXPECT_EQ(holding(table, r.dir), r.drive);
    }
    table = drives({{'C', "/home/u/dos/"}, {'D', "/home/u/dos/games"}, {'F', "/home/u/dosbox"}});  // no E
    EXPECT_EQ(holding(table, "/srv"), 0);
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
    DriveTable table = drives({{'D', "/from/the/environment"}});
    read_mounts(conf, "/home/u", table);
    EXPECT_EQ(std::string(drive_folder(table, 'C')), "/home/u/dos");
    EXPECT_EQ(std::string(drive_folder(table, 'D')), "/from/the/environment");  // what the table has stays
    EXPECT_EQ(std::string(drive_folder(table, 'E')), "");
    EXPECT_EQ(std::string(drive_folder(table, 'F')), "");
    EXPECT_EQ(std::string(drive_folder(table, 'G')), "");
    EXPECT_EQ(std::string(drive_folder(table, 'H')), "/options/first");
    EXPECT_EQ(std::string(drive_folder(table, 'I')), "/labelled");
    EXPECT_EQ(std::string(drive_folder(table, 'J')), "");
}

TEST(DosPaths, MapsDrivesToHostDirectories) {
    const DriveTable table = drives({{'C', "/home/u/dos/"}, {'D', "/"}});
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
        EXPECT_EQ(mapped(r.dos, table, 0), r.host);
    }
}

// With C the current drive, as DOS reads paths there: "\\" is C's root, and a
// path on C without one is from the current directory, as is one with no
// drive at all.
TEST(DosPaths, ADrivelessPathIsFromTheRootOfTheCurrentDrive) {
    const DriveTable table = drives({{'C', "/home/u/dos/"}, {'D', "/srv/d"}});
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
        EXPECT_EQ(mapped(r.dos, table, 'C'), r.host);
        EXPECT_EQ(mapped(r.dos, table, 'c'), r.host);
    }
}

std::string content_of(const char* name) {
    platform::TextFile* file = open_text_file(test::dos(), name);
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
    m().environment["HOME"] = dir.path();  // no DOSBox configuration of the user's
    m().environment["ZARN_DRIVE_C"] = dir.path() + "/dos";
    forget_dos_install(test::dos());
    EXPECT_TRUE(can_open_for_reading(test::dos(), "C:\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_TRUE(can_open_for_reading(test::dos(), "c:\\telix\\scripts\\logon.slc"));
    EXPECT_FALSE(can_open_for_reading(test::dos(), "C:\\TELIX\\SCRIPTS\\LOGIN.slc"));
    EXPECT_FALSE(can_open_for_reading(test::dos(), "D:\\TELIX\\SCRIPTS\\LOGON.slc"));  // no drive D
    EXPECT_TRUE(can_open_for_reading(test::dos(), "dos\\TELIX\\SCRIPTS\\LOGON.slc"));  // the current directory
    m().environment.erase("ZARN_DRIVE_C");
    m().environment["ZARN_DOSBOX_CONF"] = dir.path() + "/dosbox.conf";
    forget_dos_install(test::dos());
    EXPECT_TRUE(can_open_for_reading(test::dos(), "D:\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_FALSE(can_open_for_reading(test::dos(), "C:\\TELIX\\SCRIPTS\\LOGON.slc"));
    m().environment.erase("ZARN_DOSBOX_CONF");
    dir.write(".dosbox/dosbox-0.74-3.conf", "[autoexec]\nmount e " + dir.path() + "/dos\n");
    forget_dos_install(test::dos());
    EXPECT_TRUE(can_open_for_reading(test::dos(), "E:\\TELIX\\SCRIPTS\\LOGON.slc"));  // the newest of ~/.dosbox
}

// A temporary directory as HOME, with no DOSBox configuration and no drive
// but those a test sets; the environment is put back after.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override { m().environment["HOME"] = dir_.path(); }
    static void set(const char* name, const std::string& value) {
        m().environment[name] = value;
        forget_dos_install(test::dos());
    }
    static void go_to(const std::string& dir) { test::go_to(dir); }
    // A file of size bytes, zeros but for text at its start.
    void sparse(const std::string& name, const std::string& text, std::uintmax_t size) const {
        dir_.write(name, text);
        test::files().resize(dir_.path() + "/" + name, size);
    }

    test::TempDir dir_;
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
    for (const Row& r : rows) EXPECT_EQ(can_open_for_reading(test::dos(), r.path), r.found) << r.path;
    // Through a link to the drive the current directory is still on it.
    test::files().link(dir_.path() + "/link", dir_.path() + "/dos");
    set("ZARN_DRIVE_C", dir_.path() + "/link/");
    EXPECT_TRUE(can_open_for_reading(test::dos(), "\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_FALSE(can_open_for_reading(test::dos(), "\\TELIX\\SCRIPTS\\DECOY.slc"));
}

// A DOS telix.exe on no drive: "\\" has no drive to be the root of, so the
// script counts as missing, as on a drive mapped nowhere.
TEST_F(DosFiles, ADrivelessPathOnNoDriveIsMissing) {
    dir_.write("dos/TELIX/TELIX.EXE", "MZ");
    dir_.write("dos/TELIX/SCRIPTS/LOGON.SLC", "");
    dir_.write("dos/TELIX/TELIX/SCRIPTS/LOGON.SLC", "");
    go_to(dir_.path() + "/dos/TELIX");
    set("ZARN_DRIVE_C", dir_.path() + "/elsewhere");
    EXPECT_FALSE(can_open_for_reading(test::dos(), "\\TELIX\\SCRIPTS\\LOGON.slc"));
    EXPECT_TRUE(can_open_for_reading(test::dos(), "SCRIPTS\\LOGON.slc"));  // a DOS install all the same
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
        EXPECT_TRUE(path_exists(test::dos(), (install + "/telix.exe").c_str()));
        EXPECT_TRUE(can_open_for_reading(test::dos(), "telix.cnf"));
        EXPECT_TRUE(can_open_for_reading(test::dos(), "scripts/logon.slc"));
        EXPECT_TRUE(can_open_for_reading(test::dos(), (install + "/scripts/logon.slc").c_str()));
        EXPECT_TRUE(can_open_for_reading(test::dos(), "../back\\slash/scripts/logon.slc"));
        EXPECT_FALSE(can_open_for_reading(test::dos(), "\\back\\slash\\scripts\\logon.slc"));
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
    const std::uintmax_t cap = dosbox_conf_cap;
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
        if (!r.later.empty()) test::files().write_at(conf, r.offset, r.later);
        forget_dos_install(test::dos());
        EXPECT_FALSE(dosbox_conf_cut(test::dos()));  // nothing read yet
        EXPECT_TRUE(can_open_for_reading(test::dos(), "C:\\X.slc"));
        EXPECT_FALSE(can_open_for_reading(test::dos(), "D:\\X.slc"));
        EXPECT_FALSE(can_open_for_reading(test::dos(), "E:\\X.slc"));
        EXPECT_EQ(dosbox_conf_cut(test::dos()), r.cut);
    }
    // What was read stays until it is forgotten.
    dir_.write("dosbox.conf", "[autoexec]\nmount d " + dir_.path() + "/drive_d\n");
    EXPECT_TRUE(can_open_for_reading(test::dos(), "C:\\X.slc"));
    EXPECT_TRUE(dosbox_conf_cut(test::dos()));
    EXPECT_EQ(std::string(drive_folder(dos_facts(test::dos()).drives, 'C')), dir_.path() + "/drive_c");
    forget_dos_install(test::dos());
    EXPECT_FALSE(can_open_for_reading(test::dos(), "C:\\X.slc"));
    EXPECT_TRUE(can_open_for_reading(test::dos(), "D:\\X.slc"));
    EXPECT_FALSE(dosbox_conf_cut(test::dos()));
}

}  // namespace
}  // namespace zarn
