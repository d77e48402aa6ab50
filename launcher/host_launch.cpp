#include "launcher/host_launch.h"

#include <cstring>

#include "launcher/dosbox_command.h"
#include "launcher/warning.h"
#include "launcher/zarn_types.h"

namespace zarn {
namespace {

namespace pf = platform;
using pf::FileKind;

// "/s", the longest script name, and the terminator.
constexpr std::size_t script_argument_size = 2 + (script_name_size - 1) + 1;

// What a search along PATH looks for, and what it found.
struct ProgramSearch {
    DosInstall& install;
    const char* name;
    pf::FileFacts& facts;
};

bool found_there(const char* candidate, void* context) {
    ProgramSearch& search = *static_cast<ProgramSearch*>(context);
    if (candidate == nullptr) return false;
    examine_file(search.install, candidate, search.facts);
    return search.facts.kind != FileKind::missing;
}

// The first existing file named name: path itself when it holds a slash,
// else along PATH. False, with facts missing, when there is none.
bool find_program(DosInstall& install, const char* name, pf::FileFacts& facts) {
    if (std::strchr(name, '/') != nullptr) {
        examine_file(install, name, facts);
        return facts.kind != FileKind::missing;
    }
    ProgramSearch search{install, name, facts};
    if (pf::search_path(name, found_there, &search)) return true;
    facts = pf::FileFacts{};
    return false;
}

// "./telix.exe": the host in the current directory, never along PATH.
struct HereName {
    char text[2 + sizeof host_program] = "./";
    HereName() { append_text(text, sizeof text, host_program); }
};

// telix.exe in the current directory, else the first one along PATH; the
// search goes on only where no file of that name exists.
bool find_host(DosInstall& install, pf::FileFacts& facts) {
    examine_file(install, HereName().text, facts);
    return facts.kind != FileKind::missing || find_program(install, host_program, facts);
}

// Why a file that is there cannot run, in zarn's words.
const char* why_not_runnable(const pf::FileFacts& facts) {
    if (facts.no_interpreter) return "the interpreter on telix.exe's #! line is missing";
    switch (pf::error_kind(facts.error)) {
    case pf::ErrorKind::is_folder: return "telix.exe is a directory, not a program";
    case pf::ErrorKind::not_permitted: return "telix.exe is not executable; chmod +x telix.exe";
    case pf::ErrorKind::missing: return "telix.exe is a symbolic link to nothing";
    case pf::ErrorKind::other: break;
    }
    return "telix.exe cannot be run";
}

// Why execve is likely to refuse a program it may run, or nullptr.
const char* why_refused(pf::ExecFormat format) {
    switch (format) {
    case pf::ExecFormat::known_or_unread: return nullptr;
    case pf::ExecFormat::empty: return "telix.exe is an empty file, not a program";
    case pf::ExecFormat::unknown: return "telix.exe is neither an ELF program nor a #! script";
    case pf::ExecFormat::elf_other_machine: return "telix.exe is an ELF program for another machine";
    case pf::ExecFormat::elf_other_order: return "telix.exe is an ELF program of the other byte order";
    case pf::ExecFormat::elf_32_bit: return "telix.exe is a 32-bit ELF program this system cannot run";
    case pf::ExecFormat::elf_64_bit: return "telix.exe is a 64-bit ELF program this system cannot run";
    }
    return nullptr;
}

// The program is run even where its head says execve will refuse it: only
// execve knows every format the system takes.
void plan_native(const char* argument, LaunchPlan& plan) {
    start_command(plan.command, plan.host.path);
    plan.runs = add_argument(plan.command, host_program) && add_argument(plan.command, argument);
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
bool find_dosbox(DosInstall& install, pf::FileFacts& facts) {
    const char* named = pf::environment_value("ZARN_DOSBOX");
    const bool found = named != nullptr && *named != '\0'
                           ? find_program(install, named, facts)
                           : find_program(install, "dosbox", facts) || find_program(install, "dosbox-x", facts);
    return found && (facts.kind == FileKind::native || facts.kind == FileKind::script);
}

// Notes a name DOSBox 0.74 cannot reach; DOSBox is still run, as another
// emulator may reach long names. The line names it, cut to fit the row.
void warn_of_long_name(const LongDosName& name, LaunchPlan& plan) {
    if (name.at == nullptr) return;
    plan.warning = "a name on DOSBox's way to Telix is not a DOS 8.3 name";
    char shown[pf::max_path] = "";
    std::strncat(shown, name.at, name.size < sizeof shown - 5 ? name.size : sizeof shown - 5);
    if (name.script) std::strcat(shown, script_extension);
    std::strcpy(plan.offending, shown);
    constexpr std::size_t room = 18;  // what row 22 leaves beside the words
    if (std::strlen(shown) > room) std::strcpy(shown + room - 3, "...");
    std::strcpy(plan.line, warning_prefix);
    std::strcat(plan.line, "DOSBox can't reach ");
    std::strcat(plan.line, shown);
    std::strcat(plan.line, ": not a DOS 8.3 name");
}

// The drives with their folders resolved, as DOSBox is to mount them.
void resolve_drives(const DriveTable& given, DriveTable& resolved) {
    clear_drives(resolved);
    for (char letter = 'A'; letter < 'A' + drive_count; ++letter) {
        const char* dir = drive_folder(given, letter);
        char real[pf::max_path];
        if (dir[0] == '\0') continue;
        if (pf::resolve_path(dir, real, sizeof real)) dir = real;
        set_drive_folder(resolved, letter, dir, std::strlen(dir));
    }
}

void plan_dos(DosInstall& install, const char* script_name, LaunchPlan& plan) {
    pf::FileFacts dosbox;
    if (!find_dosbox(install, dosbox)) {
        plan.warning = "DOS telix.exe needs DOSBox; install it or set ZARN_DOSBOX";
        return;
    }
    char host_dir[pf::max_path];
    directory_of(plan.host.path, host_dir);
    char resolved[pf::max_path];
    if (!pf::resolve_path(host_dir, resolved, sizeof resolved)) {
        plan.warning = "the directory of telix.exe cannot be resolved";
        return;
    }
    DriveTable drives;
    resolve_drives(dos_facts(install).drives, drives);
    const char* offending = nullptr;
    plan.warning = build_dosbox_command(dosbox.path, drives, resolved, script_name, plan.command, offending);
    if (offending != nullptr) append_text(plan.offending, sizeof plan.offending, offending);
    plan.runs = plan.warning == nullptr;
    if (plan.runs) warn_of_long_name(long_dos_name(drives, resolved, script_name), plan);
}

void work_out(DosInstall& install, const char* script_name, LaunchPlan& plan) {
    if (!find_host(install, plan.host)) {
        plan.warning = "there is no telix.exe here or along PATH";
        return;
    }
    char argument[script_argument_size] = "/s";
    append_text(argument, sizeof argument, script_name);  // a script name always fits
    switch (plan.host.kind) {
    case FileKind::native:
    case FileKind::script: plan_native(argument, plan); break;
    case FileKind::dos: plan_dos(install, script_name, plan); break;
    case FileKind::not_runnable:
    case FileKind::missing: plan.warning = why_not_runnable(plan.host); break;
    }
}

// The warning line of words: the prefix and the words, cut to the row.
void warning_line(const char* words, WarningLine& line) {
    std::strcpy(line, warning_prefix);
    std::strncat(line, words, sizeof line - sizeof warning_prefix);
}

}  // namespace

void plan_launch(DosInstall& install, const char* script_name, LaunchPlan& plan) {
    plan.runs = false;
    plan.warning = nullptr;
    plan.line[0] = '\0';
    plan.offending[0] = '\0';
    work_out(install, script_name, plan);
    if (plan.warning != nullptr && plan.line[0] == '\0') warning_line(plan.warning, plan.line);
}

const char* check_launch(DosInstall& install, const char* script_name, WarningLine& line) {
    LaunchPlan plan;
    plan_launch(install, script_name, plan);
    std::strcpy(line, plan.line);
    // What would or may fail says more than a note on where the drives came from.
    if (line[0] == '\0' && dosbox_conf_cut(install))
        warning_line("DOSBox's configuration is over 1 MiB; the rest is unread", line);
    return line[0] != '\0' ? line : nullptr;
}

namespace {

// "zarn: FILE: REASON" on standard error, the file shown as symbols.
void report_file(const char* file, const char* reason) {
    char after[160] = ": ";
    append_text(after, sizeof after, reason);
    pf::write_error_parts("zarn: ", file, after);
}

bool report_missing(const char* candidate, void*) {
    if (candidate != nullptr) {
        report_file(candidate, pf::error_text(pf::missing_error()));
    } else {
        pf::write_error_line("zarn: a PATH entry is too long to be a directory");
    }
    return false;
}

void report_missing_hosts() {
    report_file(HereName().text, pf::error_text(pf::missing_error()));
    pf::search_path(host_program, report_missing, nullptr);
}

// Standard error's account of why nothing ran.
void report_failure(const LaunchPlan& plan, int exec_error) {
    if (exec_error != 0) return report_file(plan.command.program, pf::error_text(exec_error));
    if (plan.host.kind == FileKind::missing) return report_missing_hosts();
    if (plan.host.kind == FileKind::not_runnable) {
        const bool dangling = pf::error_kind(plan.host.error) == pf::ErrorKind::missing && !plan.host.no_interpreter;
        const char* reason = plan.host.no_interpreter ? "the interpreter on its #! line is missing"
                             : dangling              ? "a symbolic link to nothing"
                                                     : pf::error_text(plan.host.error);
        return report_file(plan.host.path, reason);
    }
    // A refusal of zarn's own, in the words of the warning.
    char words[160] = "zarn: ";
    append_text(words, sizeof words, plan.warning);
    if (plan.offending[0] == '\0') return pf::write_error_line(words);
    append_text(words, sizeof words, ": ");
    pf::write_error_parts(words, plan.offending, "");
}

}  // namespace

[[noreturn]] void launch_host(DosInstall& install, const char* script_name) {
    forget_dos_install(install);  // what the drives are now decides too
    LaunchPlan plan;
    plan_launch(install, script_name, plan);
    const int error = plan.runs ? pf::exec_program(plan.command.program, plan.command.argv) : 0;
    pf::write_output_line("\n\n\nUnable to load Telix\a\a\n");
    report_failure(plan, error);
    pf::end_program(1);
}

[[noreturn]] void launch_host(DosInstall& install, const char* script_name, const LaunchPlan& ready) {
    if (ready.runs) pf::exec_program(ready.command.program, ready.command.argv);
    // Things have changed since the plan was made: what they are now decides.
    launch_host(install, script_name);
}

}  // namespace zarn
