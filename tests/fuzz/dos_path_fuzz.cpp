// DOS paths mapped to host paths through a drive table.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "launcher/dos_install.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In a buffer of its own size, terminated, so that a read past it is caught.
    if (std::memchr(data, '\0', size) != nullptr) return 0;
    const std::unique_ptr<char[]> bytes(new char[size + 1]);
    std::copy(data, data + size, bytes.get());
    bytes[size] = '\0';
    const char* path = bytes.get();
    static zarn::DriveTable table;
    zarn::clear_drives(table);
    zarn::set_drive_folder(table, 'C', "/home/u/dos", 11);
    zarn::set_drive_folder(table, 'D', "/", 1);
    const bool dos = zarn::is_dos_path(path, true);
    if (zarn::is_dos_path(path, false)) __builtin_trap();  // none outside a DOS install
    char mapped[zarn::platform::max_path];
    if (!zarn::host_path(path, table, 'D', mapped)) {
        // Only a drive in no place, or a path too long for any, maps to nothing.
        if (size + 16 < zarn::platform::max_path && (size < 2 || path[1] != ':' || zarn::drive_folder(table, path[0])[0] != '\0'))
            __builtin_trap();
        return 0;
    }
    const std::string host_text = mapped;
    const std::string* host = &host_text;
    if (host->empty()) __builtin_trap();
    // No ".." survives, and a drive's path stays below its root.
    if (host->find("/../") != std::string::npos || host->rfind("../", 0) == 0 || *host == "..") __builtin_trap();
    if (host->size() >= 3 && host->compare(host->size() - 3, 3, "/..") == 0) __builtin_trap();
    if (dos && size >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && host->rfind("/home/u/dos", 0) != 0)
        __builtin_trap();
    return 0;
}
