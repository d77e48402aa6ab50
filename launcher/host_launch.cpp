#include "launcher/host_launch.h"

#include <cerrno>
#include <cstring>

#include "launcher/dos_name.h"
#include "launcher/zarn_types.h"

namespace zarn {
namespace {

namespace pf = platform;
using pf::FileKind;

constexpr char host_name[] = "telix.exe";
// "/s", the longest script name, and the terminator.
constexpr std::size_t script_argument_size = 2 + (script_name_size - 1) + 1;

// Joins dir and name with one slash; false when it cannot be a path at all.
bool join(const char* dir, const char* name, char (&out)[pf::max_path]) {
    out[0] = '\0';
    if (!append_text(out, sizeof out, dir)) return false;
    const std::size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] != '/' && !append_text(out, sizeof out, "/")) return false;
    return append_text(out, sizeof out, name);
}

// The first existing file named name: path itself when it holds a slash,
// else along PATH. False, with facts missing, when there is none.
bool find_program(const char* name, pf::FileFacts& facts) {
    if (std::strchr(name, '/') != nullptr) {
        pf::examine_file(name, facts);
        return facts.kind != FileKind::missing;
    }
    const char* rest = pf::environment_value("PATH");
    PathEntry entry;
    while (next_path_entry(rest, entry)) {
        char candidate[pf::max_path];
        if (!entry.fits || !join(entry.dir, name, candidate)) continue;
        pf::examine_file(candidate, facts);
        if (facts.kind != FileKind::missing) return true;
    }
    facts = pf::FileFacts{};
    return false;
}

// telix.exe in the current directory, else the first one along PATH; the
// search goes on only where no file of that name exists.
bool find_host(pf::FileFacts& facts) {
    pf::examine_file("./telix.exe", facts);
    return facts.kind != FileKind::missing || find_program(host_name, facts);
}

bool add_argument(Command& command, const char* first, const char* second = "", const char* third = "") {
    const std::size_t n = std::strlen(first) + std::strlen(second) + std::strlen(third);
    if (command.argc + 2 > static_cast<int>(sizeof command.argv / sizeof *command.argv) ||
        command.used + n + 1 > sizeof command.text)
        return false;
    char* at = command.text + command.used;
    std::strcpy(at, first);
    std::strcat(at, second);
    std::strcat(at, third);
    command.argv[command.argc++] = at;
    command.argv[command.argc] = nullptr;
    command.used += n + 1;
    return true;
}

void start_command(Command& command, const char* program) {
    command.used = 0;
    command.argc = 0;
    command.argv[0] = nullptr;
    command.program[0] = '\0';
    append_text(command.program, sizeof command.program, program);
}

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

// A host directory DOSBox can be given in double quotes.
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

