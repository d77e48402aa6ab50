// A stand-in for telix.exe: writes its arguments, a marker from the
// environment and the time it started to host.log in its directory, then
// ends with the status FAKE_TELIX_STATUS asks for.
#include <cstdio>
#include <cstdlib>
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
    std::fclose(log);
    const char* status = std::getenv("FAKE_TELIX_STATUS");
    return status ? std::atoi(status) : 0;
}
