#include "launcher/options.h"

#include <cstdio>
#include <cstring>

#include "launcher/host_check.h"
#include "launcher/script_selection.h"
#include "launcher/zarn_types.h"
#include "platform/platform.h"

#ifndef ZARN_VERSION
#define ZARN_VERSION "unknown"
#endif

namespace zarn {
namespace {

namespace pf = platform;

enum class Option { help, version, list_scripts };

struct OptionName {
    const char* name;
    Option option;
};

// Every option, in the order the usage line gives them; completion and the
// documentation are checked against that line.
constexpr OptionName options[] = {
    {"--help", Option::help},
    {"-h", Option::help},
    {"--version", Option::version},
    {"--list-scripts", Option::list_scripts},
};

// The start of the help's usage line of the options; the rest, "--help |
// -h | ...", is made from options.
constexpr char usage_of_options[] = "       zarn ";

// "%zu" in a help line stands for the longest script name.
constexpr const char* help_lines[] = {
    "Usage: zarn [SCRIPT [HH:MM]]",
    usage_of_options,
    "",
    "Starts Telix at a time of day with a compiled script: at the launch time zarn",
    "replaces itself with \"telix.exe /sSCRIPT\". Until then it shows a countdown.",
    "",
    "Arguments:",
    "  SCRIPT   the script's bare name, without directory or .slc (at most %zu",
    "           characters); it must exist as SCRIPTDIR + SCRIPT + \".slc\"",
    "  HH:MM    the launch time on the 24-hour clock; 0:0 (midnight) when absent.",
    "           A time already past today means tomorrow; hours of 24 and more and",
    "           minutes of 60 and more carry over. Examples: 6:30 (06:30),",
    "           25:00 (01:00 tomorrow), 0:90 (01:30).",
    "",
    "Options:",
    "  --list-scripts  the scripts of the script directory, one name a line, as",
    "                  SCRIPT takes them (for shell completion)",
    "",
    "Keys while waiting:",
    "  PgUp/PgDn   launch an hour later/earlier",
    "  Up/Down     launch a minute later/earlier",
    "  Alt-S       choose another script (also Esc then S, or Alt-Shift-S)",
    "  Esc         abort",
    "  Ctrl-L      repaint the screen",
    "  Ctrl-Z      stop zarn; fg brings it back",
    "",
    "Row 11 says what keeps the machine from sleeping through the launch: an",
    "alarm that wakes it (root, or CAP_WAKE_ALARM), the login manager holding",
    "sleep off, or a warning that neither could be had.",
    "",
    "Files read, in the current directory:",
    "  telix.exe   must exist; started at the launch time (else found along PATH)",
    "  telix.cnf   its \"scriptdir\" line gives the script directory SCRIPTDIR",
    "",
    "Environment:",
    "  TZ      the local time zone",
    "  PATH    where telix.exe is looked for when it has left the current directory",
    "  TERM    the terminal; not unset or \"dumb\"",
    "  LC_ALL, LC_CTYPE, LANG",
    "          the terminal's character set, for the screen symbols",
    "  ZARN_DRIVE_A ... ZARN_DRIVE_Z",
    "          the host directory of a DOS drive, for DOS paths such as",
    "          C:\\TELIX\\SCRIPTS\\ and for DOSBox's mounts",
    "  ZARN_DOSBOX",
    "          DOSBox, for a DOS telix.exe (else dosbox, else dosbox-x, along PATH)",
    "  ZARN_DOSBOX_CONF",
    "          the DOSBox configuration whose mount lines give the other drives",
    "          (else DOSBox Staging's, 0.74's or DOSBox-X's, the first there is)",
    "  HOME, XDG_CONFIG_HOME",
    "          where those configurations are",
    "  DBUS_SYSTEM_BUS_ADDRESS",
    "          the system bus, where the login manager is asked to hold sleep off",
    "",
    "Exit status: Telix's own once it has started; 0 after an option's answer, and",
    "1 when it could not all be written; 1 on Esc and on every failure (telix.exe",
    "or telix.cnf missing, a name too long, input ended at the script prompt, the",
    "terminal hung up, Telix not startable); 128 + N when ended by signal N (130",
    "for SIGINT, 143 for SIGTERM, 129 for SIGHUP).",
};

// Whether a name can go to a shell's completion: no control byte, C0 or C1,
// raw or in UTF-8.
bool completable(const char* name) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != '\0'; ++c) {
        if (pf::is_control_byte(*c)) return false;
        if (*c == 0xC2 && c[1] >= 0x80 && pf::is_control_byte(c[1])) return false;  // a C1 control in UTF-8
    }
    return true;
}

// What the listing of scripts tests names with.
struct ScriptListing {
    DosInstall install;
    ScriptDir dir;
};

// Prints a name that zarn would take as its script: one the script test
// accepts as it stands on the command line, and that completion can carry.
void print_script(const char* name, void* context) {
    ScriptListing& listing = *static_cast<ScriptListing*>(context);
    if (!completable(name) || std::strlen(name) >= script_name_size) return;
    if (script_exists(listing.install, name, listing.dir) == 1) pf::write_output_line(name);
}

// Ends an answer on standard output: with 1, and the reason on standard
// error, when it could not all be written, as a full disk or a closed pipe
// would have it.
[[noreturn]] void end_answer() {
    if (pf::flush_output()) pf::end_program(0);
    pf::report_error("zarn: write error");
    pf::end_program(1);
}

[[noreturn]] void print_scripts() {
    ScriptListing listing;
    if (!read_script_dir(listing.install, listing.dir)) {
        pf::report_error("zarn: cannot open telix.cnf");
        pf::end_program(1);
    }
    list_scripts(listing.install, listing.dir, print_script, &listing);
    end_answer();
}

void write_usage_of_options() {
    char line[80] = "";
    append_text(line, sizeof line, usage_of_options);
    for (const OptionName& o : options) {
        if (&o != options) append_text(line, sizeof line, " | ");
        append_text(line, sizeof line, o.name);
    }
    pf::write_output_line(line);
}

void write_help_line(const char* line) {
    if (line == usage_of_options) return write_usage_of_options();
    const char* mark = std::strstr(line, "%zu");
    if (mark == nullptr) return pf::write_output_line(line);
    char text[80];
    std::snprintf(text, sizeof text, "%.*s%zu%s", static_cast<int>(mark - line), line, longest_script_name, mark + 3);
    pf::write_output_line(text);
}

[[noreturn]] void answer(Option option) {
    switch (option) {
    case Option::list_scripts: print_scripts();
    case Option::version: pf::write_output_line("zarn " ZARN_VERSION); break;
    case Option::help:
        for (const char* line : help_lines) write_help_line(line);
        break;
    }
    end_answer();
}

}  // namespace

void answer_options(int argc, const char* const argv[]) {
    if (argc < 2) return;
    for (const OptionName& o : options)
        if (std::strcmp(argv[1], o.name) == 0) answer(o.option);
}

}  // namespace zarn
