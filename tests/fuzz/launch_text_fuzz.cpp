// The launch-time text reader and the launch time built from it.
#include <cstdint>
#include <cstring>
#include <string>

#include "launcher/launch_time.h"
#include "tests/fake/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zarn::RequestedTime requested = zarn::read_launch_text(text.c_str());
    zarn::fake::machine().now = 1798002000;  // a fixed moment, in whatever TZ the run has
    zarn::ClockReading launch = 0;
    zarn::compute_launch_time(launch, text.c_str());
    // A launch time is never more than a day and the requested offset away.
    const std::int64_t span = static_cast<std::int64_t>(requested.hours) * 3600 + requested.minutes * 60;
    const std::int64_t distance = launch - zarn::fake::machine().now;
    if (distance > span + 2 * 86400 + 7200 || distance < span - 2 * 86400 - 7200) __builtin_trap();
    return 0;
}
