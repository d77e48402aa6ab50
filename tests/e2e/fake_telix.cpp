// A stand-in for telix.exe: writes its arguments, a marker from the
// environment, the time it started and the signals it found ignored and
// blocked to host.log in its directory, then ends with the status
// FAKE_TELIX_STATUS asks for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    struct timespec started {};
    clock_gettime(CLOCK_REALTIME, &started);
    FILE* log = std::fopen("host.log", "w");
    if (log == nullptr) return 100;
    for (int i = 0; i < argc; ++i) std::fprintf(log, "argv[%d]=%s\n", i, argv[i]);
    const char* marker = std::getenv("ZARN_TEST_MARKER");
    std::fprintf(log, "marker=%s\n", marker ? marker : "");
    std::fprintf(log, "started=%lld.%09ld\n", static_cast<long long>(started.tv_sec), started.tv_nsec);
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::strncmp(line, "SigIgn:", 7) == 0 || std::strncmp(line, "SigBlk:", 7) == 0) std::fputs(line, log);
        std::fclose(status);
    }
    std::fclose(log);
    const char* status = std::getenv("FAKE_TELIX_STATUS");
    return status ? std::atoi(status) : 0;
}
