// Local time through the C library, which honours TZ.
#include <ctime>

#include "platform/core/time_text.h"
#include "platform/platform.h"

namespace zarn::platform {
namespace {

// False when the C library cannot express the reading as a calendar date.
bool break_down(std::int64_t reading, struct tm& out) {
    const time_t seconds = static_cast<time_t>(reading);
    return localtime_r(&seconds, &out) != nullptr;
}

}  // namespace

LocalDateTime local_date_time() {
    struct tm now {};
    if (!break_down(clock_now(), now)) return {1970, 1, 1, 0, 0, 0};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec};
}

// Takes wall-clock time counted as if it were UTC, splits it into fields and has mktime read them
// as local time. The result is UTC minus local, negative east of Greenwich: one hour ahead, 3600
// gives moment 0 and offset -3600.
std::int32_t zone_offset_at(std::int64_t local_seconds) {
    const time_t as_utc = static_cast<time_t>(local_seconds);
    struct tm wall {};
    if (gmtime_r(&as_utc, &wall) == nullptr) return 0;
    wall.tm_isdst = -1;  // let the zone's rules decide whether daylight time applies
    const time_t moment = mktime(&wall);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(moment) - local_seconds);
}

void format_time(ClockReading reading, TimeText& text) {
    struct tm local {};
    if (!break_down(reading, local)) {
        // A reading that cannot be broken down gives empty text.
        text[0] = '\0';
        return;
    }
    const timetext::Fields fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                                     local.tm_hour,        local.tm_min,     local.tm_sec};
    timetext::format(fields, text, sizeof text);
}

}  // namespace zarn::platform