// Whether the directory of n bytes at dir holds path.
bool holds(const char* dir, std::size_t n, const char* path) {
    if (n == 1 && dir[0] == '/') return true;
    return std::strncmp(dir, path, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

// The drive whose directory holds host_dir, the deepest one, and its depth.
char drive_holding(const pf::DriveTable& drives, const char* host_dir, std::size_t& depth) {
    char drive = 0;
    for (int i = 0; i < 26; ++i) {
        const std::size_t n = trimmed_length(drives.dirs[i]);
        if (drives.dirs[i][0] == '\0' || !holds(drives.dirs[i], n, host_dir) || (drive != 0 && n <= depth)) continue;
        drive = static_cast<char>('A' + i);
        depth = n;
    }
    return drive;
}

// host_dir below depth as a DOS directory, "\" and its components joined with
// backslashes; false when a component holds a character DOS cannot take.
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

// Why a file that is there cannot run, in zarn's words.
const char* why_not_runnable(const pf::FileFacts& facts) {
    if (facts.no_interpreter) return "Warning: the interpreter on telix.exe's #! line is missing";
    switch (facts.error) {
    case EISDIR: return "Warning: telix.exe is a directory, not a program";
    case EACCES: return "Warning: telix.exe is not executable; chmod +x telix.exe";
    case ENOENT: return "Warning: telix.exe is a symbolic link to nothing";
    default: return "Warning: telix.exe cannot be run";
    }
}

// Why execve is likely to refuse a program it may run, or nullptr.
const char* why_refused(pf::ExecFormat format) {
    switch (format) {
    case pf::ExecFormat::known_or_unread: return nullptr;
    case pf::ExecFormat::empty: return "Warning: telix.exe is an empty file, not a program";
    case pf::ExecFormat::unknown: return "Warning: telix.exe is neither an ELF program nor a #! script";
    case pf::ExecFormat::elf_other_machine: return "Warning: telix.exe is an ELF program for another machine";
    case pf::ExecFormat::elf_other_order: return "Warning: telix.exe is an ELF program of the other byte order";
    case pf::ExecFormat::elf_32_bit: return "Warning: telix.exe is a 32-bit ELF program this system cannot run";
    case pf::ExecFormat::elf_64_bit: return "Warning: telix.exe is a 64-bit ELF program this system cannot run";
    }
    return nullptr;
}

// The program is run even where its head says execve will refuse it: only
// execve knows every format the system takes.
void plan_native(const char* argument, LaunchPlan& plan) {
    start_command(plan.command, plan.host.path);
    plan.runs = add_argument(plan.command, host_name) && add_argument(plan.command, argument);
    if (plan.runs && plan.host.kind == FileKind::native) plan.warning = why_refused(plan.host.format);
}

// The directory part of path, "." when it has none.
void directory_of(const char* path, char (&out)[pf::max_path]) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(out, ".");
        return;
    }
    const std::size_t n = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(out, path, n);
    out[n] = '\0';
}

// The emulator: ZARN_DOSBOX, else dosbox along PATH, else dosbox-x.
bool find_dosbox(pf::FileFacts& facts) {
    const char* named = pf::environment_value("ZARN_DOSBOX");
    const bool found = named != nullptr && *named != '\0' ? find_program(named, facts)
                                                          : find_program("dosbox", facts) || find_program("dosbox-x", facts);
    return found && (facts.kind == FileKind::native || facts.kind == FileKind::script);
}

// Notes a name DOSBox 0.74 cannot reach; DOSBox is still run, as another
// emulator may reach long names. The line names it, cut to fit the row.
void warn_of_long_name(const LongDosName& name, LaunchPlan& plan) {
    if (name.at == nullptr) return;
    plan.warning = "Warning: a name on DOSBox's way to Telix is not a DOS 8.3 name";
    char shown[pf::max_path] = "";
    std::strncat(shown, name.at, name.size < sizeof shown - 5 ? name.size : sizeof shown - 5);
    if (name.script) std::strcat(shown, ".slc");
    std::strcpy(plan.offending, shown);
    constexpr std::size_t room = 18;  // what row 22 leaves beside the words
    if (std::strlen(shown) > room) std::strcpy(shown + room - 3, "...");
    std::strcpy(plan.line, "Warning: DOSBox can't reach ");
    std::strcat(plan.line, shown);
    std::strcat(plan.line, ": not a DOS 8.3 name");
}

void plan_dos(const char* script_name, LaunchPlan& plan) {
    pf::FileFacts dosbox;
    if (!find_dosbox(dosbox)) {
        plan.warning = "Warning: DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX";
        return;
    }
    char host_dir[pf::max_path];
    directory_of(plan.host.path, host_dir);
    char resolved[pf::max_path];
    if (!pf::resolve_path(host_dir, resolved, sizeof resolved)) {
        plan.warning = "Warning: the directory of telix.exe cannot be resolved";
        return;
    }
    pf::DriveTable drives;
    pf::read_drive_table(drives);
    for (char(&dir)[pf::max_path] : drives.dirs) {
        char real[pf::max_path];
        if (dir[0] != '\0' && pf::resolve_path(dir, real, sizeof real)) std::strcpy(dir, real);
    }
    const char* offending = nullptr;
    plan.warning = build_dosbox_command(dosbox.path, drives, resolved, script_name, plan.command, offending);
    if (offending != nullptr) append_text(plan.offending, sizeof plan.offending, offending);
    plan.runs = plan.warning == nullptr;
    if (plan.runs) warn_of_long_name(long_dos_name(drives, resolved, script_name), plan);
}

}  // namespace

