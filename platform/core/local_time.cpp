// Local time through the C library, which honours TZ: ISO C and localtime_r,
// the same on every host, and so shared by the fake.
#include <utility>
#include <ctime>

#include "platform/core/time_text.h"
#include "platform/platform.h"

namespace zarn::platform {
namespace {

bool break_down(std::int64_t reading, struct tm& out) {
    const time_t seconds = static_cast<time_t>(reading);
    return localtime_r(&seconds, &out) != nullptr;
}

// Seconds east of UTC in force at reading.
std::int64_t gmt_offset(std::int64_t reading) {
    struct tm local {};
    return break_down(reading, local) ? local.tm_gmtoff : 0;
}

// The local wall-clock time at reading, counted as if UTC.
std::int64_t wall_of(std::int64_t reading) { return reading + gmt_offset(reading); }

}  // namespace

LocalDateTime local_date_time() {
    struct tm now {};
    if (!break_down(clock_now(), now)) return {1970, 1, 1, 0, 0, 0};
    return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec};
}

WallClockMoments wall_clock_moments(std::int64_t local_seconds) {
    // The offsets in force a day either side cover any change near the
    // moment; each gives the one reading that could show the wall time.
    std::int64_t candidates[3];
    int n = 0;
    for (const std::int64_t probe : {local_seconds - 86400, local_seconds, local_seconds + 86400}) {
        const std::int64_t reading = local_seconds - gmt_offset(probe);
        bool known = false;
        for (int i = 0; i < n; ++i) known = known || candidates[i] == reading;
        if (!known) candidates[n++] = reading;
    }
    for (int i = 1; i < n; ++i)  // in order, the earlier first
        for (int j = i; j > 0 && candidates[j] < candidates[j - 1]; --j) std::swap(candidates[j], candidates[j - 1]);
    WallClockMoments moments{0, {0, 0}, 0};
    for (int i = 0; i < n; ++i)
        if (wall_of(candidates[i]) == local_seconds && moments.count < 2) moments.at[moments.count++] = candidates[i];
    if (moments.count > 0) return moments;
    // Skipped: the first reading whose wall clock is past it.
    std::int64_t low = candidates[0], high = candidates[n - 1];
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (wall_of(middle) > local_seconds) high = middle; else low = middle + 1;
    }
    moments.jump = low;
    return moments;
}

void format_time(ClockReading reading, TimeText& text) {
    struct tm local {};
    if (!break_down(reading, local)) {
        text[0] = '\0';
        return;
    }
    const timetext::Fields fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                                     local.tm_hour,        local.tm_min,     local.tm_sec};
    timetext::format(fields, text, sizeof text);
}

}  // namespace zarn::platform
