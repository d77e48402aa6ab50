// The environment and process replacement.
#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

extern char** environ;

namespace zarn::platform {

const char* environment_value(const char* name) { return std::getenv(name); }

ExecFailure replace_process(const char* path, const char* const argv[]) {
    posix::hand_back_terminal();
    // execve, not execvp: a file it cannot run must never go to /bin/sh.
    execve(path, const_cast<char* const*>(argv), environ);
    const int cause = errno;
    posix::set_mode(posix::Mode::keys);
    errno = cause;
    return cause == ENOENT || cause == ENOTDIR ? ExecFailure::not_found : ExecFailure::refused;
}

}  // namespace zarn::platform
