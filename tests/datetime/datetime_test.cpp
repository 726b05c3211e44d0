/*
 * Tests the numeric DateTime, a double counting days from 1899-12-30 whose fraction is the time of
 * day. It checks its conversions to and from calendar fields and to and from integer counts of
 * days and seconds. Expected values are compared as exact doubles, so an encoding that rounds one
 * step differently fails. Negative serials get most cases: before day 0 the integer part counts
 * back while the fraction still runs forward through the day, and linear_days turns that into a
 * straight count. Readings clamp out-of-range, infinite and NaN values to the range's bounds.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "datetime/datetime.h"
#include "tests/datetime/dates.h"

using namespace quillora;

namespace {

// Clamps first, so out-of-range values read as the nearest bound. A failed conversion is recorded
// as a test failure, and default fields are returned so the caller's comparisons still run.
CalendarFields fields_of(DateTime v) {
  const auto f = datetime_to_fields(clamp_datetime(v));
  EXPECT_TRUE(f.has_value());
  return f.value_or(CalendarFields{});
}

TEST(DateTimeConstants, BitPatterns) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(INVALID_DATETIME), 0xC124103400000000ULL);
  // HALF_SECOND and ONE_SECOND are 0.5/86400 and 1/86400, compared bit for bit.
  EXPECT_EQ(HALF_SECOND, 5.787037037037037e-6);
  EXPECT_EQ(ONE_SECOND, 1.1574074074074073e-05);
}

// Each value must be the exact double. For example, 1986-01-21 00:00:01 is 31433 + 1/86400 =
// 31433.000011574073, and 1899-12-29 06:00 is -1.25.
TEST(DatetimeFromFields, EncodesWithOneMultiplication) {
  struct {
    int y, mo, d, h, mi, s;
    double want;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {2024, 3, 1, 10, 0, 0, 45352.416666666664},
      {1986, 1, 21, 0, 0, 1, 31433.000011574073},
      {1899, 12, 29, 6, 0, 0, -1.25},
      {2000, 2, 29, 0, 0, 0, 36585.0},
      {100, 1, 1, 0, 0, 0, -657434.0},
      {9999, 12, 31, 0, 0, 0, 2958465.0},
  };
  for (const auto& c : cases) {
    const auto v = fields_to_datetime(c.y, c.mo, c.d, c.h, c.mi, c.s);
    ASSERT_TRUE(v.has_value()) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(*v, c.want) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(DatetimeFromFields, RejectsImpossibleFields) {
  struct {
    int y, mo, d, h, mi, s;
    const char* why;
  } cases[] = {
      {1900, 2, 29, 0, 0, 0, "1900 is no leap year"}, {2025, 2, 29, 0, 0, 0, "2025 is no leap year"},
      {2024, 4, 31, 0, 0, 0, "April has 30 days"},    {10000, 1, 1, 0, 0, 0, "year above 9999"},
      {2024, 0, 1, 0, 0, 0, "month 0"},                {2024, 13, 1, 0, 0, 0, "month 13"},
      {2024, 1, 0, 0, 0, 0, "day 0"},                  {2024, 1, 1, 24, 0, 0, "hour 24"},
      {2024, 1, 1, 0, 60, 0, "minute 60"},             {2024, 1, 1, 0, 0, 60, "second 60"},
  };
  for (const auto& c : cases) EXPECT_FALSE(fields_to_datetime(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.why;
}

// The last two fields are day of week (7 for Saturday) and day of year. -0.5 lies in day 0, so its
// fraction reads forward as noon. 23:59:59.5 rounds up into the next day, moving the weekday and
// day of year with it.
TEST(DatetimeToFields, NegativeSerialAndRounding) {
  struct {
    double v;
    CalendarFields want;
    const char* why;
  } cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 7, 364}, "day 0 is a Saturday"},
      {0.5, {1899, 12, 30, 12, 0, 0, 7, 364}, "noon"},
      {-0.5, {1899, 12, 30, 12, 0, 0, 7, 364}, "negative zero day reads forward"},
      {-1.25, {1899, 12, 29, 6, 0, 0, 6, 363}, "fraction counts forward from the day"},
      {DATETIME_MIN, {100, 1, 1, 0, 0, 0, 6, 1}, "lower bound, a Friday"},
      {DATETIME_MAX, {9999, 12, 31, 0, 0, 0, 6, 365}, "upper bound, a Friday"},
      {2958465.5, {9999, 12, 31, 0, 0, 0, 6, 365}, "clamped from above"},
      {-657434.5, {100, 1, 1, 0, 0, 0, 6, 1}, "clamped from below"},
      {-657434.0000115741, {100, 1, 1, 0, 0, 0, 6, 1}, "0100-01-01 00:00:01 is below the range"},
      {45352.416666666664, {2024, 3, 1, 10, 0, 0, 6, 61}, "a Friday in a leap year"},
      {45352.0 + 86399.5 / 86400.0, {2024, 3, 2, 0, 0, 0, 7, 62}, "23:59:59.5 rounds into the next day"},
  };
  for (const auto& c : cases) {
    const CalendarFields f = fields_of(c.v);
    EXPECT_EQ(f.year, c.want.year) << c.why;
    EXPECT_EQ(f.month, c.want.month) << c.why;
    EXPECT_EQ(f.day, c.want.day) << c.why;
    EXPECT_EQ(f.hour, c.want.hour) << c.why;
    EXPECT_EQ(f.minute, c.want.minute) << c.why;
    EXPECT_EQ(f.second, c.want.second) << c.why;
    EXPECT_EQ(f.day_of_week, c.want.day_of_week) << c.why;
    EXPECT_EQ(f.day_of_year, c.want.day_of_year) << c.why;
  }
  // Unclamped, both values fall outside the range and are refused. fields_of clamps them first,
  // which is why the table reads them as the bounds.
  EXPECT_FALSE(datetime_to_fields(2958465.5));
  EXPECT_FALSE(datetime_to_fields(-657434.5));
}

// Field codes outside the known set clamp to the nearest one: 0 and -7 read the year, and 11 reads
// the day of year. Day 0, 1899-12-30, falls in week 52 and quarter 4.
TEST(DatetimeField, CodesAndClampedCodes) {
  struct {
    double v;
    int code, want;
  } cases[] = {
      {0.0, FIELD_WEEK_OF_YEAR, 52}, {0.0, FIELD_QUARTER, 4},
      {45352.416666666664, FIELD_QUARTER, 1}, {45352.416666666664, FIELD_WEEK_OF_YEAR, 9},
      {45352.416666666664, FIELD_DAY_OF_WEEK, 6}, {45352.416666666664, FIELD_DAY_OF_YEAR, 61},
      {45352.416666666664, 0, 2024}, {45352.416666666664, -7, 2024},
      {45352.416666666664, 11, 61}, {DATETIME_MAX, FIELD_WEEK_OF_YEAR, 53},
      {45352.416666666664, FIELD_HOUR, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(datetime_field(c.v, c.code), c.want) << c.v << " code " << c.code;
  // The year reading clamps as well: INVALID_DATETIME and NaN give 100, and 1e300 gives 9999.
  EXPECT_EQ(datetime_year(INVALID_DATETIME), 100);
  EXPECT_EQ(datetime_year(std::numeric_limits<double>::quiet_NaN()), 100);
  EXPECT_EQ(datetime_year(1e300), 9999);
}

TEST(LinearDays, NegativeSerial) {
  // -1.25 is day -1 plus a quarter day, so its straight count is -1 + 0.25 = -0.75. Whole or
  // positive serials come out unchanged.
  EXPECT_EQ(linear_days(-1.25), -0.75);
  EXPECT_EQ(linear_days(-1.5), -0.5);
  EXPECT_EQ(linear_days(-1.75), -0.25);
  EXPECT_EQ(linear_days(-657434.0), -657434.0);
  EXPECT_EQ(linear_days(3.25), 3.25);
}

// Seconds and days counted straight through 1899-12-30: the time of day moves
// away from zero before it, so a rounding of the magnitude would go back in time.
TEST(SecondOfAndDayOf, NegativeSerialRoundsForwardInTime) {
  constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
  constexpr double INF = std::numeric_limits<double>::infinity();
  // LAST is the first second of the last day, because DATETIME_MAX is midnight of 9999-12-31. That
  // is why values above the range clamp there and not to 23:59:59.
  constexpr std::int64_t FIRST = FIRST_DAY * SECONDS_PER_DAY, LAST = LAST_DAY * SECONDS_PER_DAY;
  // For example, -1 - 86399.6/86400 is day -1 plus 86399.6 seconds, which is -0.4 seconds counted
  // straight. It rounds to second 0 of day 0, not back into 1899-12-28.
  struct {
    double v;
    std::int64_t second, day;
    const char* why;
  } cases[] = {
      {0.0, 0, 0, "day 0"},
      {ONE_SECOND, 1, 0, "00:00:01"},
      {-ONE_SECOND, 1, 0, "the negative zero day reads forward too"},
      {-0.5, 43200, 0, "noon of day 0 from below"},
      {-0.99999, 86399, 0, "day 0 at 23:59:59.1"},
      {-1.0, -86400, -1, "1899-12-29 00:00:00"},
      {-1.25, -64800, -1, "1899-12-29 06:00:00, not 1899-12-28"},
      {at(1899, 12, 29, 23, 59, 59), -1, -1, "the last second before day 0"},
      {-1.0 - 86399.6 / 86400.0, 0, 0, "1899-12-29 23:59:59.6 rounds to day 0, not back to 1899-12-28"},
      {-1.0 - 0.4 / 86400.0, -86400, -1, "a fraction below a half second rounds down"},
      {-1.0 - 0.6 / 86400.0, -86399, -1, "and above it up, before day 0"},
      {-1.0 - HALF_SECOND, -86399, -1, "a half second rounds up before day 0"},
      {HALF_SECOND, 1, 0, "and after it"},
      {45352.0 + 86399.4 / 86400.0, 45352 * SECONDS_PER_DAY + 86399, 45352, "23:59:59.4"},
      {45352.0 + 86399.6 / 86400.0, 45353 * SECONDS_PER_DAY, 45353, "23:59:59.6 is the next day's first second"},
      {DATETIME_MAX, LAST, LAST_DAY, "the last readable instant"},
      {DATETIME_MAX + ONE_SECOND, LAST, LAST_DAY, "clamped from above"},
      {INF, LAST, LAST_DAY, "infinity clamps"},
      {DATETIME_MIN, FIRST, FIRST_DAY, "the first readable instant"},
      {DATETIME_MIN - ONE_SECOND, FIRST, FIRST_DAY, "0100-01-01 00:00:01 lies below the range"},
      {-INF, FIRST, FIRST_DAY, "minus infinity clamps"},
      {NAN_VALUE, FIRST, FIRST_DAY, "NaN reads as the lower bound, as every reading does"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(second_of(c.v), c.second) << c.why;
    EXPECT_EQ(day_of(c.v), c.day) << c.why;
  }
}

// Before day 0 the time of day is subtracted: day -1 with 21600 seconds (06:00) gives -1 - 0.25 =
// -1.25. A day outside the range, or a second outside 0 to 86399, gives INVALID_DATETIME.
TEST(DatetimeOfDay, TheFieldConversionsValueOrInvalid) {
  struct {
    std::int64_t day;
    std::int32_t second;
    DateTime want;
    const char* why;
  } cases[] = {
      {0, 0, 0.0, "day 0"},
      {-1, 21600, -1.25, "the time of day is subtracted before day 0"},
      {-5, 1, at(1899, 12, 25, 0, 0, 1), "a day plus one second before day 0"},
      {45352, 1, at(2024, 3, 1, 0, 0, 1), "and after it"},
      {FIRST_DAY, 0, DATETIME_MIN, "the first day"},
      {LAST_DAY, 86399, at(9999, 12, 31, 23, 59, 59), "the last second of the last day"},
      {LAST_DAY + 1, 0, INVALID_DATETIME, "a day after the range"},
      {FIRST_DAY - 1, 86399, INVALID_DATETIME, "a day before it"},
      {0, -1, INVALID_DATETIME, "a negative second"},
      {0, 86400, INVALID_DATETIME, "a second past the day"},
  };
  for (const auto& c : cases) EXPECT_EQ(datetime_of_day(c.day, c.second), c.want) << c.why;
}

// Valid counts run from the first second of FIRST_DAY to the last second of LAST_DAY. Even the
// int64 extremes must give INVALID_DATETIME rather than overflow.
TEST(DatetimeOfSecond, EdgesOfTheRange) {
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
  struct {
    std::int64_t second;
    DateTime want;
    const char* why;
  } cases[] = {
      {-1, at(1899, 12, 29, 23, 59, 59), "one second before day 0"},
      {0, 0.0, "day 0"},
      {86399, at(1899, 12, 30, 23, 59, 59), "the last second of day 0"},
      {FIRST_DAY * SECONDS_PER_DAY, DATETIME_MIN, "the first second"},
      {FIRST_DAY * SECONDS_PER_DAY - 1, INVALID_DATETIME, "the second before it"},
      {LAST_DAY * SECONDS_PER_DAY + 86399, at(9999, 12, 31, 23, 59, 59), "the last second"},
      {LAST_DAY * SECONDS_PER_DAY + 86400, INVALID_DATETIME, "the second after it"},
      {MAX, INVALID_DATETIME, "the largest count"},
      {MIN, INVALID_DATETIME, "the smallest count"},
  };
  for (const auto& c : cases) EXPECT_EQ(datetime_of_second(c.second), c.want) << c.why;
}

}  // namespace
