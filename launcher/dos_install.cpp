#include "launcher/dos_install.h"

#include <algorithm>
#include <cstring>

namespace zarn {
namespace {

namespace pf = platform;

using Path = char[pf::max_path];

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The part of s from pos, at most n long; the empty text past its end. Unlike
// substr it never throws, so that zarn needs no C++ runtime.
std::string_view part(std::string_view s, std::size_t pos, std::size_t n = std::string_view::npos) {
    if (pos > s.size()) return {};
    return {s.data() + pos, std::min(n, s.size() - pos)};
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Joins the parts into out; false when they do not fit.
bool compose(Path& out, std::string_view first, std::string_view second = {}, std::string_view third = {}) {
    if (first.size() + second.size() + third.size() >= sizeof out) return false;
    char* at = out;
    for (const std::string_view part : {first, second, third}) {
        part.copy(at, part.size());
        at += part.size();
    }
    *at = '\0';
    return true;
}

std::string_view variable(const char* name) {
    const char* value = pf::environment_value(name);
    return value != nullptr ? value : "";
}

}  // namespace

void clear_drives(DriveTable& table) {
    std::memset(table.at, 0, sizeof table.at);
    table.used = 0;
}

const char* drive_folder(const DriveTable& table, char letter) {
    const std::uint16_t at = table.at[upper(letter) - 'A'];
    return at == 0 ? "" : table.text + (at - 1);
}

bool set_drive_folder(DriveTable& table, char letter, const char* dir, std::size_t n) {
    std::uint16_t& at = table.at[upper(letter) - 'A'];
    if (at != 0 || n == 0 || n >= pf::max_path || table.used + n + 1 > sizeof table.text) return false;
    std::memcpy(table.text + table.used, dir, n);
    table.text[table.used + n] = '\0';
    at = static_cast<std::uint16_t>(table.used + 1);
    table.used += n + 1;
    return true;
}

// The grammar of DOSBox's mount lines.
namespace {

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
        word = part(line, 1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
        end = line.find_first_of(" \t");
        if (end == std::string_view::npos) end = line.size();
        word = part(line, 0, end);
    }
    line.remove_prefix(end);
    return word;
}

// Options of mount that take a value.
bool takes_value(std::string_view option) {
    for (const std::string_view o : {"-t", "-label", "-freesize", "-size", "-usecd", "-ioctl"})
        if (same_ignoring_case(option, o)) return true;
    return false;
}

// The next word of a mount line that is not an option; false for "-u", which
// unmounts.
bool next_operand(std::string_view& line, std::string_view& word) {
    for (word = next_word(line); !word.empty() && word.front() == '-'; word = next_word(line)) {
        if (same_ignoring_case(word, "-u")) return false;
        if (takes_value(word)) next_word(line);
    }
    return true;
}

void read_mount_line(std::string_view line, std::string_view home, DriveTable& table) {
    std::string_view command = next_word(line);
    if (!command.empty() && command.front() == '@') command.remove_prefix(1);
    if (!same_ignoring_case(command, "mount")) return;
    std::string_view drive, dir;
    if (!next_operand(line, drive) || drive.size() != 1 || !is_letter(drive[0])) return;
    if (!next_operand(line, dir) || dir.empty() || drive_folder(table, drive[0])[0] != '\0') return;
    Path host;
    const bool fits = dir[0] == '~' ? compose(host, home, part(dir, 1)) : compose(host, dir);
    if (fits) set_drive_folder(table, drive[0], host, std::strlen(host));
}

// Takes one line of the configuration, its line feed gone.
void read_conf_line(std::string_view line, std::string_view home, bool& in_autoexec, DriveTable& table) {
    line = trimmed(line);
    if (!line.empty() && line.front() == '[') {
        in_autoexec = same_ignoring_case(line, "[autoexec]");
        return;
    }
    if (in_autoexec) read_mount_line(line, home, table);
}

}  // namespace

void read_mounts(std::string_view conf, const char* home, DriveTable& table) {
    bool in_autoexec = false;
    while (!conf.empty()) {
        const std::size_t end = conf.find('\n');
        read_conf_line(part(conf, 0, end), home, in_autoexec, table);
        conf.remove_prefix(end == std::string_view::npos ? conf.size() : end + 1);
    }
}

// Where the configuration is and how much of it counts.
namespace {

// The configuration read line by line, up to its cap.
struct ConfReader {
    ConfReader(std::string_view home_dir, DriveTable& drives) : home(home_dir), table(drives) {}

    std::string_view home;
    DriveTable& table;
    bool in_autoexec = false;
    char line[2 * pf::max_path];
    std::size_t length = 0;
    bool overlong = false;  // a line longer than any mount line DOSBox takes is left out

