// The POSIX platform's files, on a temporary directory of the real disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace zarn::platform {

// The environment as the program has it; the rest of process.cpp would
// bring the terminal in.
const char* environment_value(const char* name) { return std::getenv(name); }

namespace {

// Each test runs inside a fresh directory of its own, so the short relative names in the tests
// cannot meet files left by another.
class PosixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zarn-posix-XXXXXX";
        dir_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The working directory is process-wide: it goes back before the temporary one is deleted,
        // or the next SetUp would ask for a current path that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    static void write(const std::string& name, const std::string& content, unsigned mode = 0644) {
        // The unnamed stream closes at the end of this statement, so the content is written out
        // before the mode changes. chmod then sets the mode exactly, whatever the umask took away
        // at creation.
        std::ofstream(name, std::ios::binary) << content;
        chmod(name.c_str(), mode);
    }
    std::string dir_;
    std::filesystem::path previous_;
};

// Shows a file as the reader delivers it, with "|" after each piece, so that a test can compare
// the cuts as well as the text. A file that does not open gives its error text in angle brackets,
// taken from errno before anything else can change it.
std::string pieces_of(const char* name) {
    TextFile* file = open_text_file(name);
    if (file == nullptr) return std::string("<") + error_text(errno) + ">";
    std::string out;
    // Room for 7 characters and the NUL, small enough that a line of 11 has to come in two pieces.
    char piece[8];
    while (read_piece(file, piece, sizeof piece)) out += std::string(piece) + "|";
    close_text_file(file);
    return out;
}

TEST_F(PosixFiles, ReadsDosTextAndOpensOnlyRegularFiles) {
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and "after" begins with two.
    write("text", "ab\r\ncd\re\nlonger line\x1A" "after\n");
    mkfifo("fifo", 0644);
    std::filesystem::create_directory("folder");
    ASSERT_EQ(symlink("loop", "loop"), 0);
    // CR LF becomes a bare newline, while the CR inside the second line stays. "longer line" is
    // cut after 7 characters, and 1Ah ends the text, so "after" is never delivered.
    EXPECT_EQ(pieces_of("text"), "ab\n|cd\re\n|longer |line|");
    EXPECT_EQ(pieces_of("fifo"), "<not a regular file>");
    EXPECT_EQ(pieces_of("folder"), "<Is a directory>");
    EXPECT_EQ(pieces_of("missing/x"), "<No such file or directory>");
    EXPECT_EQ(pieces_of("loop"), "<Too many levels of symbolic links>");
}

TEST_F(PosixFiles, TellsWhatAPathIsAndListsFolders) {
    write("file", "x");
    std::filesystem::create_directory("folder");
    mkfifo("fifo", 0644);
    EXPECT_EQ(path_facts("file").kind, PathKind::regular);
    EXPECT_GT(path_facts("file").modified, 0);
    EXPECT_EQ(path_facts("folder").kind, PathKind::folder);
    EXPECT_EQ(path_facts("fifo").kind, PathKind::other);
    EXPECT_EQ(path_facts("none").kind, PathKind::missing);
    std::set<std::string> names;
    // The lambda captures nothing; the set reaches it through the context pointer given as the
    // last argument.
    EXPECT_TRUE(list_folder(".", [](const char* name, void* c) { static_cast<std::set<std::string>*>(c)->insert(name); },
                            &names));
    // The folder's own two dot entries are reported too, so a caller has to expect them. A set
    // makes the order of the listing irrelevant.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "file", "folder", "fifo"}));
    EXPECT_FALSE(list_folder("none", [](const char*, void*) {}, nullptr));
    EXPECT_TRUE(path_exists("file"));
    EXPECT_FALSE(path_exists("FILE"));  // names are taken exactly
    EXPECT_TRUE(can_open_for_reading("file"));
    EXPECT_FALSE(can_open_for_reading("folder"));
}

