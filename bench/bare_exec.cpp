// Reference: the least any launcher can do. Sleeps to the given second with
// clock_nanosleep, then replaces itself with the host.
//   bare_exec SECONDS PROGRAM ARGS...
#include <cstdlib>
#include <ctime>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    timespec due{};
    due.tv_sec = static_cast<time_t>(std::atoll(argv[1]));
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &due, nullptr) != 0) {
    }
    execv(argv[2], argv + 2);
    return 127;
}
