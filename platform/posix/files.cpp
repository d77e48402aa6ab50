// Files: the current directory, existence tests and DOS text files.
#include <cerrno>
#include <cstdio>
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

TextFile* open_text_file(const char* name) {
    std::string found;
    if (!posix::find_file(name, found)) {
        errno = ENOENT;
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

}  // namespace zarn::platform
