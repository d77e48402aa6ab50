#include "launcher/dosbox_command.h"

#include <cstring>

#include "launcher/dos_name.h"

namespace zarn {
namespace {

namespace pf = platform;

// Characters that DOSBox's shell takes as one word of a DOS file name: no
// blank, control, quote, redirection, pipe, wildcard, separator, or '%',
// which its batch expansion would eat.
bool dos_name_char(unsigned char c) {
    if (c < 0x21 || c >= 0x7F) return false;
    return std::strchr("\"<>|*?+=;,[]%", c) == nullptr;
}

bool all_dos_name_chars(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!dos_name_char(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A host folder DOSBox can be given in double quotes.
bool carried_in_quotes(const char* dir) {
    for (const char* c = dir; *c != '\0'; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        if (b < 0x20 || b == 0x7F || std::strchr("\"%|<>", b) != nullptr) return false;
    }
    return true;
}

// The length of dir without slashes at its end, "/" kept.
std::size_t trimmed_length(const char* dir) {
    std::size_t n = std::strlen(dir);
    while (n > 1 && dir[n - 1] == '/') --n;
    return n;
}

// host_dir below depth as a DOS folder, "\" and its parts joined with
// backslashes; false when a part holds a character DOS cannot take.
bool dos_directory(const char* host_dir, std::size_t depth, char (&out)[pf::max_path]) {
    std::strcpy(out, "\\");
    const char* at = host_dir + (depth == 1 ? 0 : depth);
    while (*at != '\0') {
        while (*at == '/') ++at;
        const std::size_t n = std::strcspn(at, "/");
        if (n == 0) break;
        if (!all_dos_name_chars(at, n)) return false;
        const std::size_t used = std::strlen(out);
        if (used > 1) out[used] = '\\', out[used + 1] = '\0';
        std::strncat(out, at, n);
        at += n;
    }
    return true;
}

// The drive DOSBox runs Telix from: the deepest that holds host_dir, else
// the first free letter from C on, which then mounts host_dir itself; 0 when
// none is free.
char telix_drive(const DriveTable& drives, const char* host_dir, std::size_t& depth) {
    const char drive = drive_holding(drives, host_dir, depth);
    if (drive != 0) return drive;
    for (char letter = 'C'; letter < 'A' + drive_count; ++letter) {
        if (drive_folder(drives, letter)[0] != '\0') continue;
        depth = trimmed_length(host_dir);
        return letter;
    }
    return 0;
}

// Adds "-c" and "mount X "DIR"" for each drive, drive's folder being dir for
// the one not in the table; nullptr when they fit, else why not.
const char* add_mounts(Command& command, const DriveTable& drives, char drive, const char* host_dir,
                       const char*& offending, bool& fits) {
    for (char letter = 'A'; letter < 'A' + drive_count && fits; ++letter) {
        const char* mapped = drive_folder(drives, letter);
        const char* dir = mapped[0] != '\0' ? mapped : letter == drive ? host_dir : "";
        if (dir[0] == '\0') continue;
        if (!carried_in_quotes(dir)) {
            offending = dir;
            return "a DOS drive's directory has a character DOSBox can't take";
        }
        const char mount[] = {'m', 'o', 'u', 'n', 't', ' ', letter, ' ', '"', '\0'};
        fits = add_argument(command, "-c") && add_argument(command, mount, dir, "\"");
    }
    return nullptr;
}

const char* dosbox_command(const char* dosbox, const DriveTable& drives, const char* host_dir,
                           const char* script_name, Command& command, const char*& offending) {
    std::size_t depth = 0;
    const char drive = telix_drive(drives, host_dir, depth);
    offending = nullptr;
    if (drive == 0) return "no DOS drive letter is free for the Telix directory";
    char dos_dir[pf::max_path];
    if (!dos_directory(host_dir, depth, dos_dir)) {
        offending = host_dir;
        return "the Telix directory's name has a character DOSBox can't take";
    }
    if (!all_dos_name_chars(script_name, std::strlen(script_name))) {
        offending = script_name;
        return "the script name has a character DOSBox cannot take";
    }
    start_command(command, dosbox);
    bool fits = add_argument(command, dosbox) && add_argument(command, "-noautoexec");
    if (const char* refusal = add_mounts(command, drives, drive, host_dir, offending, fits)) return refusal;
    const char change_drive[] = {drive, ':', '\0'};
    char run[sizeof host_program + 3];  // "telix.exe /s"
    std::strcpy(run, host_program);
    std::strcat(run, " /s");
    fits = fits && add_argument(command, "-c") && add_argument(command, change_drive) && add_argument(command, "-c") &&
           add_argument(command, "cd ", dos_dir) && add_argument(command, "-c") &&
           add_argument(command, run, script_name) && add_argument(command, "-c") && add_argument(command, "exit");
    return fits ? nullptr : "the DOSBox command line would be too long";
}

// The first of the parts of text, separated by sep, that is not a DOS 8.3
// name, suffix added to the last.
LongDosName first_long_part(const char* text, char sep, const char* suffix) {
    const char separator[] = {sep, '\0'};
    for (const char* at = text; *at != '\0';) {
        const std::size_t n = std::strcspn(at, separator);
        char name[pf::max_path] = "";
        const bool last = at[n] == '\0';
        std::strncat(name, at, n < sizeof name - 5 ? n : sizeof name - 5);
        if (last) std::strcat(name, suffix);
        if (n > 0 && !is_dos_8_3_name(name, std::strlen(name))) return {at, n, false};
        at += last ? n : n + 1;
    }
    return {nullptr, 0, false};
}

}  // namespace

const char* build_dosbox_command(const char* dosbox, const DriveTable& drives, const char* host_dir,
                                 const char* script_name, Command& command, const char*& offending) {
    const char* refusal = dosbox_command(dosbox, drives, host_dir, script_name, command, offending);
    if (refusal != nullptr) start_command(command, "");  // nothing half-built is left
    return refusal;
}

LongDosName long_dos_name(const DriveTable& drives, const char* host_dir, const char* script_name) {
    std::size_t depth = 0;
    // No drive holding it: the folder itself is mounted, and nothing lies below.
    if (drive_holding(drives, host_dir, depth) != 0) {
        const char* below = host_dir + (depth == 1 ? 0 : depth);
        while (*below == '/') ++below;
        const LongDosName folder = first_long_part(below, '/', "");
        if (folder.at != nullptr) return folder;
    }
    LongDosName part = first_long_part(script_name, '\\', script_extension);
    part.script = part.at != nullptr;
    return part;
}

}  // namespace zarn
