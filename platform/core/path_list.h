// A list of folders like PATH, taken apart, and names joined onto its folders.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zarn::path_list {

// One folder of a list like PATH; an empty entry is the current folder.
struct Entry {
    char dir[platform::max_path];
    bool fits;  // false: too long to be a folder, so nothing is found there
};

// Takes the next entry of a ':'-separated list from rest, which becomes
// nullptr after the last; false when none is left.
bool next_entry(const char*& rest, Entry& entry);

// Joins dir and name with one slash; false when it cannot be a path at all.
bool join(const char* dir, const char* name, char (&out)[platform::max_path]);

// The search of platform::search_path over the list in path (nullptr: none).
bool search(const char* path, const char* name, bool (*look)(const char* candidate, void* context), void* context);

}  // namespace zarn::path_list
