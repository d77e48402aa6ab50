// The mount lines of a DOSBox configuration.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/dos_install.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<char[]> bytes(new char[size]);
    std::copy(data, data + size, bytes.get());
    const std::string_view conf(bytes.get(), size);
    static zarn::DriveTable table;
    zarn::clear_drives(table);
    zarn::set_drive_folder(table, 'Z', "/kept", 5);
    zarn::read_mounts(conf, "/home/u", table);
    if (std::string(zarn::drive_folder(table, 'Z')) != "/kept") __builtin_trap();  // what the table had stays
    for (char letter = 'A'; letter < 'A' + zarn::drive_count; ++letter) {
        const std::string dir = zarn::drive_folder(table, letter);
        // A directory comes from one line, whole or not at all.
        if (dir.find('\n') != std::string::npos) __builtin_trap();
        if (!dir.empty() && dir.size() > size + 7) __builtin_trap();  // "~" is the only growth
    }
    return 0;
}
