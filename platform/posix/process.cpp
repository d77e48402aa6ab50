// Process replacement, and the environment the program runs in.
#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

extern char** environ;

namespace zarn::platform {

const char* environment_value(const char* name) { return std::getenv(name); }

int exec_program(const char* path, const char* const argv[]) {
    posix::prepare_exec();
    // execve, not execvp: a file it cannot run must never go to /bin/sh.
    execve(path, const_cast<char* const*>(argv), environ);
    const int cause = errno;
    posix::resume_after_exec();
    return cause;
}

}  // namespace zarn::platform
