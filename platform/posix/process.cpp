// Process replacement: the host started directly, or under DOSBox when it is
// a DOS program.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/dos_paths.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

extern char** environ;

namespace zarn::platform {
namespace posix {
namespace {

std::string real(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

bool is_dos_program(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char signature[2] = {};
    const bool dos = read(fd, signature, 2) == 2 &&
                     ((signature[0] == 'M' && signature[1] == 'Z') || (signature[0] == 'Z' && signature[1] == 'M'));
    close(fd);
    return dos;
}

// DOSBox as named by ZARN_DOSBOX, or dosbox along PATH; execve only.
ExecFailure exec_dosbox(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* named = std::getenv("ZARN_DOSBOX");
    std::vector<std::string> candidates;
    if (named != nullptr && *named != '\0' && std::strchr(named, '/') != nullptr) {
        candidates.push_back(named);
    } else {
        const std::string program = named != nullptr && *named != '\0' ? named : "dosbox";
        std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
        for (std::string dir; std::getline(path, dir, ':');) candidates.push_back((dir.empty() ? "." : dir) + "/" + program);
    }
    prepare_exec();
    errno = ENOENT;
    for (const std::string& candidate : candidates) {
        execve(candidate.c_str(), argv.data(), environ);
        if (errno != ENOENT && errno != ENOTDIR) break;
    }
    const int cause = errno;
    resume_after_exec();
    errno = cause;
    report_error("zarn: telix.exe is a DOS program, and DOSBox could not be started (ZARN_DOSBOX names it)");
    errno = cause;
    return ExecFailure::refused;
}

// The directory part of a path, "." when it has none.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ExecFailure run_program(const char* path, const char* const argv[]) {
    std::string program;
    if (!find_file(path, program)) {
        errno = ENOENT;
        return ExecFailure::not_found;
    }
    if (is_dos_program(program)) {
        const std::string dir = real(directory_of(program));
        dos::DriveTable table = drive_table();
        for (std::string& mounted : table.dirs)
            if (!mounted.empty()) mounted = real(mounted);
        const dos::DosboxRun run = dos::dosbox_run("dosbox", table, dir, argv[1] ? argv[1] : "/s");
        if (run.args.empty()) {
            write_error_line(("zarn: " + run.refusal).c_str());
            errno = EINVAL;
            return ExecFailure::refused;
        }
        return exec_dosbox(run.args);
    }
    prepare_exec();
    // execve, not execvp: a file it cannot run must never go to /bin/sh.
    execve(program.c_str(), const_cast<char* const*>(argv), environ);
    const int cause = errno;
    resume_after_exec();
    errno = cause;
    return cause == ENOENT || cause == ENOTDIR ? ExecFailure::not_found : ExecFailure::refused;
}

}  // namespace posix

const char* environment_value(const char* name) { return std::getenv(name); }

ExecFailure replace_process(const char* path, const char* const argv[]) { return posix::run_program(path, argv); }

}  // namespace zarn::platform
