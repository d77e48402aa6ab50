#include "launcher/host_launch.h"

#include <cstring>

#include "launcher/zarn_types.h"

namespace zarn {
namespace {

namespace pf = platform;

constexpr char host_name[] = "telix.exe";
// "/s", the longest script name, and the terminator.
constexpr std::size_t script_argument_size = 2 + (script_name_size - 1) + 1;
constexpr std::size_t candidate_size = pf::max_path + sizeof host_name + 1;

// Joins a PATH entry of length n and the host name; false when it cannot be
// a path at all, which counts as no file there.
bool join_entry(const char* entry, std::size_t n, char (&out)[candidate_size]) {
    if (n == 0) {  // an empty entry is the current directory
        std::memcpy(out, "./", 3);
        return append_text(out, sizeof out, host_name);
    }
    if (n >= pf::max_path) return false;
    std::memcpy(out, entry, n);
    out[n] = '\0';
    if (entry[n - 1] != '/' && !append_text(out, sizeof out, "/")) return false;
    return append_text(out, sizeof out, host_name);
}

// Tries each directory of PATH in turn while the host is not found there.
pf::ExecFailure search_path(const char* const argv[]) {
    const char* path = pf::environment_value("PATH");
    if (path == nullptr) return pf::ExecFailure::not_found;
    for (const char* entry = path;;) {
        const char* end = std::strchr(entry, ':');
        const std::size_t n = end ? static_cast<std::size_t>(end - entry) : std::strlen(entry);
        char candidate[candidate_size];
        if (join_entry(entry, n, candidate)) {
            const pf::ExecFailure failure = pf::replace_process(candidate, argv);
            if (failure != pf::ExecFailure::not_found) return failure;
        }
        if (end == nullptr) return pf::ExecFailure::not_found;
        entry = end + 1;
    }
}

}  // namespace

[[noreturn]] void launch_host(const char* script_name) {
    char argument[script_argument_size] = "/s";
    if (append_text(argument, sizeof argument, script_name)) {
        const char* const argv[] = {host_name, argument, nullptr};
        if (pf::replace_process("./telix.exe", argv) == pf::ExecFailure::not_found) search_path(argv);
    }
    pf::write_output_line("\n\n\nUnable to load Telix\a\a\n");
    pf::end_program(1);
}

}  // namespace zarn