    void take(char c) {
        if (c != '\n') {
            if (length < sizeof line) line[length++] = c; else overlong = true;
            return;
        }
        end_line();
    }
    void end_line() {
        if (!overlong) read_conf_line(std::string_view(line, length), home, in_autoexec, table);
        length = 0;
        overlong = false;
    }
};

// Reads the mount lines of the first dosbox_conf_cap bytes of a regular
// file; true when it is longer, whose line cut by the cap then does not count.
bool read_conf(const char* path, std::string_view home, DriveTable& table) {
    pf::DataFile* file = pf::open_data_file(path);
    if (file == nullptr) return false;
    ConfReader reader(home, table);
    char chunk[4096];
    bool cut = false;
    for (std::size_t total = 0; !cut && total <= dosbox_conf_cap;) {
        const std::size_t n = pf::read_data(file, chunk, sizeof chunk);
        if (n == 0) break;
        for (std::size_t i = 0; i < n && !cut; ++i) {
            cut = total + i == dosbox_conf_cap;  // a byte beyond the cap
            if (!cut) reader.take(chunk[i]);
        }
        total += n;
    }
    pf::close_data_file(file);
    if (!cut && reader.length > 0) reader.end_line();
    return cut;
}

// The newest regular file in a folder whose name begins with a prefix and
// ends in ".conf"; the later path in byte order when two are as new.
struct NewestConf {
    const char* dir;
    std::string_view prefix;
    Path path = "";
    std::int64_t modified = 0;
};

void consider_conf(const char* name, void* context) {
    NewestConf& newest = *static_cast<NewestConf*>(context);
    const std::string_view n = name;
    constexpr std::string_view suffix = ".conf";
    if (part(n, 0, newest.prefix.size()) != newest.prefix || n.size() < newest.prefix.size() + suffix.size() ||
        part(n, n.size() - suffix.size()) != suffix)
        return;
    Path path;
    if (!compose(path, newest.dir, "/", n)) return;
    const pf::PathFacts facts = pf::path_facts(path);
    if (facts.kind != pf::PathKind::regular) return;
    if (newest.path[0] == '\0' || facts.modified > newest.modified ||
        (facts.modified == newest.modified && std::strcmp(path, newest.path) > 0)) {
        std::strcpy(newest.path, path);
        newest.modified = facts.modified;
    }
}

bool newest_conf(std::string_view dir_first, std::string_view dir_rest, std::string_view prefix, Path& out) {
    NewestConf newest{nullptr, prefix};
    Path dir;
    if (!compose(dir, dir_first, dir_rest)) return false;
    newest.dir = dir;
    pf::list_folder(dir, consider_conf, &newest);
    return newest.path[0] != '\0' && compose(out, newest.path);
}

// The DOSBox configuration whose mounts count: the one ZARN_DOSBOX_CONF
// names, else the first that exists of DOSBox Staging's, DOSBox 0.74's
// newest and DOSBox-X's newest; false when there is none.
bool dosbox_conf(Path& out) {
    const std::string_view named = variable("ZARN_DOSBOX_CONF");
    if (!named.empty()) return compose(out, named);
    const std::string_view home = variable("HOME");
    Path config_home;
    const std::string_view xdg = variable("XDG_CONFIG_HOME");
    if (!(xdg.empty() ? compose(config_home, home, "/.config") : compose(config_home, xdg))) return false;
    if (compose(out, config_home, "/dosbox/dosbox-staging.conf") && pf::path_exists(out)) return true;
    if (newest_conf(home, "/.dosbox", "dosbox-", out)) return true;
    return newest_conf(config_home, "/dosbox-x", "dosbox-x", out);
}

// The drive whose folder holds the current folder, both resolved; 0 for none.
char current_drive(const DriveTable& table) {
    Path here;
    if (!pf::resolve_path(".", here, sizeof here)) return 0;
    DriveTable resolved;
    clear_drives(resolved);
    for (char letter = 'A'; letter < 'A' + drive_count; ++letter) {
        Path dir;
        const char* given = drive_folder(table, letter);
        if (given[0] != '\0' && pf::resolve_path(given, dir, sizeof dir))
            set_drive_folder(resolved, letter, dir, std::strlen(dir));
    }
    std::size_t depth = 0;
    return drive_holding(resolved, here, depth);
}

// The file a host path stands for, each part that is not there by its exact
// name matched without regard to case.
bool find_ignoring_case(const char* wanted, Path& found);

void read_facts(DosInstall& install) {
    clear_drives(install.drives);
    install.conf_cut = false;
    for (char letter = 'A'; letter < 'A' + drive_count; ++letter) {
        const char name[] = {'Z', 'A', 'R', 'N', '_', 'D', 'R', 'I', 'V', 'E', '_', letter, '\0'};
        const char* dir = pf::environment_value(name);
        if (dir != nullptr) set_drive_folder(install.drives, letter, dir, std::strlen(dir));
    }
    Path conf;
    if (dosbox_conf(conf)) install.conf_cut = read_conf(conf, variable("HOME"), install.drives);
    install.current_drive = current_drive(install.drives);
    install.dos = install.current_drive != 0;
    if (!install.dos) {  // the name of telix.exe holds no DOS path
        Path found;
        pf::FileFacts telix;
        pf::examine_file(find_ignoring_case(host_program, found) ? found : host_program, telix);
        install.dos = telix.kind == pf::FileKind::dos;
    }
}

}  // namespace

void forget_dos_install(DosInstall& install) { install.known = false; }

const DosInstall& dos_facts(DosInstall& install) {
    if (!install.known) {
        read_facts(install);
        install.known = true;
    }
    return install;
}

bool dosbox_conf_cut(const DosInstall& install) { return install.known && install.conf_cut; }

// DOS paths and their host paths.
namespace {

bool has_drive(const char* path) { return is_letter(path[0]) && path[1] == ':'; }

// The length of dir without slashes at its end, "/" kept.
std::size_t trimmed_length(const char* dir) {
    std::size_t n = std::strlen(dir);
    while (n > 1 && dir[n - 1] == '/') --n;
    return n;
}

// Whether the folder of n bytes at dir holds path.
bool holds(const char* dir, std::size_t n, const char* path) {
    if (n == 1 && dir[0] == '/') return path[0] == '/';
    return std::strncmp(dir, path, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

// Adds one part of a path to out, whose first base bytes stay: "." does
// nothing, and ".." takes off the part before it.
bool add_part(Path& out, std::size_t& length, std::size_t base, std::string_view part) {
    if (part.empty() || part == ".") return true;
    if (part == "..") {
        while (length > base && out[length - 1] != '/') --length;
        if (length > base) --length;  // the slash before it
        out[length] = '\0';
        return true;
    }
    const bool slash = length > 0 && out[length - 1] != '/';
    if (length + (slash ? 1 : 0) + part.size() >= sizeof out) return false;
    if (slash) out[length++] = '/';
    part.copy(out + length, part.size());
    length += part.size();
    out[length] = '\0';
    return true;
}

bool read_as_dos(DosInstall& install, const char* path) {
    return is_dos_path(path, true) && dos_facts(install).dos;
}

}  // namespace

bool is_dos_path(const char* path, bool in_dos_install) {
    if (!in_dos_install || path[0] == '\0' || path[0] == '/') return false;
    return has_drive(path) || std::strchr(path, '\\') != nullptr;
}

char drive_holding(const DriveTable& table, const char* dir, std::size_t& depth) {
    char drive = 0;
    for (char letter = 'A'; letter < 'A' + drive_count; ++letter) {
        const char* root = drive_folder(table, letter);
        const std::size_t n = trimmed_length(root);
        if (root[0] == '\0' || !holds(root, n, dir) || (drive != 0 && n <= depth)) continue;
        drive = letter;
        depth = n;
    }
    return drive;
}

bool host_path(const char* dos_path, const DriveTable& table, char current_drive, Path& out) {
    char drive = 0;
    if (has_drive(dos_path)) {
        drive = upper(dos_path[0]);
        dos_path += 2;
    }
    const bool from_root = dos_path[0] == '\\';
    if (drive == 0 && from_root) drive = upper(current_drive);
    if ((drive == 0 && from_root) || (drive != 0 && drive_folder(table, drive)[0] == '\0')) return false;
    // On the current drive a path without a root is from the current folder.
    std::size_t length = 0;
    out[0] = '\0';
    if (drive != 0 && (from_root || drive != upper(current_drive))) {
        const char* root = drive_folder(table, drive);
        length = trimmed_length(root);
        std::memcpy(out, root, length);
        out[length] = '\0';
    }
    const std::size_t base = length;
    for (const char* at = dos_path;; ++at) {
        const std::size_t n = std::strcspn(at, "\\/");
        if (!add_part(out, length, base, std::string_view(at, n))) return false;
        at += n;
        if (*at == '\0') break;
    }
    if (length == 0) std::strcpy(out, ".");
    return true;
}

// Names found as DOS finds them.
namespace {

// The entry of a folder named like name without regard to case: the first
// in byte order when there are several.
struct CaseMatch {
    std::string_view name;
    Path found = "";
};

void consider_match(const char* entry, void* context) {
    CaseMatch& match = *static_cast<CaseMatch*>(context);
    if (!same_ignoring_case(entry, match.name)) return;
    if (match.found[0] == '\0' || std::strcmp(entry, match.found) < 0) compose(match.found, entry);
}

bool find_ignoring_case(const char* wanted, Path& found) {
    if (pf::path_exists(wanted)) return compose(found, wanted);
    Path so_far;
    std::size_t length = wanted[0] == '/' ? 1 : 0;
    std::strcpy(so_far, wanted[0] == '/' ? "/" : "");
    for (const char* at = wanted; *at != '\0';) {
        const std::size_t n = std::strcspn(at, "/");
        const std::string_view part(at, n);
        at += at[n] == '\0' ? n : n + 1;
        if (n == 0) continue;
        Path exact;
        if (!compose(exact, so_far, part)) return false;
        CaseMatch match{part};
        if (!pf::path_exists(exact)) {
            pf::list_folder(length == 0 ? "." : so_far, consider_match, &match);
            if (match.found[0] == '\0') return false;
        }
        const std::string_view actual = match.found[0] != '\0' ? std::string_view(match.found) : part;
        if (!compose(exact, so_far, actual, "/")) return false;
        std::strcpy(so_far, exact);
        length = std::strlen(so_far);
    }
    if (length > 1) so_far[length - 1] = '\0';
    return compose(found, so_far) && pf::path_exists(found);
}

}  // namespace

bool find_file(DosInstall& install, const char* path, Path& found) {
    if (pf::path_exists(path)) return compose(found, path);
    if (!read_as_dos(install, path)) return find_ignoring_case(path, found);
    const DosInstall& dos = dos_facts(install);
    Path host;
    return host_path(path, dos.drives, dos.current_drive, host) && find_ignoring_case(host, found);
}

bool path_exists(DosInstall& install, const char* path) {
    Path found;
    return find_file(install, path, found);
}

bool can_open_for_reading(DosInstall& install, const char* path) {
    Path found;
    return find_file(install, path, found) && pf::can_open_for_reading(found);
}

pf::TextFile* open_text_file(DosInstall& install, const char* path) {
    Path found;
    return pf::open_text_file(find_file(install, path, found) ? found : path);
}

void examine_file(DosInstall& install, const char* path, pf::FileFacts& facts) {
    Path found;
    pf::examine_file(find_file(install, path, found) ? found : path, facts);
}

// The scripts of a folder, in byte order.
namespace {

// One pass over the folder for the least NAME after the one visited last.
struct ScriptPass {
    std::string_view start;  // what names must begin with, in any case
    const char* after;       // nullptr on the first pass
    Path least = "";
    bool found = false;
};

void consider_script(const char* entry, void* context) {
    ScriptPass& pass = *static_cast<ScriptPass*>(context);
    const std::string_view name = entry;
    const std::size_t ext = sizeof script_extension - 1;
    if (name.size() <= ext || !same_ignoring_case(part(name, name.size() - ext), script_extension) ||
        name.size() < pass.start.size() + ext || !same_ignoring_case(part(name, 0, pass.start.size()), pass.start))
        return;
    Path script;
    if (!compose(script, part(name, pass.start.size(), name.size() - pass.start.size() - ext))) return;
    if (pass.after != nullptr && std::strcmp(script, pass.after) <= 0) return;
    if (!pass.found || std::strcmp(script, pass.least) < 0) std::strcpy(pass.least, script);
    pass.found = true;
}

}  // namespace

void list_scripts(DosInstall& install, const char* script_dir, void (*visit)(const char* name, void* context),
                  void* context) {
    // The folder part of the prefix, and what names must begin with; the
    // folder keeps its own form, so that a DOS one maps through its drive.
    const char* slash = nullptr;
    for (const char* c = script_dir; *c != '\0'; ++c)
        if (*c == '/' || (*c == '\\' && read_as_dos(install, script_dir))) slash = c;
    Path dir;
    if (!compose(dir, slash == nullptr ? std::string_view(".") : std::string_view(script_dir, slash - script_dir + 1)))
        return;
    Path found;
    if (!find_file(install, dir, found)) return;
    Path last = "";
    for (bool first = true;; first = false) {
        ScriptPass pass{slash == nullptr ? script_dir : slash + 1, first ? nullptr : last};
        if (!pf::list_folder(found, consider_script, &pass) || !pass.found) return;
        std::strcpy(last, pass.least);
        visit(last, context);
    }
}

}  // namespace zarn
