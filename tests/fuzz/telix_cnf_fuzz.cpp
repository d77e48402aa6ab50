// The telix.cnf piece reader (DOS text mode) and the scriptdir value.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "launcher/host_check.h"
#include "platform/platform.h"

namespace {

// The static descriptor is made on the first call and stays open, so one file in memory serves
// each input in turn.
int memory_file() {
    static const int fd = memfd_create("telix.cnf", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memory_file();
    // Emptying the file first matters because it is reused: 5 bytes written over an earlier 100
    // would leave 95 old ones behind.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    // Opening by this name gives the reader a file position of its own, at the start.
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    zarn::platform::TextFile* file = zarn::platform::open_text_file(name.c_str());
    if (file == nullptr) __builtin_trap();
    char piece[80];
    std::size_t total = 0;
    while (zarn::platform::read_piece(file, piece, sizeof piece)) {
        const std::size_t length = std::strlen(piece);
        // 79 characters and the terminating NUL fill the 80 bytes of piece.
        if (length > 79) __builtin_trap();
        total += length;
        if (total > size) __builtin_trap();  // nothing is read twice
        if (!zarn::is_scriptdir_piece(piece)) continue;
        zarn::ScriptDir value;
        zarn::scriptdir_value(piece, value);
        if (std::strlen(value) > 69 || std::strchr(value, '"') != nullptr) __builtin_trap();
    }
    zarn::platform::close_text_file(file);
    return 0;
}
