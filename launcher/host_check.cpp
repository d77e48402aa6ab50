#include "launcher/host_check.h"

#include <cstring>

#include "launcher/dos_install.h"

namespace zarn {
namespace {

namespace pf = platform;

constexpr char key[] = "scriptdir";
constexpr int piece_size = 80;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Ends the program unless telix.exe is in the current directory.
void check_host(DosInstall& install) {
    char host_path[pf::max_path + 1 + sizeof host_program];
    if (!pf::current_directory(host_path, pf::max_path)) {
        pf::report_error("zarn: cannot read the current directory");
        pf::end_program(1);
    }
    // At the root the directory already ends in a slash.
    const std::size_t n = std::strlen(host_path);
    if (n == 0 || host_path[n - 1] != '/') append_text(host_path, sizeof host_path, "/");
    append_text(host_path, sizeof host_path, host_program);
    if (!path_exists(install, host_path)) {
        pf::write_output_line("Unable to find TELIX.EXE on current directory\a\a\n");
        pf::end_program(1);
    }
}

}  // namespace

bool is_scriptdir_piece(const char* piece) {
    for (std::size_t i = 0; i < sizeof key - 1; ++i)
        if (lower(piece[i]) != key[i]) return false;  // also stops at the terminator
    return true;
}

void scriptdir_value(const char* piece, ScriptDir& value) {
    const char* at = std::strchr(piece, '"');
    value[0] = '\0';
    if (at == nullptr) return;
    while (*at == '"') ++at;
    const std::size_t n = std::strcspn(at, "\"");
    // A piece holds at most 79 characters, so the value always fits.
    const std::size_t kept = n < sizeof value - 1 ? n : sizeof value - 1;
    std::memcpy(value, at, kept);
    value[kept] = '\0';
}

namespace {

// Takes the script directory from the first scriptdir piece of file.
void read_pieces(pf::TextFile* file, ScriptDir& script_dir) {
    script_dir[0] = '\0';
    char piece[piece_size];
    while (pf::read_piece(file, piece, piece_size)) {
        if (is_scriptdir_piece(piece)) {
            scriptdir_value(piece, script_dir);
            break;
        }
    }
    pf::close_text_file(file);
}

}  // namespace

bool read_script_dir(DosInstall& install, ScriptDir& script_dir) {
    pf::TextFile* file = open_text_file(install, host_config);
    if (file == nullptr) return false;
    read_pieces(file, script_dir);
    return true;
}

void locate_host(DosInstall& install, ScriptDir& script_dir) {
    check_host(install);
    pf::TextFile* file = open_text_file(install, host_config);
    if (file == nullptr) {
        pf::report_error("Unable to open TELIX.CNF\a\a");
        pf::end_program(1);
    }
    pf::write_output_line("\n\nReading configuration file ...");
    read_pieces(file, script_dir);
}

}  // namespace zarn