TEST_F(PosixFiles, ReadsDataFilesWholeAndNoOtherKind) {
    // The length is given because the data holds a NUL: without it the string would end after the
    // "a". Unlike the text reader, this one must pass the NUL, 1Ah and CR LF through unchanged.
    write("data", std::string("a\0\x1A\r\nb", 6));
    mkfifo("fifo", 0644);
    DataFile* file = open_data_file("data");
    ASSERT_NE(file, nullptr);
    char buffer[16];
    EXPECT_EQ(read_data(file, buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0\x1A\r\nb", 6));
    EXPECT_EQ(read_data(file, buffer, sizeof buffer), 0u);
    close_data_file(file);
    EXPECT_EQ(open_data_file("fifo"), nullptr);
    EXPECT_EQ(open_data_file("none"), nullptr);
}

// The first 64 bytes of this test's own program: an ELF header the system runs.
std::string own_elf_header() {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    std::string head(64, '\0');
    self.read(head.data(), static_cast<std::streamsize>(head.size()));
    return head;
}

TEST_F(PosixFiles, ExaminesFilesAsExecveWouldJudgeThem) {
    const std::string own = own_elf_header();
    std::string other = own;
    // Bytes 18 and 19 of an ELF header name the machine; low byte first, these read as 4. The rest
    // of the header stays that of a program this system runs.
    other[18] = 4;  // a 68000
    other[19] = 0;
    write("own", own + std::string(200, '\0'), 0755);
    write("other", other, 0755);
    // No execute permission here, yet the table expects the kind dos: the permission decides for
    // the script "plain", not for this file.
    write("dos", "MZ\x90", 0644);
    write("script", "#!/bin/sh\n", 0755);
    write("lost", "#!/nowhere/sh\n", 0755);
    write("plain", "#!/bin/sh\n", 0644);
    std::filesystem::create_directory("folder");
    // The link exists but its target does not. That is expected to be not_runnable with the error
    // missing, whereas "none", with no entry at all, has the kind missing.
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    // error counts only in the not_runnable rows; in the others ErrorKind::other just fills the
    // column and is not compared.
    struct Row {
        const char* name;
        FileKind kind;
        ExecFormat format;
        ErrorKind error;
    } rows[] = {
        {"own", FileKind::native, ExecFormat::known_or_unread, ErrorKind::other},
        {"other", FileKind::native, ExecFormat::elf_other_machine, ErrorKind::other},
        {"dos", FileKind::dos, ExecFormat::known_or_unread, ErrorKind::other},
        {"script", FileKind::script, ExecFormat::known_or_unread, ErrorKind::other},
        {"lost", FileKind::not_runnable, ExecFormat::known_or_unread, ErrorKind::missing},
        {"plain", FileKind::not_runnable, ExecFormat::known_or_unread, ErrorKind::not_permitted},
        {"folder", FileKind::not_runnable, ExecFormat::known_or_unread, ErrorKind::is_folder},
        {"dangling", FileKind::not_runnable, ExecFormat::known_or_unread, ErrorKind::missing},
        {"none", FileKind::missing, ExecFormat::known_or_unread, ErrorKind::other},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FileFacts facts;
        examine_file(r.name, facts);
        EXPECT_EQ(facts.kind, r.kind);
        EXPECT_EQ(facts.format, r.format);
        if (r.kind == FileKind::not_runnable) {
            EXPECT_EQ(error_kind(facts.error), r.error);
        }
        if (r.kind != FileKind::missing) {
            EXPECT_STREQ(facts.path, r.name);
        }
    }
}

TEST_F(PosixFiles, SearchesPathInItsOrder) {
    const char* saved = std::getenv("PATH");
    // A copy, since the setenv below may invalidate the pointer getenv returned.
    const std::string before = saved != nullptr ? saved : "";
    // Three entries: a folder that does not exist, an empty one, which stands for the current
    // directory, and one whose final slash must not be doubled.
    setenv("PATH", ("/nowhere::" + dir_ + "/").c_str(), 1);
    std::vector<std::string> looked;
    // Refusing each candidate keeps the search going to the end of PATH, so looked records the
    // full order and the result is false.
    EXPECT_FALSE(search_path("x", [](const char* c, void* l) {
        static_cast<std::vector<std::string>*>(l)->push_back(c);
        return false;
    }, &looked));
    setenv("PATH", before.c_str(), 1);
    EXPECT_EQ(looked, (std::vector<std::string>{"/nowhere/x", "./x", dir_ + "/x"}));
}

}  // namespace
}  // namespace zarn::platform
