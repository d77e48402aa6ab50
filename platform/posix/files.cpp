// Files: the current directory, existence tests and DOS text files.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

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
    std::string found;
    return posix::find_file(path, found);
}

bool can_open_for_reading(const char* path) {
    std::string found;
    if (!posix::find_file(path, found)) return false;
    const int fd = open_without_blocking(found.c_str());
    if (fd < 0) return false;
    struct stat status {};
    const bool file = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    close(fd);
    return file;
}

const char* error_text(int error) {
    return error == error_not_regular_file ? "not a regular file" : std::strerror(error);
}

TextFile* open_text_file(const char* name) {
    std::string found;
    struct stat status {};
    if (!posix::find_file(name, found)) {
        // The exact name may be there and unusable, a link loop say.
        errno = stat(name, &status) != 0 && errno != ENOENT && errno != ENOTDIR ? errno : ENOENT;
        return nullptr;
    }
    if (stat(found.c_str(), &status) != 0) return nullptr;
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : error_not_regular_file;
        return nullptr;
    }
    const int fd = open_without_blocking(found.c_str());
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

namespace {

// The interpreter a "#!" line names, or the empty text.
std::string interpreter_of(const char* head, std::size_t size) {
    std::size_t at = 2;
    while (at < size && (head[at] == ' ' || head[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < size && head[end] != ' ' && head[end] != '\t' && head[end] != '\n') ++end;
    return std::string(head + at, end - at);
}

void cannot_run(FileFacts& facts, int error) {
    facts.kind = FileKind::not_runnable;
    facts.error = error;
}

// What a file that exists is, from its type, its mode and its first bytes.
void classify(const char* path, FileFacts& facts) {
    struct stat status {};
    if (stat(path, &status) != 0) return cannot_run(facts, errno);  // a link to nothing
    if (S_ISDIR(status.st_mode)) return cannot_run(facts, EISDIR);
    if (!S_ISREG(status.st_mode)) return cannot_run(facts, EACCES);
    const int fd = open_without_blocking(path);
    if (fd < 0) return cannot_run(facts, errno);
    char head[256];
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (size >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) {
        facts.kind = FileKind::dos;  // DOSBox runs it; its mode does not matter
        return;
    }
    if (access(path, X_OK) != 0) return cannot_run(facts, errno);
    if (size >= 2 && head[0] == '#' && head[1] == '!') {
        const std::string interpreter = interpreter_of(head, size);
        facts.kind = FileKind::script;
        if (interpreter.empty() || access(interpreter.c_str(), X_OK) != 0) {
            cannot_run(facts, ENOENT);
            facts.no_interpreter = true;
        }
        return;
    }
    facts.kind = FileKind::native;
}

}  // namespace

void examine_file(const char* path, FileFacts& facts) {
    facts = FileFacts{};
    std::string found;
    struct stat link {};
    if (!posix::find_file(path, found)) {
        // A symbolic link to nothing is there, though nothing can be read.
        if (lstat(path, &link) != 0) return;
        found = path;
    }
    if (found.size() >= sizeof facts.path) return cannot_run(facts, ENAMETOOLONG);
    std::memcpy(facts.path, found.c_str(), found.size() + 1);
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
