#include "platform/core/dos_paths.h"

namespace zarn::dos {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The next word of line, a double-quoted one whole; the rest stays in line.
std::string_view next_word(std::string_view& line) {
    line = trimmed(line);
    if (line.empty()) return {};
    std::size_t end = 0;
    std::string_view word;
    if (line.front() == '"') {
        end = line.find('"', 1);
        word = line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
        end = line.find_first_of(" \t");
        if (end == std::string_view::npos) end = line.size();
        word = line.substr(0, end);
    }
    line.remove_prefix(end);
    return word;
}

void read_mount_line(std::string_view line, std::string_view home, DriveTable& table) {
    std::string_view command = next_word(line);
    if (!command.empty() && command.front() == '@') command.remove_prefix(1);
    if (!same_word(command, "mount")) return;
    const std::string_view drive = next_word(line);
    if (drive.size() != 1 || !is_letter(drive[0])) return;  // also "mount -u X"
    const std::string_view dir = next_word(line);
    if (dir.empty() || !table.of(drive[0]).empty()) return;
    std::string host(dir);
    if (host[0] == '~') host = std::string(home) + host.substr(1);
    table.of(drive[0]) = host;
}

// The components of a path split at either separator, with "." and ".."
// done, ".." stopping at the top.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    std::string part;
    auto close = [&] {
        if (part == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.push_back(part);
        }
        part.clear();
    };
    for (const char c : path) {
        if (c == '\\' || c == '/') close();
        else part += c;
    }
    close();
    return out;
}

bool is_prefix_dir(const std::string& dir, const std::string& path) {
    if (dir == "/") return true;
    return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

std::string without_trailing_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Characters a DOS command line carries as one word of a file name.
bool dos_name_char(unsigned char c) {
    if (c < 0x21 || c >= 0x7F) return false;
    for (const char bad : {'"', '<', '>', '|', '*', '?', '+', '=', ';', ',', '[', ']'})
        if (c == static_cast<unsigned char>(bad)) return false;
    return true;
}

bool carried_in_quotes(const std::string& host_dir) {
    for (const char c : host_dir)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

const std::string& DriveTable::of(char letter) const { return dirs[upper(letter) - 'A']; }
std::string& DriveTable::of(char letter) { return dirs[upper(letter) - 'A']; }

bool is_dos_path(std::string_view path) {
    return path.find('\\') != std::string_view::npos || (path.size() >= 2 && is_letter(path[0]) && path[1] == ':');
}

void read_mounts(std::string_view conf, std::string_view home, DriveTable& table) {
    bool in_autoexec = false;
    while (!conf.empty()) {
        const std::size_t end = conf.find('\n');
        const std::string_view line = trimmed(conf.substr(0, end));
        conf.remove_prefix(end == std::string_view::npos ? conf.size() : end + 1);
        if (!line.empty() && line.front() == '[') {
            in_autoexec = same_word(line, "[autoexec]");
            continue;
        }
        if (in_autoexec) read_mount_line(line, home, table);
    }
}

std::optional<std::string> host_path(std::string_view dos_path, const DriveTable& table) {
    std::string out;
    if (dos_path.size() >= 2 && is_letter(dos_path[0]) && dos_path[1] == ':') {
        const std::string& root = table.of(dos_path[0]);
        if (root.empty()) return std::nullopt;
        out = without_trailing_slash(root);
        dos_path.remove_prefix(2);
    }
    for (const std::string& part : components(dos_path)) {
        if (!out.empty() && out.back() != '/') out += '/';
        out += part;
    }
    if (out.empty()) out = ".";
    return out;
}

DosboxRun dosbox_run(const std::string& dosbox, const DriveTable& table, const std::string& program_dir,
                     const std::string& argument) {
    DosboxRun run;
    // The drive that holds the program's directory: the deepest one.
    char drive = 0;
    std::size_t depth = 0;
    DriveTable mounts = table;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string dir = without_trailing_slash(table.of(letter));
        if (dir.empty() || !is_prefix_dir(dir, program_dir) || (drive != 0 && dir.size() <= depth)) continue;
        drive = letter;
        depth = dir.size();
    }
    if (drive == 0) {
        for (char letter = 'C'; letter <= 'Z' && drive == 0; ++letter)
            if (table.of(letter).empty()) drive = letter;
        if (drive == 0) return {{}, "no drive letter is free for the Telix directory"};
        mounts.of(drive) = program_dir;
        depth = program_dir.size();
    }
    std::string dos_dir = "\\";
    for (const std::string& part : components(program_dir.substr(depth == 1 ? 0 : depth))) {
        for (const char c : part)
            if (!dos_name_char(static_cast<unsigned char>(c)))
                return {{}, "the Telix directory has a name DOSBox's command line cannot carry: " + part};
        if (dos_dir.size() > 1) dos_dir += '\\';
        dos_dir += part;
    }
    for (std::size_t i = 2; i < argument.size(); ++i)
        if (!dos_name_char(static_cast<unsigned char>(argument[i])))
            return {{}, "the script name holds a character DOSBox's command line cannot carry"};
    run.args = {dosbox, "-noautoexec"};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string& dir = mounts.of(letter);
        if (dir.empty()) continue;
        if (!carried_in_quotes(dir)) return {{}, "a drive's directory holds a character DOSBox cannot be given: " + dir};
        run.args.insert(run.args.end(), {"-c", std::string("mount ") + letter + " \"" + dir + "\""});
    }
    run.args.insert(run.args.end(), {"-c", std::string(1, drive) + ":", "-c", "cd " + dos_dir, "-c",
                                     "telix.exe " + argument, "-c", "exit"});
    return run;
}

}  // namespace zarn::dos
