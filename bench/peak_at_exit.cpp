// Runs a program as its tracer and writes the program's peak resident set in
// KiB (VmHWM, read at its exit stop) to a file. That is the program's own: the
// rusage of a program forked and exec'd counts the peak of the process it was
// forked from as well.
//   peak_at_exit FILE PROGRAM ARGS...
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the VmHWM figure of a stopped process to the file at path.
void write_peak(pid_t pid, const char* path) {
    char status_path[64];
    std::snprintf(status_path, sizeof status_path, "/proc/%d/status", static_cast<int>(pid));
    FILE* status = std::fopen(status_path, "r");
    if (status == nullptr) return;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(status);
    if (FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%ld\n", kib);
        std::fclose(out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    // The first stop is at its exec; from there on it stops once more, at its exit.
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
    int pass = 0;
    for (;;) {
        ptrace(PTRACE_CONT, child, nullptr, pass);
        if (waitpid(child, &status, 0) != child) return 1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        const bool at_exit = status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8));
        if (at_exit) write_peak(child, argv[1]);
        pass = at_exit ? 0 : WSTOPSIG(status);  // any other signal goes on to it
    }
}
