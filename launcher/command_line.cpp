/*
 * Packs arguments end to end in one buffer and keeps argv ended by a null pointer after each call,
 * as exec needs. start_command must come first, since add_argument builds on its counts.
 */
#include "launcher/command_line.h"

#include <cstring>

#include "launcher/zarn_types.h"

namespace zarn {

void start_command(Command& command, const char* program) {
    command.used = 0;
    command.argc = 0;
    command.argv[0] = nullptr;
    command.program[0] = '\0';
    append_text(command.program, sizeof command.program, program);
}

bool add_argument(Command& command, const char* first, const char* second, const char* third) {
    const std::size_t n = std::strlen(first) + std::strlen(second) + std::strlen(third);
    // Two slots are needed, the argument's and the null's, so 72 hold 71 arguments. Checking
    // before any write leaves command unchanged on false.
    if (command.argc + 2 > static_cast<int>(sizeof command.argv / sizeof *command.argv) ||
        command.used + n + 1 > sizeof command.text)
        return false;
    char* at = command.text + command.used;
    std::strcpy(at, first);
    std::strcat(at, second);
    std::strcat(at, third);
    // argv points into this command's own text, so a plain copy would still point into the
    // original.
    command.argv[command.argc++] = at;
    command.argv[command.argc] = nullptr;
    command.used += n + 1;
    return true;
}

}  // namespace zarn
