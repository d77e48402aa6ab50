// Sleep held off through the login manager (systemd-logind or elogind) on the
// system bus. The bus is only there for the one call: a bus that is slow,
// absent or silent costs the start-up a few milliseconds at most, and no bus
// descriptor stays open for the wait or passes to the program launched. The
// library is opened for the call and closed after it: a zarn that never asks,
// or no longer needs it, does not carry its pages.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <dlfcn.h>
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

// The few calls of sd-bus that zarn makes, from the library opened at run time.
struct SdBus {
    void* library = nullptr;
    decltype(&sd_bus_open_system) open_system = nullptr;
    decltype(&sd_bus_call_method_async) call_method_async = nullptr;
    decltype(&sd_bus_process) process = nullptr;
    decltype(&sd_bus_wait) wait = nullptr;
    decltype(&sd_bus_flush_close_unref) flush_close_unref = nullptr;
    decltype(&sd_bus_close_unref) close_unref = nullptr;
    decltype(&sd_bus_message_is_method_error) message_is_method_error = nullptr;
    decltype(&sd_bus_message_read) message_read = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Opens the library; false, with nothing left open, when it or a call is missing.
bool open_sd_bus(SdBus& api) {
    api.library = dlopen(ZARN_SD_BUS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (api.library == nullptr) return false;
    void* const l = api.library;
    if (find(l, "sd_bus_open_system", api.open_system) && find(l, "sd_bus_call_method_async", api.call_method_async) &&
        find(l, "sd_bus_process", api.process) && find(l, "sd_bus_wait", api.wait) &&
        find(l, "sd_bus_flush_close_unref", api.flush_close_unref) && find(l, "sd_bus_close_unref", api.close_unref) &&
        find(l, "sd_bus_message_is_method_error", api.message_is_method_error) &&
        find(l, "sd_bus_message_read", api.message_read))
        return true;
    dlclose(l);
    return false;
}

struct Answer {
    const SdBus* api;
    bool arrived = false;
    int fd = -1;  // ours, close-on-exec; the message keeps its own
};

int on_answer(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* answer = static_cast<Answer*>(userdata);
    answer->arrived = true;
    int fd = -1;
    if (!answer->api->message_is_method_error(message, nullptr) && answer->api->message_read(message, "h", &fd) > 0)
        answer->fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return 0;
}

// Runs the connection until the answer arrives or the budget is spent.
void await(const SdBus& api, sd_bus* bus, const Answer& answer, std::uint64_t deadline) {
    while (!answer.arrived) {
        const int done = api.process(bus, nullptr);
        if (done < 0) return;
        if (done > 0) continue;
        const std::uint64_t now = now_usec();
        if (now >= deadline) return;
        const int woken = api.wait(bus, deadline - now);
        if (woken < 0 && woken != -EINTR) return;
    }
}

// Asks for the inhibitor through api; its descriptor, or -1.
int ask_for_inhibitor(const SdBus& api, const char* why, std::uint64_t deadline) {
    // DBUS_SYSTEM_BUS_ADDRESS, when set, names the bus; a socket that is not
    // there fails here at once.
    sd_bus* bus = nullptr;
    if (api.open_system(&bus) < 0) return -1;
    Answer answer{&api};
    if (api.call_method_async(bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                              "org.freedesktop.login1.Manager", "Inhibit", on_answer, &answer, "ssss", "sleep", "zarn",
                              why, "block") >= 0)
        await(api, bus, answer, deadline);
    // A flush would wait, without a bound, for a bus that has not answered;
    // after an answer there is nothing left to write.
    if (answer.arrived)
        api.flush_close_unref(bus);
    else
        api.close_unref(bus);
    return answer.fd;
}

}  // namespace

bool take_sleep_inhibitor(const char* why) {
    if (held.load() >= 0) return true;
    const std::uint64_t deadline = now_usec() + call_budget_usec;
    SdBus api;
    if (!open_sd_bus(api)) return false;
    const int fd = ask_for_inhibitor(api, why, deadline);
    dlclose(api.library);
    if (fd < 0) return false;
    held.store(fd);
    return true;
}

void release_sleep_inhibitor() {
    const int fd = held.exchange(-1);
    if (fd >= 0) close(fd);
}

}  // namespace zarn::platform::posix
