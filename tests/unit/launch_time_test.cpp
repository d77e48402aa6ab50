/*
 * Checks the path from launch text to launch time: the text is read into hours and minutes, these
 * are placed on the wall clock of a time zone, and keys then move the result. Clock values are UTC
 * seconds. The tests that compute a launch share a fake machine, so they reset it, then set the
 * zone and the current time, and then make the call. Day numbers and key adjustments are checked
 * on plain values.
 */
#include "launcher/launch_time.h"

#include <gtest/gtest.h>

#include "tests/unit/support.h"

namespace zarn {
namespace {

using test::utc;

// Each number may have leading blanks and a sign and ends at the first character that is not a
// digit; no digits give 0. The colon must follow the hours at once, so "7 :30" has no minutes.
// Values are not held to a clock's range: 0:90 stays 90 minutes. In the last row the low 16 bits
// of 99999999999 are E7FFh, 59391, which read as signed is 59391 - 65536 = -6145.
TEST(LaunchText, ReadsHoursAndMinutes) {
    struct Row {
        const char* text;
        int hours;
        int minutes;
    } rows[] = {
        {"7", 7, 0},        {"7:", 7, 0},         {":30", 0, 30},        {" 7:05", 7, 5},      {"07:5x", 7, 5},
        {"abc", 0, 0},      {"-1:30", -1, 30},    {"-:30", 0, 30},       {"7 :30", 7, 0},      {"7: 30", 7, 30},
        {"12.30", 12, 0},   {"", 0, 0},           {"6:30", 6, 30},       {"25:00", 25, 0},     {"0:90", 0, 90},
        {"+7:+5", 7, 5},    {"\t\n7:\v\f\r30", 7, 30}, {"0007:0030", 7, 30},
        // Beyond 16 bits only the low 16 bits stay, read as signed.
        {"32767:0", 32767, 0}, {"32768:0", -32768, 0}, {"65537:-65537", 1, -1}, {"99999999999:0", -6145, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const RequestedTime got = read_launch_text(r.text);
        EXPECT_EQ(got.hours, r.hours);
        EXPECT_EQ(got.minutes, r.minutes);
    }
}

// The arguments are day, month, year. The numbers run on by one a day over month and year ends:
// from 31 December 1999 to 1 March 2000 is 1 + 31 + 29 = 61 days, 2451605 - 2451544.
TEST(DayNumber, IsTheJulianDayNumber) {
    EXPECT_EQ(day_number(1, 1, 1970), 2440588);
    EXPECT_EQ(day_number(1, 3, 2000), 2451605);
    EXPECT_EQ(day_number(29, 2, 2024), 2460370);
    EXPECT_EQ(day_number(31, 12, 1999), 2451544);
    EXPECT_EQ(day_number(1, 1, 2027) - day_number(1, 1, 2026), 365);
    EXPECT_EQ(day_number(1, 1, 2101) - day_number(1, 1, 2100), 365);  // 2100 is no leap year
    EXPECT_EQ(day_number(1, 3, 2000) - day_number(28, 2, 2000), 2);   // 2000 is one
}

class ComputeLaunchTime : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The reset comes first so that it cannot undo the zone.
    void SetUp() override {
        fake::reset();
        test::use_zone(test::new_york);
    }
};

// The time is counted from the start of today's local date and moved one day on, once, if it is
// past. At 22:15 on 22 December, -30:0 means 18:00 on the 20th; one move makes it 18:00 on the
// 21st, 23:00 UTC, and it stays there though still past. A time equal to now is not past.
TEST_F(ComputeLaunchTime, PlacesTheWallClockTimeOnTheClock) {
    // New York: standard time is UTC-5; daylight time, UTC-4, runs from
    // 8 March to 1 November 2026.
    struct Row {
        const char* name;
        // 64 bits, because the last row lies beyond what signed 32-bit seconds can hold.
        std::int64_t now;
        const char* text;
        // Moves and carried hours follow the wall clock, not elapsed seconds. From 6:30 on 7 March
        // to 6:30 on 8 March is 23 hours, 11:30 to 10:30 UTC, so adding 86400 seconds would launch
        // an hour late.
        std::int64_t launch;
    } rows[] = {
        {"later today", utc(2026, 12, 22, 10), "6:30", utc(2026, 12, 22, 11, 30)},
        {"passed today: tomorrow", utc(2026, 12, 23, 3, 15), "6:30", utc(2026, 12, 23, 11, 30)},
        {"0:0 is the coming midnight", utc(2026, 12, 23, 3, 15), "0:0", utc(2026, 12, 23, 5)},
        {"no text yields midnight too", utc(2026, 12, 23, 3, 15), "abc", utc(2026, 12, 23, 5)},
        {"at midnight itself: not moved", utc(2026, 12, 22, 5), "0:0", utc(2026, 12, 22, 5)},
        {"equal to now: not moved", utc(2026, 12, 22, 11, 30), "6:30", utc(2026, 12, 22, 11, 30)},
        {"one second past: moved", utc(2026, 12, 22, 11, 30, 1), "6:30", utc(2026, 12, 23, 11, 30)},
        {"25:00 is 01:00 tomorrow", utc(2026, 12, 23, 3, 15), "25:00", utc(2026, 12, 23, 6)},
        {"48:0 is the midnight after tomorrow", utc(2026, 12, 23, 3, 15), "48:0", utc(2026, 12, 24, 5)},
        {"0:90 is 01:30", utc(2026, 12, 22, 10), "0:90", utc(2026, 12, 23, 6, 30)},
        {"0:600 is 10:00", utc(2026, 12, 22, 10), "0:600", utc(2026, 12, 22, 15)},
        {"-1:30 is 23:30 today", utc(2026, 12, 23, 3, 15), "-1:30", utc(2026, 12, 23, 4, 30)},
        {"-30:0 stays past after one move", utc(2026, 12, 23, 3, 15), "-30:0", utc(2026, 12, 21, 23)},
        {"daylight time begins before the launch", utc(2026, 3, 8, 3), "6:30", utc(2026, 3, 8, 10, 30)},
        {"daylight time ends before the launch", utc(2026, 11, 1, 2), "6:30", utc(2026, 11, 1, 11, 30)},
        {"moved onto the day daylight time begins", utc(2026, 3, 7, 12), "6:30", utc(2026, 3, 8, 10, 30)},
        {"moved onto the day daylight time ends", utc(2026, 10, 31, 11), "6:30", utc(2026, 11, 1, 11, 30)},
        {"across the spring change by hours", utc(2026, 3, 7, 23), "30:0", utc(2026, 3, 8, 10)},
        {"in daylight time, passed today", utc(2026, 7, 1, 12), "6:30", utc(2026, 7, 2, 10, 30)},
        {"after 2038", utc(2040, 6, 1, 12), "23:59", utc(2040, 6, 2, 3, 59)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fake::machine().now = r.now;
        ClockReading launch = 0;
        compute_launch_time(launch, r.text);
        EXPECT_EQ(launch, r.launch);
    }
}

// The launch is the first moment from now on at which the wall clock shows
// the requested time: in an hour shown twice, the first showing not past; in
// an hour skipped, the moment the clock jumps past it; the next day only when
// nothing of that date is left.
TEST(LaunchTimeAcrossChanges, IsTheFirstMomentTheWallClockShowsIt) {
    struct Row {
        const char* zone;
        const char* name;
        std::int64_t now;
        const char* text;
        // At 5:59:50 UTC on 1 November New York shows 1:59:50 for the first time: 1:00 passed at
        // 5:00 but comes again at 6:00, so the launch is 10 seconds away, not a day. 2:30 on 8
        // March does not exist, and the launch falls at 7:00 UTC, when 2:00 becomes 3:00. Lord
        // Howe shows 1:45 at 14:45 and again at 15:15 UTC, so the shift cannot be taken as an
        // hour.
        std::int64_t launch;
    } rows[] = {
        // New York: 01:00 to 02:00 twice on 1 November (EDT, then EST).
        {"America/New_York", "before the repeated hour", utc(2026, 11, 1, 4), "1:30", utc(2026, 11, 1, 5, 30)},
        {"America/New_York", "late in its first pass: 1:00", utc(2026, 11, 1, 5, 59, 50), "1:00", utc(2026, 11, 1, 6)},
        {"America/New_York", "late in its first pass: 1:30", utc(2026, 11, 1, 5, 59, 50), "1:30", utc(2026, 11, 1, 6, 30)},
        {"America/New_York", "first pass, later in it", utc(2026, 11, 1, 5, 10), "1:30", utc(2026, 11, 1, 5, 30)},
        {"America/New_York", "first pass, after the hour", utc(2026, 11, 1, 5, 59, 50), "2:30", utc(2026, 11, 1, 7, 30)},
        {"America/New_York", "first pass, before it: tomorrow", utc(2026, 11, 1, 5, 59, 50), "0:30", utc(2026, 11, 2, 5, 30)},
        {"America/New_York", "second pass: still to come", utc(2026, 11, 1, 6, 29, 50), "1:30", utc(2026, 11, 1, 6, 30)},
        {"America/New_York", "second pass: both passed", utc(2026, 11, 1, 6, 29, 50), "1:00", utc(2026, 11, 2, 6)},
        {"America/New_York", "after the repeated hour", utc(2026, 11, 1, 7, 30), "1:30", utc(2026, 11, 2, 6, 30)},
        // New York: 02:00 to 03:00 skipped on 8 March.
        {"America/New_York", "before the gap: in it", utc(2026, 3, 8, 6), "2:30", utc(2026, 3, 8, 7)},
        {"America/New_York", "before the gap: before it", utc(2026, 3, 8, 6), "1:30", utc(2026, 3, 8, 6, 30)},
        {"America/New_York", "before the gap: after it", utc(2026, 3, 8, 6), "3:30", utc(2026, 3, 8, 7, 30)},
        {"America/New_York", "at the jump", utc(2026, 3, 8, 7), "2:30", utc(2026, 3, 8, 7)},
        {"America/New_York", "after the gap: tomorrow", utc(2026, 3, 8, 8), "2:30", utc(2026, 3, 9, 6, 30)},
        {"America/New_York", "hours carried over the gap", utc(2026, 3, 7, 23), "26:30", utc(2026, 3, 8, 7)},
        // London: 01:00 to 02:00 twice on 25 October, skipped on 29 March.
        {"Europe/London", "before the repeated hour", utc(2026, 10, 24, 23), "1:30", utc(2026, 10, 25, 0, 30)},
        {"Europe/London", "late in its first pass", utc(2026, 10, 25, 0, 59, 50), "1:30", utc(2026, 10, 25, 1, 30)},
        {"Europe/London", "in its second pass", utc(2026, 10, 25, 1, 29, 50), "1:30", utc(2026, 10, 25, 1, 30)},
        {"Europe/London", "after it", utc(2026, 10, 25, 2), "1:30", utc(2026, 10, 26, 1, 30)},
        {"Europe/London", "the gap", utc(2026, 3, 29, 0), "1:30", utc(2026, 3, 29, 1)},
        // Sydney, in the southern hemisphere: 02:00 to 03:00 twice on 5 April,
        // skipped on 4 October.
        {"Australia/Sydney", "before the repeated hour", utc(2026, 4, 4, 14), "2:30", utc(2026, 4, 4, 15, 30)},
        {"Australia/Sydney", "late in its first pass", utc(2026, 4, 4, 15, 59, 50), "2:30", utc(2026, 4, 4, 16, 30)},
        {"Australia/Sydney", "after it", utc(2026, 4, 4, 17), "2:30", utc(2026, 4, 5, 16, 30)},
        {"Australia/Sydney", "the gap", utc(2026, 10, 3, 15), "2:30", utc(2026, 10, 3, 16)},
        // Lord Howe, with a change of half an hour: 01:30 to 02:00 twice on 5
        // April, 02:00 to 02:30 skipped on 4 October.
        {"Australia/Lord_Howe", "before the repeated half hour", utc(2026, 4, 4, 14), "1:45", utc(2026, 4, 4, 14, 45)},
        {"Australia/Lord_Howe", "late in its first pass", utc(2026, 4, 4, 14, 59, 50), "1:45", utc(2026, 4, 4, 15, 15)},
        {"Australia/Lord_Howe", "after it", utc(2026, 4, 4, 16), "1:45", utc(2026, 4, 5, 15, 15)},
        {"Australia/Lord_Howe", "the gap", utc(2026, 10, 3, 15), "2:15", utc(2026, 10, 3, 15, 30)},
        // Tokyo keeps no daylight time.
        {"Asia/Tokyo", "later today", utc(2026, 11, 1, 0), "10:00", utc(2026, 11, 1, 1)},
        {"Asia/Tokyo", "passed today", utc(2026, 11, 1, 0), "8:00", utc(2026, 11, 1, 23)},
    };
    for (const Row& r : rows) {
        // The zone is part of the trace because names such as "the gap" occur under several zones.
        SCOPED_TRACE(std::string(r.zone) + ": " + r.name);
        // The zone differs between rows, so the machine is reset for each row, before the zone and
        // the time are set.
        fake::reset();
        test::use_zone(r.zone);
        fake::machine().now = r.now;
        ClockReading launch = 0;
        compute_launch_time(launch, r.text);
        EXPECT_EQ(launch, r.launch);
    }
}

// Up and Down (4800h, 5000h) move by 60 seconds, PgUp and PgDn (4900h, 5100h) by 3600, and the
// result is 0. The other keys tried give 1 and leave the time alone, Alt-Up (9800h) included, as
// its code differs from plain Up. Nothing stops at zero: 1000 - 3600 gives -2600.
TEST(AdjustLaunchTime, MovesByAMinuteOrAnHourWithoutBounds) {
    struct Row {
        KeyCode key;
        ClockReading from;
        ClockReading to;
        int result;
    } rows[] = {
        {0x4800, 1000, 1060, 0}, {0x4900, 1000, 4600, 0},  {0x5000, 1000, 940, 0}, {0x5100, 1000, -2600, 0},
        {0x5000, 0, -60, 0},     {0x4B00, 1000, 1000, 1},  {27, 1000, 1000, 1},    {0, 1000, 1000, 1},
        {0x1F00, 1000, 1000, 1}, {0x9800, 1000, 1000, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        ClockReading launch = r.from;
        EXPECT_EQ(adjust_launch_time(launch, r.key), r.result);
        EXPECT_EQ(launch, r.to);
    }
}

}  // namespace
}  // namespace zarn