bool next_path_entry(const char*& rest, PathEntry& entry) {
    if (rest == nullptr) return false;
    const char* end = std::strchr(rest, ':');
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - rest) : std::strlen(rest);
    entry.fits = n < sizeof entry.dir;
    if (n == 0) {
        std::strcpy(entry.dir, ".");
    } else if (entry.fits) {
        std::memcpy(entry.dir, rest, n);
        entry.dir[n] = '\0';
    } else {
        entry.dir[0] = '\0';
    }
    rest = end != nullptr ? end + 1 : nullptr;
    return true;
}

namespace {

const char* dosbox_command(const char* dosbox, const pf::DriveTable& drives, const char* host_dir,
                           const char* script_name, Command& command, const char*& offending) {
    pf::DriveTable mounts = drives;
    std::size_t depth = 0;
    char drive = drive_holding(drives, host_dir, depth);
    for (int i = 2; i < 26 && drive == 0; ++i) {
        if (drives.dirs[i][0] != '\0') continue;
        drive = static_cast<char>('A' + i);
        std::strcpy(mounts.dirs[i], host_dir);
        depth = trimmed_length(host_dir);
    }
    offending = nullptr;
    if (drive == 0) return "Warning: no DOS drive letter is free for the Telix directory";
    char dos_dir[pf::max_path];
    if (!dos_directory(host_dir, depth, dos_dir)) {
        offending = host_dir;
        return "Warning: the Telix directory's name has a character DOSBox can't take";
    }
    if (!all_dos_name_chars(script_name, std::strlen(script_name))) {
        offending = script_name;
        return "Warning: the script name has a character DOSBox cannot take";
    }
    start_command(command, dosbox);
    bool fits = add_argument(command, dosbox) && add_argument(command, "-noautoexec");
    for (int i = 0; i < 26 && fits; ++i) {
        const char* dir = drives.dirs[i][0] != '\0' ? drives.dirs[i] : mounts.dirs[i];
        if (dir[0] == '\0') continue;
        if (!carried_in_quotes(dir)) {
            offending = dir;
            return "Warning: a DOS drive's directory has a character DOSBox can't take";
        }
        const char mount[] = {'m', 'o', 'u', 'n', 't', ' ', static_cast<char>('A' + i), ' ', '"', '\0'};
        fits = add_argument(command, "-c") && add_argument(command, mount, dir, "\"");
    }
    const char change_drive[] = {drive, ':', '\0'};
    fits = fits && add_argument(command, "-c") && add_argument(command, change_drive) && add_argument(command, "-c") &&
           add_argument(command, "cd ", dos_dir) && add_argument(command, "-c") &&
           add_argument(command, "telix.exe /s", script_name) && add_argument(command, "-c") &&
           add_argument(command, "exit");
    return fits ? nullptr : "Warning: the DOSBox command line would be too long";
}

}  // namespace

const char* build_dosbox_command(const char* dosbox, const pf::DriveTable& drives, const char* host_dir,
                                 const char* script_name, Command& command, const char*& offending) {
    const char* refusal = dosbox_command(dosbox, drives, host_dir, script_name, command, offending);
    if (refusal != nullptr) start_command(command, "");  // nothing half-built is left
    return refusal;
}

