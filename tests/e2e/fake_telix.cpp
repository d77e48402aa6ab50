// A stand-in for telix.exe: writes its arguments, a marker from the
// environment, the time it started, the descriptors it found open and the
// signals it found ignored and blocked to host.log in its directory, stays
// for the milliseconds FAKE_TELIX_STAY asks for, then ends with the status
// FAKE_TELIX_STATUS asks for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <unistd.h>

namespace {

// The open descriptors, as "0,1,2", before the log adds one.
void list_descriptors(char* out, std::size_t room) {
    out[0] = '\0';
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return;
    std::size_t used = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
        const int wrote = std::snprintf(out + used, room - used, "%s%s", used ? "," : "", entry->d_name);
        if (wrote < 0 || static_cast<std::size_t>(wrote) >= room - used) break;
        used += static_cast<std::size_t>(wrote);
    }
    closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
    struct timespec started {};
    clock_gettime(CLOCK_REALTIME, &started);
    char descriptors[512];
    list_descriptors(descriptors, sizeof descriptors);
    FILE* log = std::fopen("host.log", "w");
    if (log == nullptr) return 100;
    for (int i = 0; i < argc; ++i) std::fprintf(log, "argv[%d]=%s\n", i, argv[i]);
    const char* marker = std::getenv("ZARN_TEST_MARKER");
    std::fprintf(log, "marker=%s\n", marker ? marker : "");
    std::fprintf(log, "started=%lld.%09ld\n", static_cast<long long>(started.tv_sec), started.tv_nsec);
    std::fprintf(log, "fds=%s\n", descriptors);
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::strncmp(line, "SigIgn:", 7) == 0 || std::strncmp(line, "SigBlk:", 7) == 0) std::fputs(line, log);
        std::fclose(status);
    }
    std::fclose(log);
    if (const char* stay = std::getenv("FAKE_TELIX_STAY")) usleep(static_cast<useconds_t>(std::atoi(stay)) * 1000);
    const char* status = std::getenv("FAKE_TELIX_STATUS");
    return status ? std::atoi(status) : 0;
}
