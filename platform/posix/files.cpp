// Files: the current directory, existence tests, folder listings, DOS text
// files, plain reads, the PATH search, and what a file is as execve judges it.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/core/exec_formats.h"
#include "platform/core/path_list.h"
#include "platform/platform.h"

namespace zarn::platform {
namespace {

constexpr int ctrl_z = 0x1A;

FILE* stream_of(TextFile* file) { return reinterpret_cast<FILE*>(file); }

// Opens for reading without waiting on a FIFO that has no writer yet.
int open_without_blocking(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// The next character as DOS text mode delivers it: CR LF becomes LF, and
// Ctrl-Z ends the file for this read and every later one.
int next_char(FILE* stream) {
    const int c = getc(stream);
    if (c == ctrl_z) {
        ungetc(c, stream);
        return EOF;
    }
    if (c != '\r') return c;
    const int after = getc(stream);
    if (after == '\n') return '\n';
    if (after != EOF) ungetc(after, stream);
    return c;
}

}  // namespace

bool current_directory(char* buffer, std::size_t size) { return getcwd(buffer, size) != nullptr; }

bool path_exists(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0;
}

bool can_open_for_reading(const char* path) {
    const int fd = open_without_blocking(path);
    if (fd < 0) return false;
    struct stat status {};
    const bool file = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    close(fd);
    return file;
}

PathFacts path_facts(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) return {};
    const PathKind kind = S_ISDIR(status.st_mode) ? PathKind::folder
                          : S_ISREG(status.st_mode) ? PathKind::regular
                                                    : PathKind::other;
    return {kind, static_cast<std::int64_t>(status.st_mtime)};
}

bool list_folder(const char* dir, void (*visit)(const char* name, void* context), void* context) {
    DIR* listing = opendir(dir);
    if (listing == nullptr) return false;
    while (const dirent* entry = readdir(listing)) visit(entry->d_name, context);
    closedir(listing);
    return true;
}

TextFile* open_text_file(const char* name) {
    struct stat status {};
    if (stat(name, &status) != 0) {
        // A link loop says so; a missing folder on the way is a missing file.
        if (errno == ENOTDIR) errno = ENOENT;
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : error_not_regular_file;
        return nullptr;
    }
    const int fd = open_without_blocking(name);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "r");
    if (stream == nullptr) close(fd);
    return reinterpret_cast<TextFile*>(stream);
}

bool read_piece(TextFile* file, char* buffer, int size) {
    FILE* stream = stream_of(file);
    int length = 0;
    while (length < size - 1) {
        const int c = next_char(stream);
        if (c == EOF) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    return length > 0;
}

void close_text_file(TextFile* file) { std::fclose(stream_of(file)); }

DataFile* open_data_file(const char* name) {
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    // The descriptor plus one, so that descriptor 0 is no null pointer.
    return reinterpret_cast<DataFile*>(static_cast<std::intptr_t>(fd) + 1);
}

std::size_t read_data(DataFile* file, char* buffer, std::size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1);
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return 0;
    }
}

void close_data_file(DataFile* file) { close(static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1)); }

bool search_path(const char* name, bool (*look)(const char* candidate, void* context), void* context) {
    return path_list::search(environment_value("PATH"), name, look, context);
}

namespace {

void cannot_run(FileFacts& facts, int error) {
    facts.kind = FileKind::not_runnable;
    facts.error = error;
}

// What execve makes of a native program that begins with the size bytes at head.
ExecFormat exec_format(const unsigned char* head, std::size_t size) {
    struct utsname system {};
    return exec_formats::judge(head, size, uname(&system) == 0 ? system.machine : nullptr);
}

// Reads the first bytes of path into head; false when it cannot be read.
bool read_head(const char* path, unsigned char (&head)[256], std::size_t& size) {
    const int fd = open_without_blocking(path);
    if (fd < 0) return false;
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    size = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got >= 0;
}

// What a file that exists is: its type, the permission to execute it, and
// the first bytes where they can be read, as execve would judge them.
void classify(const char* path, FileFacts& facts) {
    struct stat status {};
    if (stat(path, &status) != 0) return cannot_run(facts, errno);  // a link to nothing
    if (S_ISDIR(status.st_mode)) return cannot_run(facts, EISDIR);
    if (!S_ISREG(status.st_mode)) return cannot_run(facts, EACCES);
    unsigned char head[256];
    std::size_t size = 0;
    const bool readable = read_head(path, head, size);
    if (readable && size >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) {
        facts.kind = FileKind::dos;  // an emulator runs it; its mode does not matter
        return;
    }
    if (faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) != 0) return cannot_run(facts, errno);
    facts.kind = FileKind::native;
    if (!readable) return;  // execve alone can tell what it is
    if (size >= 2 && head[0] == '#' && head[1] == '!') {
        char interpreter[sizeof head];
        facts.kind = FileKind::script;
        if (!exec_formats::interpreter_of(reinterpret_cast<const char*>(head), size, interpreter, sizeof interpreter) ||
            access(interpreter, X_OK) != 0) {
            cannot_run(facts, ENOENT);
            facts.no_interpreter = true;
        }
        return;
    }
    facts.format = exec_format(head, size);
}

}  // namespace

void examine_file(const char* path, FileFacts& facts) {
    facts = FileFacts{};
    // A symbolic link to nothing is there, though nothing can be read.
    struct stat link {};
    if (lstat(path, &link) != 0) return;
    if (std::strlen(path) >= sizeof facts.path) return cannot_run(facts, ENAMETOOLONG);
    std::strcpy(facts.path, path);
    classify(facts.path, facts);
}

bool resolve_path(const char* path, char* out, std::size_t size) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return false;
    const std::size_t n = std::strlen(resolved);
    if (n >= size) return false;
    std::memcpy(out, resolved, n + 1);
    return true;
}

}  // namespace zarn::platform
