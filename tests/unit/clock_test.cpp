/*
 * Checks how moments become wall-clock text and fields, and how a wall-clock time is traced back
 * to the moments that show it. The formatter is tested on given fields first, then through the
 * platform with a time zone set. Expected moments are written in UTC, so each row carries its
 * zone's offset in its figures. The zone and the fake clock are shared state, which is why the
 * tests that use them go through a fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/time_text.h"
#include "platform/platform.h"
#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::utc;

std::string text_of(platform::ClockReading reading) {
    platform::TimeText text;
    platform::format_time(reading, text);
    return text;
}

// The fourth field is the weekday, counted from 0 for Sunday. Years before 1980 or after 9999 give
// an empty string, not a partial one.
TEST(TimeText, FormatsWithLeadingZerosAndRefusesWhatItCannotShow) {
    struct Row {
        timetext::Fields fields;
        const char* text;
    } rows[] = {
        {{2023, 3, 5, 0, 3, 4, 5}, "Sun Mar 05 03:04:05 2023\n"},
        {{1980, 1, 1, 2, 0, 0, 0}, "Tue Jan 01 00:00:00 1980\n"},
        {{2038, 1, 19, 2, 3, 14, 8}, "Tue Jan 19 03:14:08 2038\n"},
        {{9999, 12, 31, 5, 23, 59, 59}, "Fri Dec 31 23:59:59 9999\n"},
        {{1979, 12, 31, 1, 23, 59, 59}, ""},
        {{10000, 1, 1, 6, 0, 0, 0}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Exactly enough: 24 characters, the newline and the NUL.
        char out[26];
        timetext::format(r.fields, out, sizeof out);
        EXPECT_STREQ(out, r.text);
    }
}

// The zone outlives a test, so TearDown puts New York back for whatever runs next, and SetUp
// starts from a reset fake machine.
class LocalTime : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { test::use_zone(test::new_york); }
};

TEST_F(LocalTime, FormatTimeShowsTheLocalWallClockOfTheZone) {
    // A POSIX zone string counts its offset west of UTC, so "JST-9" is nine hours ahead: 20:00:09
    // on the 22nd reads 05:00:09 on the 23rd.
    struct Row {
        const char* tz;
        std::int64_t reading;
        const char* text;
    } rows[] = {
        {test::new_york, utc(2026, 7, 1, 16), "Wed Jul 01 12:00:00 2026\n"},      // daylight time
        {test::new_york, utc(2026, 12, 22, 3, 15), "Mon Dec 21 22:15:00 2026\n"},  // standard time
        {"JST-9", utc(2026, 12, 22, 20, 0, 9), "Wed Dec 23 05:00:09 2026\n"},
        {"UTC0", utc(1980, 1, 1), "Tue Jan 01 00:00:00 1980\n"},
        {"UTC0", utc(1980, 1, 1) - 1, ""},
        {"UTC0", 0, ""},
        {"UTC0", -86400, ""},
        {"UTC0", utc(2038, 1, 19, 3, 14, 8), "Tue Jan 19 03:14:08 2038\n"},  // past 32 bits
        {"EST5", utc(1980, 1, 1, 4, 59, 59), ""},                           // 1979 in that zone
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.tz) + " " + r.text);
        test::use_zone(r.tz);
        EXPECT_EQ(text_of(r.reading), r.text);
    }
}

TEST_F(LocalTime, LocalDateTimeReadsTheClock) {
    test::use_zone(test::new_york);
    // New York is five hours behind in December, so 03:15:42 on the 23rd must come out as 22:15:42
    // on the 22nd, with the day changed too.
    fake::machine().now = utc(2026, 12, 23, 3, 15, 42);
    const platform::LocalDateTime now = platform::local_date_time();
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 22);
    EXPECT_EQ(now.hour, 22);
    EXPECT_EQ(now.minute, 15);
    EXPECT_EQ(now.second, 42);
}

TEST_F(LocalTime, FindsTheMomentsTheWallClockShowsATime) {
    // wall holds the clock's figures packed as if they were UTC. In the gap no moment shows 2:30,
    // so count is 0 and jump is 07:00 UTC, when 2:00 turns into 3:00. On 1 November 1:30 comes
    // twice, at 05:30 UTC in daylight time and at 06:30 in standard time, the earlier first.
    struct Row {
        const char* name;
        const char* zone;
        std::int64_t wall;
        int count;
        std::int64_t first, second, jump;
    } rows[] = {
        {"winter", test::new_york, utc(2026, 1, 15, 12), 1, utc(2026, 1, 15, 17), 0, 0},
        {"summer", test::new_york, utc(2026, 7, 1, 12), 1, utc(2026, 7, 1, 16), 0, 0},
        {"just before the gap", test::new_york, utc(2026, 3, 8, 1, 59), 1, utc(2026, 3, 8, 6, 59), 0, 0},
        {"in the gap", test::new_york, utc(2026, 3, 8, 2, 30), 0, 0, 0, utc(2026, 3, 8, 7)},
        {"the gap's first second", test::new_york, utc(2026, 3, 8, 2), 0, 0, 0, utc(2026, 3, 8, 7)},
        {"just after the gap", test::new_york, utc(2026, 3, 8, 3), 1, utc(2026, 3, 8, 7), 0, 0},
        {"the repeated hour", test::new_york, utc(2026, 11, 1, 1, 30), 2, utc(2026, 11, 1, 5, 30), utc(2026, 11, 1, 6, 30), 0},
        {"after the repeated hour", test::new_york, utc(2026, 11, 1, 2), 1, utc(2026, 11, 1, 7), 0, 0},
        {"a half-hour change", "Australia/Lord_Howe", utc(2026, 4, 5, 1, 45), 2, utc(2026, 4, 4, 14, 45),
         utc(2026, 4, 4, 15, 15), 0},
        {"no daylight time", "JST-9", utc(2026, 7, 1, 12), 1, utc(2026, 7, 1, 3), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::use_zone(r.zone);
        const platform::WallClockMoments m = platform::wall_clock_moments(r.wall);
        EXPECT_EQ(m.count, r.count);
        // jump is compared only when no moment was found, and at[0] only when one was; the field
        // left out is not checked.
        EXPECT_EQ(r.count > 0 ? m.at[0] : m.jump, r.count > 0 ? r.first : r.jump);
        EXPECT_EQ(r.count > 1 ? m.at[1] : 0, r.second);
    }
}

}  // namespace
}  // namespace zarn
