// A program and its arguments, built in buffers of their own for exec.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zarn {

struct Command {
    char program[platform::max_path];
    char text[16384];  // the arguments, each with its terminator
    std::size_t used;
    const char* argv[72];
    int argc;
};

// Empties command and names its program.
void start_command(Command& command, const char* program);

// Adds the argument first + second + third; false when it does not fit.
bool add_argument(Command& command, const char* first, const char* second = "", const char* third = "");

}  // namespace zarn
