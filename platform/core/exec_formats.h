// What execve makes of a program's first bytes, judged without the system:
// the machine is given by name, as uname gives it.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zarn::exec_formats {

// What execve makes on machine (nullptr: unknown) of a native program that
// begins with the size bytes at head.
platform::ExecFormat judge(const unsigned char* head, std::size_t size, const char* machine);

// Copies the interpreter a "#!" line of size bytes at head names into out of
// out_size bytes; false when it names none or it does not fit.
bool interpreter_of(const char* head, std::size_t size, char* out, std::size_t out_size);

}  // namespace zarn::exec_formats
