/*
 * Walks a colon-separated folder list with one moving pointer, leaving the list itself unchanged.
 * search takes each entry from next_entry, joins the name onto it and hands the result to the
 * callback, stopping when that returns true.
 */
#include "platform/core/path_list.h"

#include <cstring>

namespace zarn::path_list {

bool next_entry(const char*& rest, Entry& entry) {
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
    // A closing ':' leaves rest at the terminator, not nullptr, so "a:" yields "a" and then ".";
    // an empty list yields "." once.
    rest = end != nullptr ? end + 1 : nullptr;
    return true;
}

bool join(const char* dir, const char* name, char (&out)[platform::max_path]) {
    const std::size_t n = std::strlen(dir);
    const bool slash = n > 0 && dir[n - 1] != '/';
    // Equality fails too, since the terminator needs a byte.
    if (n + (slash ? 1 : 0) + std::strlen(name) >= sizeof out) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, dir, n);
    if (slash) out[n] = '/';
    std::strcpy(out + n + (slash ? 1 : 0), name);
    return true;
}

bool search(const char* path, const char* name, bool (*look)(const char* candidate, void* context), void* context) {
    Entry entry;
    while (next_entry(path, entry)) {
        char candidate[platform::max_path];
        const bool usable = entry.fits && join(entry.dir, name, candidate);
        if (look(usable ? candidate : nullptr, context)) return true;
    }
    return false;
}

}  // namespace zarn::path_list