namespace {

void work_out(const char* script_name, LaunchPlan& plan) {
    if (!find_host(plan.host)) {
        plan.warning = "Warning: there is no telix.exe here or along PATH";
        return;
    }
    char argument[script_argument_size] = "/s";
    append_text(argument, sizeof argument, script_name);  // a script name always fits
    switch (plan.host.kind) {
    case FileKind::native:
    case FileKind::script: plan_native(argument, plan); break;
    case FileKind::dos: plan_dos(script_name, plan); break;
    case FileKind::not_runnable:
    case FileKind::missing: plan.warning = why_not_runnable(plan.host); break;
    }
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

LongDosName long_dos_name(const pf::DriveTable& drives, const char* host_dir, const char* script_name) {
    std::size_t depth = 0;
    // No drive holding it: the directory itself is mounted, and nothing lies below.
    if (drive_holding(drives, host_dir, depth) != 0) {
        const char* below = host_dir + (depth == 1 ? 0 : depth);
        while (*below == '/') ++below;
        const LongDosName folder = first_long_part(below, '/', "");
        if (folder.at != nullptr) return folder;
    }
    LongDosName part = first_long_part(script_name, '\\', ".slc");
    part.script = part.at != nullptr;
    return part;
}

void plan_launch(const char* script_name, LaunchPlan& plan) {
    plan.runs = false;
    plan.warning = nullptr;
    plan.line[0] = '\0';
    plan.offending[0] = '\0';
    work_out(script_name, plan);
    if (plan.warning != nullptr && plan.line[0] == '\0') append_text(plan.line, sizeof plan.line, plan.warning);
}

const char* check_launch(const char* script_name, WarningLine& line) {
    LaunchPlan plan;
    plan_launch(script_name, plan);
    std::strcpy(line, plan.line);
    // What would or may fail says more than a note on where the drives came from.
    if (line[0] == '\0' && pf::dosbox_conf_cut())
        append_text(line, sizeof line, "Warning: DOSBox's configuration is over 1 MiB; the rest is unread");
    return line[0] != '\0' ? line : nullptr;
}

namespace {

// "zarn: FILE: REASON" on standard error, the file shown as symbols.
void report_file(const char* file, const char* reason) {
    char after[160] = ": ";
    append_text(after, sizeof after, reason);
    pf::write_error_parts("zarn: ", file, after);
}

void report_missing_hosts() {
    report_file("./telix.exe", pf::error_text(ENOENT));
    const char* rest = pf::environment_value("PATH");
    PathEntry entry;
    while (next_path_entry(rest, entry)) {
        char candidate[pf::max_path];
        if (entry.fits && join(entry.dir, host_name, candidate)) {
            report_file(candidate, pf::error_text(ENOENT));
        } else {
            pf::write_error_line("zarn: a PATH entry is too long to be a directory");
        }
    }
}

// Standard error's account of why nothing ran.
void report_failure(const LaunchPlan& plan, int exec_error) {
    if (exec_error != 0) return report_file(plan.command.program, pf::error_text(exec_error));
    if (plan.host.kind == FileKind::missing) return report_missing_hosts();
    if (plan.host.kind == FileKind::not_runnable) {
        const bool dangling = plan.host.error == ENOENT && !plan.host.no_interpreter;
        const char* reason = plan.host.no_interpreter ? "the interpreter on its #! line is missing"
                             : dangling              ? "a symbolic link to nothing"
                                                     : pf::error_text(plan.host.error);
        return report_file(plan.host.path, reason);
    }
    // A refusal of zarn's own, in the words of the warning.
    char words[160] = "zarn: ";
    append_text(words, sizeof words, plan.warning + std::strlen("Warning: "));
    if (plan.offending[0] == '\0') return pf::write_error_line(words);
    append_text(words, sizeof words, ": ");
    pf::write_error_parts(words, plan.offending, "");
}

}  // namespace

[[noreturn]] void launch_host(const char* script_name) {
    pf::forget_drive_table();  // what the drives are now decides too
    LaunchPlan plan;
    plan_launch(script_name, plan);
    const int error = plan.runs ? pf::exec_program(plan.command.program, plan.command.argv) : 0;
    pf::write_output_line("\n\n\nUnable to load Telix\a\a\n");
    report_failure(plan, error);
    pf::end_program(1);
}

[[noreturn]] void launch_host(const char* script_name, const LaunchPlan& ready) {
    if (ready.runs) pf::exec_program(ready.command.program, ready.command.argv);
    // Things have changed since the plan was made: what they are now decides.
    launch_host(script_name);
}

}  // namespace zarn
