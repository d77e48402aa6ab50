// Files as DOS names them: names matched without regard to case, and DOS
// paths through the drive table.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/dos_paths.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace posix {
namespace {

bool exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

bool same_ignoring_case(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// Whether text begins with prefix, without regard to case.
bool same_prefix_ignoring_case(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && same_ignoring_case(prefix.c_str(), text.substr(0, prefix.size()));
}

// The entry of dir named like name without regard to case: the first in
// byte order when there are several.
bool match_in(const std::string& dir, const std::string& name, std::string& found) {
    DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return false;
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(listing))
        if (same_ignoring_case(entry->d_name, name)) matches.push_back(entry->d_name);
    closedir(listing);
    if (matches.empty()) return false;
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The newest file in dir whose name begins with prefix and ends in ".conf".
std::string newest_conf(const std::string& dir, const std::string& prefix) {
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) return {};
    std::string newest;
    time_t newest_time = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 5 ||
            name.compare(name.size() - 5, 5, ".conf") != 0)
            continue;
        const std::string path = dir + "/" + name;
        struct stat status {};
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (newest.empty() || status.st_mtime > newest_time || (status.st_mtime == newest_time && path > newest)) {
            newest = path;
            newest_time = status.st_mtime;
        }
    }
    closedir(listing);
    return newest;
}

// The DOSBox configuration whose mounts count: the one ZARN_DOSBOX_CONF
// names, else the first that exists of DOSBox Staging's, DOSBox 0.74's
// newest and DOSBox-X's newest.
std::string dosbox_conf() {
    const std::string named = variable("ZARN_DOSBOX_CONF");
    if (!named.empty()) return named;
    const std::string home = variable("HOME");
    std::string config_home = variable("XDG_CONFIG_HOME");
    if (config_home.empty()) config_home = home + "/.config";
    const std::string staging = config_home + "/dosbox/dosbox-staging.conf";
    if (exists(staging)) return staging;
    const std::string classic = newest_conf(home + "/.dosbox", "dosbox-");
    if (!classic.empty()) return classic;
    return newest_conf(config_home + "/dosbox-x", "dosbox-x");
}

// The first dosbox_conf_cap bytes of a regular file, and when it is longer,
// cut back to the last whole line in them, with cut set; nothing for a file
// that is not a regular one (a FIFO, a device).
std::string conf_head(const std::string& path, bool& cut) {
    std::string text;
    cut = false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.resize(dosbox_conf_cap + 1);  // one byte more tells a longer file
        std::size_t got = 0;
        for (ssize_t n; got < text.size() && (n = read(fd, text.data() + got, text.size() - got)) > 0;)
            got += static_cast<std::size_t>(n);
        text.resize(got);
    }
    close(fd);
    if (text.size() > dosbox_conf_cap) {
        cut = true;
        const std::size_t last = text.rfind('\n', dosbox_conf_cap - 1);
        text.resize(last == std::string::npos ? 0 : last + 1);
    }
    return text;
}

// The drive whose directory holds the current directory, both resolved; 0
// for none.
char current_drive(const dos::DriveTable& table) {
    char here[PATH_MAX];
    if (realpath(".", here) == nullptr) return 0;
    dos::DriveTable resolved;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char dir[PATH_MAX];
        if (!table.of(letter).empty() && realpath(table.of(letter).c_str(), dir) != nullptr) resolved.of(letter) = dir;
    }
    return dos::drive_holding(resolved, here);
}

DosSetup read_dos_setup() {
    DosSetup setup;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char name[] = {'Z', 'A', 'R', 'N', '_', 'D', 'R', 'I', 'V', 'E', '_', letter, '\0'};
        if (const char* dir = std::getenv(name); dir != nullptr && *dir != '\0') setup.table.of(letter) = dir;
    }
    const std::string conf = dosbox_conf();
    if (!conf.empty()) dos::read_mounts(conf_head(conf, setup.conf_cut), variable("HOME"), setup.table);
    setup.current_drive = current_drive(setup.table);
    FileFacts telix;
    if (setup.current_drive == 0) examine_file("telix.exe", telix);  // its name holds no DOS path
    setup.dos_install = setup.current_drive != 0 || telix.kind == FileKind::dos;
    return setup;
}

// The setup read last, and whether it is still to be used.
struct SetupCache {
    bool known = false;
    DosSetup setup;
};

SetupCache& setup_cache() {
    static SetupCache cache;
    return cache;
}

}  // namespace

const DosSetup& dos_setup() {
    SetupCache& cache = setup_cache();
    if (!cache.known) {
        cache.setup = read_dos_setup();
        cache.known = true;
    }
    return cache.setup;
}

bool read_as_dos(const std::string& path) { return dos::is_dos_path(path, true) && dos_setup().dos_install; }

bool find_file(const char* path, std::string& found) {
    std::string wanted = path;
    if (exists(wanted)) {
        found = wanted;
        return true;
    }
    if (read_as_dos(wanted)) {
        const DosSetup& dos = dos_setup();
        const std::optional<std::string> host = dos::host_path(wanted, dos.table, dos.current_drive);
        if (!host) return false;
        wanted = *host;
    }
    std::string so_far = wanted[0] == '/' ? "/" : "";
    for (std::size_t at = 0; at <= wanted.size();) {
        std::size_t end = wanted.find('/', at);
        if (end == std::string::npos) end = wanted.size();
        const std::string part = wanted.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        std::string actual = part;
        if (!exists(so_far + part) && !match_in(so_far, part, actual)) return false;
        so_far += actual + "/";
    }
    if (so_far.size() > 1) so_far.pop_back();
    found = so_far;
    return exists(found);
}

}  // namespace posix

namespace {

bool ends_in_slc(const std::string& name) {
    return name.size() > 4 && posix::same_prefix_ignoring_case(name.substr(name.size() - 4), ".slc");
}

}  // namespace

void list_scripts(const char* script_dir, void (*visit)(const char* name, void* context), void* context) {
    // The directory part of the prefix, and what names must begin with; the
    // directory keeps its own form, so that a DOS one maps through its drive.
    const std::string prefix = script_dir;
    const std::size_t slash = prefix.find_last_of(posix::read_as_dos(prefix) ? "/\\" : "/");
    const std::string dir = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
    const std::string start = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    std::string found;
    if (!posix::find_file(dir.c_str(), found)) return;
    DIR* listing = opendir(found.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (!ends_in_slc(name) || name.size() < start.size() + 4 || !posix::same_prefix_ignoring_case(name, start)) continue;
        names.push_back(name.substr(start.size(), name.size() - start.size() - 4));
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());  // LOGON.slc and LOGON.SLC
    for (const std::string& name : names) visit(name.c_str(), context);
}

void read_drive_table(DriveTable& table) {
    const dos::DriveTable& found = posix::dos_setup().table;
    for (int i = 0; i < 26; ++i) {
        const std::string& dir = found.dirs[i];
        // A directory too long for any path cannot be a drive.
        if (dir.size() >= sizeof table.dirs[i]) {
            table.dirs[i][0] = '\0';
            continue;
        }
        std::memcpy(table.dirs[i], dir.c_str(), dir.size() + 1);
    }
}

void forget_drive_table() { posix::setup_cache().known = false; }

bool dosbox_conf_cut() { return posix::setup_cache().known && posix::setup_cache().setup.conf_cut; }

}  // namespace zarn::platform
