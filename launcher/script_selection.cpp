#include "launcher/script_selection.h"

#include <cstring>

namespace zarn {
namespace {

namespace pf = platform;

// Kept: a typed name holds at most 10 characters, fewer than the command
// line takes; the rest of the line waits for the next prompt.
constexpr int typed_name_size = 11;

void write_at(int row, int col, const char* text) {
    pf::set_text_position(row, col);
    pf::write_text(text);
}

// The script prompt: replaces script_name with a typed line.
void ask_for_name(ScriptName& script_name) {
    pf::clear_screen();
    // Kept: the prompt's text as it has always read, "it's" included.
    write_at(5, 9, "Enter the desired script file, WITHOUT it's path or .SLC extension.");
    write_at(7, 15, "Script file ???? ");
    if (!pf::read_line(script_name, typed_name_size)) {
        // At its end standard input would answer every prompt the same way.
        pf::write_error_line("zarn: standard input has ended before a script was chosen");
        pf::end_program(1);
    }
    char* line_feed = std::strchr(script_name, '\n');
    if (line_feed != nullptr) *line_feed = '\0';
}

// Kept: the bells are part of the texts, one before the message and one
// after the request for a key.
void tell_missing(const char* script_name) {
    pf::write_output_line("\a");
    write_at(8, 15, "Script file does not exist: ");
    pf::write_text(script_name);
    pf::set_text_position(9, 15);
    pf::write_output_line("Press any key to continue...\a");
    pf::read_char();
}

}  // namespace

void build_script_path(const char* script_dir, const char* script_name, ScriptPath& path) {
    path[0] = '\0';
    // The sizes of the three buffers make the whole path always fit.
    append_text(path, sizeof path, script_dir);
    append_text(path, sizeof path, script_name);
    append_text(path, sizeof path, script_extension);
}

int script_exists(DosInstall& install, const char* script_name, const char* script_dir) {
    if (script_name[0] == '\\') return 0;
    ScriptPath path;
    build_script_path(script_dir, script_name, path);
    return can_open_for_reading(install, path) ? 1 : 0;
}

int select_script(DosInstall& install, ScriptName& script_name, const char* script_dir, int ask_first) {
    for (bool ask = ask_first != 0;; ask = true) {
        if (ask) ask_for_name(script_name);
        if (script_exists(install, script_name, script_dir) == 1) {
            pf::clear_screen();
            return 0;
        }
        tell_missing(script_name);
    }
}

}  // namespace zarn
