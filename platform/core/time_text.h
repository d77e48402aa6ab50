// The local-time text of the clock: "Www Mmm dd hh:mm:ss yyyy" and a line feed.
#pragma once

#include <cstddef>

namespace zarn::timetext {

struct Fields {
    int year;
    int month;    // 1 to 12
    int day;      // 1 to 31
    int weekday;  // 0 is Sunday
    int hour;
    int minute;
    int second;
};

// Writes the text of fields into out (at least 26 bytes); the empty text for
// years outside 1980 to 9999, whose text would not be 24 characters of a
// date the clock can show.
void format(const Fields& fields, char* out, std::size_t size);

}  // namespace zarn::timetext
