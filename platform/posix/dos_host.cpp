// Telix installs from DOS: names matched without regard to case, and DOS
// paths through the drive table.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/dos_paths.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform::posix {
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

std::string home() {
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

std::string newest_dosbox_conf() {
    const std::string dir = home() + "/.dosbox";
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) return {};
    std::string newest;
    time_t newest_time = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.rfind("dosbox-", 0) != 0 || name.size() < 12 || name.compare(name.size() - 5, 5, ".conf") != 0) continue;
        struct stat status {};
        if (stat((dir + "/" + name).c_str(), &status) != 0) continue;
        if (newest.empty() || status.st_mtime > newest_time || (status.st_mtime == newest_time && dir + "/" + name > newest)) {
            newest = dir + "/" + name;
            newest_time = status.st_mtime;
        }
    }
    closedir(listing);
    return newest;
}

dos::DriveTable read_drive_table() {
    dos::DriveTable table;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string("ZARN_DRIVE_") + letter;
        if (const char* dir = std::getenv(name.c_str()); dir != nullptr && *dir != '\0') table.of(letter) = dir;
    }
    const char* named = std::getenv("ZARN_DOSBOX_CONF");
    const std::string conf = named != nullptr && *named != '\0' ? named : newest_dosbox_conf();
    if (!conf.empty()) {
        std::ifstream in(conf, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        dos::read_mounts(text.str(), home(), table);
    }
    return table;
}

}  // namespace

dos::DriveTable drive_table() { return read_drive_table(); }

bool find_file(const char* path, std::string& found) {
    std::string wanted = path;
    if (exists(wanted)) {
        found = wanted;
        return true;
    }
    if (dos::is_dos_path(wanted)) {
        const std::optional<std::string> host = dos::host_path(wanted, drive_table());
        if (!host) return false;
        wanted = *host;
    }
    std::string so_far = wanted[0] == '/' ? "/" : "";
    std::stringstream parts(wanted);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty()) continue;
        std::string actual = part;
        if (!exists(so_far + part) && !match_in(so_far, part, actual)) return false;
        so_far += actual + "/";
    }
    if (so_far.size() > 1) so_far.pop_back();
    found = so_far;
    return exists(found);
}

}  // namespace zarn::platform::posix
