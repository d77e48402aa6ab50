// DOS paths mapped to host paths through a drive table.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/dos_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In a buffer of its own size, so that a read past it is caught.
    const std::unique_ptr<char[]> bytes(new char[size]);
    std::copy(data, data + size, bytes.get());
    const std::string_view path(bytes.get(), size);
    zarn::dos::DriveTable table;
    table.of('C') = "/home/u/dos";
    table.of('D') = "/";
    const bool dos = zarn::dos::is_dos_path(path, true);
    if (zarn::dos::is_dos_path(path, false)) __builtin_trap();  // none outside a DOS install
    const std::optional<std::string> host = zarn::dos::host_path(path, table, 'D');
    if (!host) {
        // Only a drive in no place maps to nothing.
        if (size < 2 || path[1] != ':' || table.of(path[0]).size() > 0) __builtin_trap();
        return 0;
    }
    if (host->empty()) __builtin_trap();
    // No ".." survives, and a drive's path stays below its root.
    if (host->find("/../") != std::string::npos || host->rfind("../", 0) == 0 || *host == "..") __builtin_trap();
    if (host->size() >= 3 && host->compare(host->size() - 3, 3, "/..") == 0) __builtin_trap();
    if (dos && size >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && host->rfind("/home/u/dos", 0) != 0)
        __builtin_trap();
    return 0;
}
