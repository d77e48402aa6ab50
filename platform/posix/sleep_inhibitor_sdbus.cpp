// Sleep held off through the login manager (systemd-logind or elogind) on the
// system bus. The bus is only there for the one call: a bus that is slow,
// absent or silent costs the start-up a few milliseconds at most, and no bus
// descriptor stays open for the wait or passes to the program launched.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "platform/posix/posix_internal.h"

namespace zarn::platform::posix {
namespace {

// The whole of the call, from connecting to the answer.
constexpr std::uint64_t call_budget_usec = 25'000;

// The inhibitor's descriptor; a signal handler may let go of it at any time.
std::atomic<int> held{-1};
static_assert(std::atomic<int>::is_always_lock_free);

std::uint64_t now_usec() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000;
}

struct Answer {
    bool arrived = false;
    int fd = -1;  // ours, close-on-exec; the message keeps its own
};

int on_answer(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* answer = static_cast<Answer*>(userdata);
    answer->arrived = true;
    int fd = -1;
    if (!sd_bus_message_is_method_error(message, nullptr) && sd_bus_message_read(message, "h", &fd) > 0)
        answer->fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return 0;
}

// Runs the connection until the answer arrives or the budget is spent.
void await(sd_bus* bus, const Answer& answer, std::uint64_t deadline) {
    while (!answer.arrived) {
        const int done = sd_bus_process(bus, nullptr);
        if (done < 0) return;
        if (done > 0) continue;
        const std::uint64_t now = now_usec();
        if (now >= deadline) return;
        const int woken = sd_bus_wait(bus, deadline - now);
        if (woken < 0 && woken != -EINTR) return;
    }
}

}  // namespace

bool take_sleep_inhibitor(const char* why) {
    if (held.load() >= 0) return true;
    const std::uint64_t deadline = now_usec() + call_budget_usec;
    // DBUS_SYSTEM_BUS_ADDRESS, when set, names the bus; a socket that is not
    // there fails here at once.
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return false;
    Answer answer;
    if (sd_bus_call_method_async(bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "Inhibit", on_answer, &answer, "ssss",
                                 "sleep", "zarn", why, "block") >= 0)
        await(bus, answer, deadline);
    // A flush would wait, without a bound, for a bus that has not answered;
    // after an answer there is nothing left to write.
    if (answer.arrived)
        sd_bus_flush_close_unref(bus);
    else
        sd_bus_close_unref(bus);
    if (answer.fd < 0) return false;
    held.store(answer.fd);
    return true;
}

void release_sleep_inhibitor() {
    const int fd = held.exchange(-1);
    if (fd >= 0) close(fd);
}

}  // namespace zarn::platform::posix
