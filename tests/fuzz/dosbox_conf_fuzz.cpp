// The mount lines of a DOSBox configuration.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/dos_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<char[]> bytes(new char[size]);
    std::copy(data, data + size, bytes.get());
    const std::string_view conf(bytes.get(), size);
    zarn::dos::DriveTable table;
    table.of('Z') = "/kept";
    zarn::dos::read_mounts(conf, "/home/u", table);
    if (table.of('Z') != "/kept") __builtin_trap();  // what the table had stays
    for (const std::string& dir : table.dirs) {
        // A directory comes from one line, whole or not at all.
        if (dir.find('\n') != std::string::npos) __builtin_trap();
        if (!dir.empty() && dir.size() > size + 7) __builtin_trap();  // "~" is the only growth
    }
    return 0;
}
