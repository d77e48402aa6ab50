/*
 * Measures both strings before it writes, keeping a byte for the terminator: size 8 takes 3 + 4
 * characters.
 */
#include <cstring>

#include "launcher/text_append.h"

namespace zarn {

bool append_text(char* buffer, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(buffer);
    const std::size_t added = std::strlen(text);
    if (used + added >= size) return false;
    std::memcpy(buffer + used, text, added + 1);
    return true;
}

}  // namespace zarn
