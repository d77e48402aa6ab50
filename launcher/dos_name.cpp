#include "launcher/dos_name.h"

#include <cstring>

namespace zarn {
namespace {

// A character DOS takes in a name: none of the separators, wildcards and
// operators of its command line, no blank and no control.
bool name_char(unsigned char c) {
    if (c <= 0x20 || c == 0x7F) return false;
    return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

bool all_name_chars(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!name_char(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

bool is_dos_8_3_name(const char* name, std::size_t n) {
    const void* found = std::memchr(name, '.', n);
    const std::size_t base = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - name) : n;
    if (base < 1 || base > 8 || !all_name_chars(name, base)) return false;
    if (base == n) return true;
    const std::size_t extension = n - base - 1;
    return extension >= 1 && extension <= 3 && all_name_chars(name + base + 1, extension);
}

}  // namespace zarn
