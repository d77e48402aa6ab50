// DOSBox's command line, built from a drive table, the Telix directory and
// a script name: nothing DOSBox would expand or take apart gets through, and
// a refusal leaves no command behind.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/dosbox_command.h"

namespace {

// The fields of the input, separated by NUL bytes: a script name, the Telix
// directory, and drive directories from C on.
std::vector<std::string> fields(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            out.emplace_back();
        } else {
            out.back() += static_cast<char>(data[i]);
        }
    }
    return out;
}

bool expandable_or_control(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        if (b == '%' || b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> f = fields(data, size);
    static zarn::DriveTable drives;
    zarn::clear_drives(drives);
    for (std::size_t i = 2; i < f.size() && i < zarn::drive_count; ++i)
        zarn::set_drive_folder(drives, static_cast<char>('A' + i), f[i].c_str(), f[i].size());
    const std::string& name = f[0];
    const std::string host_dir = "/" + (f.size() > 1 ? f[1] : std::string());
    if (name.size() > 65 || host_dir.size() >= zarn::platform::max_path) return 0;
    static zarn::Command command;
    const char* offending = nullptr;
    const char* refusal = zarn::build_dosbox_command("dosbox", drives, host_dir.c_str(), name.c_str(), command, offending);
    if (refusal != nullptr) {
        if (command.argc != 0 || command.argv[0] != nullptr) __builtin_trap();  // no partial command
        return 0;
    }
    if (offending != nullptr || command.argc < 10 || command.argv[command.argc] != nullptr) __builtin_trap();
    for (int i = 1; i < command.argc; ++i) {
        const char* arg = command.argv[i];
        if (expandable_or_control(arg)) __builtin_trap();
        if (std::strncmp(arg, "mount ", 6) == 0) {
            // mount X "DIR": two quotes, the last at the end.
            const char* first = std::strchr(arg, '"');
            if (first == nullptr || std::strchr(first + 1, '"') != arg + std::strlen(arg) - 1) __builtin_trap();
        }
    }
    if (std::string(command.argv[command.argc - 3]) != "telix.exe /s" + name) __builtin_trap();
    return 0;
}
