#include "launcher/launch_time.h"

namespace zarn {
namespace {

namespace pf = platform;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads one signed decimal field from at; a field without digits leaves value.
const char* read_field(const char* at, std::int16_t& value) {
    while (is_space(*at)) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    // Kept: beyond 16 bits only the low 16 bits stay, read as a signed
    // number, as the fields have always been read: "65537:0" is 1:0.
    std::uint16_t digits = 0;
    bool any = false;
    for (; *at >= '0' && *at <= '9'; ++at, any = true)
        digits = static_cast<std::uint16_t>(digits * 10u + static_cast<unsigned>(*at - '0'));
    if (any) value = static_cast<std::int16_t>(negative ? static_cast<std::uint16_t>(0u - digits) : digits);
    return at;
}

constexpr std::int64_t day_seconds = 86400;

// The first moment not before now at which the wall clock shows wall: the
// first showing of a time shown twice that has not passed, or for a time the
// clock skips, the moment it jumps past it. False, with when the earliest of
// them, when none is left.
bool first_showing(std::int64_t wall, ClockReading now, ClockReading& when) {
    const pf::WallClockMoments moments = pf::wall_clock_moments(wall);
    for (int i = 0; i < moments.count; ++i) {
        if (moments.at[i] >= now) {
            when = moments.at[i];
            return true;
        }
    }
    when = moments.count > 0 ? moments.at[0] : moments.jump;
    return moments.count == 0 && moments.jump >= now;
}

}  // namespace

RequestedTime read_launch_text(const char* text) {
    RequestedTime requested{0, 0};
    const char* at = read_field(text, requested.hours);
    if (*at == ':') read_field(at + 1, requested.minutes);
    return requested;
}

// Kept: 16-bit fields and intermediate values, as the day has always been
// counted; every year the clock shows fits them.
std::int32_t day_number(std::int16_t day, std::int16_t month, std::int16_t year) {
    if (month > 2) {
        month = static_cast<std::int16_t>(month - 3);
    } else {
        month = static_cast<std::int16_t>(month + 9);
        year = static_cast<std::int16_t>(year - 1);
    }
    const std::int16_t century = static_cast<std::int16_t>(year / 100);
    const std::int16_t year_of_century = static_cast<std::int16_t>(year - 100 * century);
    return (146097 * static_cast<std::int32_t>(century)) / 4 + (1461 * static_cast<std::int32_t>(year_of_century)) / 4 +
           (153 * static_cast<std::int32_t>(month) + 2) / 5 + day + 1721119;
}

void compute_launch_time(ClockReading& launch, const char* text) {
    const RequestedTime requested = read_launch_text(text);
    const pf::LocalDateTime today = pf::local_date_time();
    const std::int32_t days = day_number(static_cast<std::int16_t>(today.day), static_cast<std::int16_t>(today.month),
                                         static_cast<std::int16_t>(today.year)) -
                              day_number(1, 1, 1970);
    // Local seconds of the requested wall-clock time, counted as if UTC.
    std::int64_t wall = static_cast<std::int64_t>(days) * day_seconds +
                        static_cast<std::int32_t>(requested.hours) * 3600 +
                        static_cast<std::int32_t>(requested.minutes) * 60;
    // Moved on once, when nothing of that date is left; a time equal to the
    // check-reading is not moved.
    const ClockReading now = pf::clock_now();
    ClockReading when = 0;
    if (!first_showing(wall, now, when)) first_showing(wall + day_seconds, now, when);
    launch = when;
}

std::int16_t adjust_launch_time(ClockReading& launch, KeyCode key) {
    switch (key) {
    case pf::key_up: launch += 60; return 0;
    case pf::key_pgup: launch += 3600; return 0;
    case pf::key_down: launch -= 60; return 0;
    case pf::key_pgdn: launch -= 3600; return 0;
    default: return 1;
    }
}

}  // namespace zarn
