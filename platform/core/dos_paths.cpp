/*
 * Turns DOS paths into host paths through a table of drives filled from DOSBox mount lines.
 * read_mounts walks the configuration and fills the DriveTable; drive_holding searches it for the
 * drive of a host directory, and host_path needs both the table and that letter to build its
 * result. The caller owns the table, the only state they share, and must fill it first. All of it
 * works on text; no directory is looked up.
 */
#include "platform/core/dos_paths.h"

#include <vector>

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
    // An empty word marks the end of the line, though "" in quotes gives one too. A quote that is
    // never closed takes all that is left.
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

// Options of mount that take a value.
bool takes_value(std::string_view option) {
    // Without this list the value would pass for an operand: in "mount -t cdrom d /cd" the word
    // "cdrom" would be read as the drive.
    for (const std::string_view o : {"-t", "-label", "-freesize", "-size", "-usecd", "-ioctl"})
        if (same_word(option, o)) return true;
    return false;
}

// The next word of a mount line that is not an option; false for "-u", which
// unmounts.
bool next_operand(std::string_view& line, std::string_view& word) {
    // Running out of words also ends the loop and returns true with word empty, so callers must
    // check the word itself.
    for (word = next_word(line); !word.empty() && word.front() == '-'; word = next_word(line)) {
        if (same_word(word, "-u")) return false;
        if (takes_value(word)) next_word(line);
    }
    return true;
}

void read_mount_line(std::string_view line, std::string_view home, DriveTable& table) {
    std::string_view command = next_word(line);
    if (!command.empty() && command.front() == '@') command.remove_prefix(1);
    if (!same_word(command, "mount")) return;
    std::string_view drive, dir;
    if (!next_operand(line, drive) || drive.size() != 1 || !is_letter(drive[0])) return;
    // The first mapping of a letter stands: a later mount line for the same drive, or one for a
    // drive the caller had already filled in, changes nothing.
    if (!next_operand(line, dir) || dir.empty() || !table.of(drive[0]).empty()) return;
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
    // The last component has no separator after it, so it is closed here.
    close();
    return out;
}

std::string without_trailing_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool has_drive(std::string_view path) { return path.size() >= 2 && is_letter(path[0]) && path[1] == ':'; }

// Whether the directory root, without a slash at its end, holds path.
bool holds(const std::string& root, std::string_view path) {
    // The test below would look for a slash just after the root, which for "/home" is the "h".
    // That same test keeps "/dos" from holding "/dosbox".
    if (root == "/") return !path.empty() && path[0] == '/';
    return path.substr(0, root.size()) == root && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

// letter must be A to Z in either case, since nothing checks the index into the 26 entries.
const std::string& DriveTable::of(char letter) const { return dirs[upper(letter) - 'A']; }
std::string& DriveTable::of(char letter) { return dirs[upper(letter) - 'A']; }

bool is_dos_path(std::string_view path, bool in_dos_install) {
    if (!in_dos_install || path.empty() || path[0] == '/') return false;
    return has_drive(path) || path.find('\\') != std::string_view::npos;
}

char drive_holding(const DriveTable& table, std::string_view dir) {
    char drive = 0;
    std::size_t depth = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = without_trailing_slash(table.of(letter));
        // Roots that hold the same dir are all beginnings of it, so the longer one is the deeper:
        // for "/home/u/dos/telix", "/home/u/dos" wins over "/home/u". Of two drives with equal
        // roots the earlier letter stays.
        if (root.empty() || !holds(root, dir) || (drive != 0 && root.size() <= depth)) continue;
        drive = letter;
        depth = root.size();
    }
    return drive;
}

void read_mounts(std::string_view conf, std::string_view home, DriveTable& table) {
    bool in_autoexec = false;
    while (!conf.empty()) {
        const std::size_t end = conf.find('\n');
        const std::string_view line = trimmed(conf.substr(0, end));
        conf.remove_prefix(end == std::string_view::npos ? conf.size() : end + 1);
        if (!line.empty() && line.front() == '[') {
            // Any other section header turns this off again, so mount lines outside [autoexec] are
            // ignored.
            in_autoexec = same_word(line, "[autoexec]");
            continue;
        }
        if (in_autoexec) read_mount_line(line, home, table);
    }
}

std::optional<std::string> host_path(std::string_view dos_path, const DriveTable& table, char current_drive) {
    char drive = 0;
    if (has_drive(dos_path)) {
        drive = upper(dos_path[0]);
        dos_path.remove_prefix(2);
    }
    const bool from_root = !dos_path.empty() && dos_path[0] == '\\';
    if (drive == 0 && from_root) drive = upper(current_drive);
    if ((drive == 0 && from_root) || (drive != 0 && table.of(drive).empty())) return std::nullopt;
    // On the current drive a path without a root is from the current directory.
    std::string out;
    // With C the current drive and D at "/d", "D:A" gives "/d/A" and "C:\A" starts at C's root,
    // but "C:A" leaves out empty and gives the relative "A".
    if (drive != 0 && (from_root || drive != upper(current_drive))) out = without_trailing_slash(table.of(drive));
    for (const std::string& part : components(dos_path)) {
        // No second slash is added when the drive's root is "/" itself.
        if (!out.empty() && out.back() != '/') out += '/';
        out += part;
    }
    if (out.empty()) out.push_back('.');  // not "= \".\"", which g++ 12 warns of falsely at -O3
    return out;
}

}  // namespace zarn::dos
