// DOS file names as DOS itself and DOSBox 0.74 take them: the 8.3 form.
#pragma once

#include <cstddef>

namespace zarn {

// Whether the n bytes at name are a DOS 8.3 name: a base of 1 to 8
// characters, optionally a dot and an extension of 1 to 3, and no blank,
// control or character DOS forbids in a name.
bool is_dos_8_3_name(const char* name, std::size_t n);

}  // namespace zarn
