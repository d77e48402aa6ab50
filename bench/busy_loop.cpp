// Baseline: the literal busy-polling launcher. Spins on time() until the
// given second, then replaces itself with the host.
//   busy_loop SECONDS PROGRAM ARGS...
#include <cstdlib>
#include <ctime>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const time_t due = static_cast<time_t>(std::atoll(argv[1]));
    while (time(nullptr) < due) {
    }
    execv(argv[2], argv + 2);
    return 127;
}
