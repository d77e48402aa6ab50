/*
 * Builds the date text at a fixed width from its own English names, so the locale has no effect on
 * it. format checks first, then threads one write pointer through put_name and put_two, which
 * return the place after their output.
 */
#include "platform/core/time_text.h"

namespace zarn::timetext {
namespace {

constexpr char weekdays[] = "SunMonTueWedThuFriSat";
constexpr char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::size_t text_length = 25;  // 24 characters and the line feed

char* put_name(char* at, const char* names, int index) {
    for (int i = 0; i < 3; ++i) *at++ = names[index * 3 + i];
    return at;
}

char* put_two(char* at, int value) {
    *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

// Month and weekday index the name tables, so they must be checked before put_name runs.
bool in_range(const Fields& f) {
    return f.year >= 1980 && f.year <= 9999 && f.month >= 1 && f.month <= 12 &&
           f.weekday >= 0 && f.weekday <= 6;
}

}  // namespace

void format(const Fields& f, char* out, std::size_t size) {
    if (size <= text_length || !in_range(f)) {
        if (size > 0) out[0] = '\0';
        return;
    }
    char* at = put_name(out, weekdays, f.weekday);
    *at++ = ' ';
    at = put_name(at, months, f.month - 1);
    *at++ = ' ';
    at = put_two(at, f.day);
    *at++ = ' ';
    at = put_two(at, f.hour);
    *at++ = ':';
    at = put_two(at, f.minute);
    *at++ = ':';
    at = put_two(at, f.second);
    *at++ = ' ';
    // Two pairs make the year: 2024 goes out as 20, then 24.
    at = put_two(at, f.year / 100);
    at = put_two(at, f.year % 100);
    *at++ = '\n';
    *at = '\0';
}

}  // namespace zarn::timetext
