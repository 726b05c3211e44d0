/*
 * Tests the wall-clock side of the datetime library: local wall-clock fields from epoch seconds
 * under different TZ settings, a replaceable clock reader behind current_datetime, the fixed
 * "YYYY-MM-DD hh:mm:ss" text form, refusal of fields that name no second, and reading second
 * counts far outside years 100 to 9999. WithTimeZone scopes one TZ value to one case. format
 * renders a WallClock as text, so expectations compare as strings and failures print readably.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

#include "datetime/datetime.h"

using namespace quillora;

namespace {

// Holds a TZ value for its own lifetime. On destruction it restores the earlier value, or removes
// TZ if none was set. tzset runs both times so the C library's local-time conversions pick up the
// change at once.
class WithTimeZone {
 public:
  explicit WithTimeZone(const char* tz) {
    // The old value is copied into a std::string before setenv, because the string getenv points
    // at may be overwritten once the environment changes.
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~WithTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Keeps an unset TZ apart from one set to an empty string, since restoring must unset the first
  // and re-set the second.
  bool had_ = false;
  std::string old_;
};

// %04d pads years below 1000 (year 99 prints as "0099") but never cuts wider ones, so year 10000
// prints with five digits, as the range cases expect.
std::string format(const WallClock& c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buf;
}

// The cases cover epoch seconds past the 32-bit limit, negative epochs, and both New York
// daylight-saving transitions. At 1710054000 the local time jumps from 01:59:59 to 03:00:00, and
// at 1730613600 it falls back to 01:00:00, so that hour is read twice.
TEST(WallClockFromEpoch, ZonesDaylightSavingAndWideRange) {
  struct {
    const char* tz;
    std::int64_t epoch;
    const char* want;
    const char* why;
  } cases[] = {
      {"UTC", 0, "1970-01-01 00:00:00", "the epoch"},
      {"UTC", 2147483647, "2038-01-19 03:14:07", "last 32-bit second"},
      {"UTC", 2147483648, "2038-01-19 03:14:08", "first second past 32 bits"},
      {"UTC", 4102444800, "2100-01-01 00:00:00", "far future"},
      {"UTC", -1000000000, "1938-04-24 22:13:20", "before 1970"},
      {"UTC", -2208988800, "1900-01-01 00:00:00", "1900"},
      {"Asia/Shanghai", 1709258400, "2024-03-01 10:00:00", "UTC+8"},
      {"Asia/Shanghai", 2208988800, "2040-01-01 08:00:00", "UTC+8 after 2038"},
      {"America/New_York", 1710053999, "2024-03-10 01:59:59", "last second of standard time"},
      {"America/New_York", 1710054000, "2024-03-10 03:00:00", "daylight saving starts"},
      {"America/New_York", 1730613599, "2024-11-03 01:59:59", "last second of daylight time"},
      {"America/New_York", 1730613600, "2024-11-03 01:00:00", "the hour repeats"},
      {"America/New_York", 2172722399, "2038-11-07 01:59:59", "daylight time after 2038"},
      {"America/New_York", 2172722400, "2038-11-07 01:00:00", "and its end after 2038"},
      {"Europe/Berlin", -1, "1970-01-01 00:59:59", "one second before the epoch"},
  };
  for (const auto& c : cases) {
    // Built inside the loop body, so each case's TZ is restored before the next case sets its own.
    WithTimeZone zone(c.tz);
    const auto wall = wall_clock_from_epoch(c.epoch);
    ASSERT_TRUE(wall.has_value()) << c.why;
    EXPECT_EQ(format(*wall), c.want) << c.tz << ": " << c.why;
  }
}

WallClock fixed_clock() { return {2024, 3, 1, 10, 0, 0}; }
WallClock leap_second_clock() { return {2016, 12, 31, 23, 59, 60}; }

// 2024 + 65536: narrowed to 16 bits it would read as 2024.
WallClock far_future_clock() { return {67560, 3, 1, 10, 0, 0}; }

// 2024-03-01 10:00 encodes as 45352 days plus 36000/86400, which is 45352.416666666664. A reader's
// leap second 60 reads back as second 59. A year too wide for 16 bits gives INVALID_DATETIME
// instead of wrapping. Passing nullptr returns to the system clock, so later tests do not run on a
// fixed clock.
TEST(CurrentDatetime, ReadsTheInstalledClock) {
  set_clock_reader(fixed_clock);
  EXPECT_EQ(current_datetime(), 45352.416666666664);
  set_clock_reader(leap_second_clock);
  EXPECT_EQ(datetime_field(current_datetime(), FIELD_SECOND), 59);
  set_clock_reader(far_future_clock);
  EXPECT_EQ(current_datetime(), INVALID_DATETIME);
  set_clock_reader(nullptr);
  const DateTime now = current_datetime();
  EXPECT_GT(now, 46000.0);  // the system clock is back: a date after 2025
}

// Each text goes through both wall_clock_from_text and parse_wall_clock, and the two must refuse
// exactly the same texts. The sv literal keeps the embedded zero byte inside the view, where a
// plain C string would end.
TEST(WallClockFromText, ExactlyTheDocumentedShape) {
  using namespace std::string_view_literals;
  struct {
    std::string_view text;
    const char* want;  // nullptr: refused
    const char* why;
  } cases[] = {
      {"2024-03-01 10:00:00", "2024-03-01 10:00:00", "the usual form"},
      {"0100-01-01 00:00:00", "0100-01-01 00:00:00", "the first second"},
      {"9999-12-31 23:59:59", "9999-12-31 23:59:59", "the last second"},
      {"2024-02-29 23:59:59", "2024-02-29 23:59:59", "a leap day"},
      {"0099-12-31 23:59:59", nullptr, "a year before 100"},
      {"2023-02-29 00:00:00", nullptr, "no leap day in 2023"},
      {"2024-04-31 00:00:00", nullptr, "April has 30 days"},
      {"2024-00-01 00:00:00", nullptr, "month 0"},
      {"2024-03-00 00:00:00", nullptr, "day 0"},
      {"2024-03-01 24:00:00", nullptr, "hour 24"},
      {"2024-03-01 10:60:00", nullptr, "minute 60"},
      {"2024-03-01 10:00:60", nullptr, "a leap second names no DateTime"},
      {"2024-3-1 10:00:00", nullptr, "short fields"},
      {" 2024-03-01 10:00:00", nullptr, "a leading space"},
      {"2024-03-01 10:00:00 ", nullptr, "a trailing space"},
      {"2024-03-01T10:00:00", nullptr, "a T between date and time"},
      {"+024-03-01 10:00:00", nullptr, "a sign where a digit belongs"},
      {"2024-03-01 10:00:0\0"sv, nullptr, "a zero byte"},
      {"99999999999999999999-01-01 00:00:00", nullptr, "a year that overflows any integer"},
      {"", nullptr, "empty"},
  };
  for (const auto& c : cases) {
    const auto got = wall_clock_from_text(c.text);
    EXPECT_EQ(got ? format(*got) : "refused", c.want ? c.want : "refused") << c.why;
    EXPECT_EQ(parse_wall_clock(c.text).has_value(), c.want != nullptr) << c.why;
  }
  // Before day 0 the serial's integer part counts days back while its fraction is time forward
  // from that day's midnight. So 1899-12-29 06:00 is day -1 with 0.25 of a day, written as -1.25.
  EXPECT_EQ(parse_wall_clock("2024-03-01 10:00:00"), 45352.416666666664);
  EXPECT_EQ(parse_wall_clock("1899-12-29 06:00:00"), -1.25);
}

TEST(DatetimeFromWallClock, RefusesWhatNamesNoSecond) {
  struct {
    WallClock c;
    bool valid;
    const char* why;
  } cases[] = {
      {{2024, 3, 1, 10, 0, 0}, true, "a plain second"},
      {{100, 1, 1, 0, 0, 0}, true, "the first"},
      {{99, 12, 31, 23, 59, 59}, false, "before year 100"},
      {{10000, 1, 1, 0, 0, 0}, false, "after 9999"},
      {{67560, 3, 1, 10, 0, 0}, false, "not narrowed to 2024"},
      {{2024, 3, 1, -1, 0, 0}, false, "a negative hour"},
      {{2024, 3, 1, 10, 0, 60}, false, "a leap second"},
      {{2024, 2, 30, 0, 0, 0}, false, "30 February"},
  };
  // Fields are ints here, so 67560 is refused. Narrowed to 16 bits it would become 67560 - 65536 =
  // 2024.
  for (const auto& c : cases) EXPECT_EQ(datetime_from_wall_clock(c.c).has_value(), c.valid) << c.why;
}

// The headless clock runs on past the range: its present stops encoding then.
TEST(WallClockOfSecond, BeyondTheRangeAndAtTheLimits) {
  struct {
    std::int64_t second;
    const char* want;
    const char* why;
  } cases[] = {
      {-1, "1899-12-29 23:59:59", "one second before day 0"},
      {LAST_DAY * SECONDS_PER_DAY + 86400, "10000-01-01 00:00:00", "the year after 9999"},
      {FIRST_DAY * SECONDS_PER_DAY - 1, "0099-12-31 23:59:59", "the second before year 100"},
  };
  // wall_clock_of_second keeps counting past both ends of the range instead of clamping or
  // refusing.
  for (const auto& c : cases) EXPECT_EQ(format(wall_clock_of_second(c.second)), c.want) << c.why;
  // The int64 extremes are about 9.2e18 seconds, roughly 2.9e11 years. The bounds only check that
  // the year keeps its sign and size and does not wrap.
  EXPECT_GT(wall_clock_of_second(std::numeric_limits<std::int64_t>::max()).year, 1000000000);
  EXPECT_LT(wall_clock_of_second(std::numeric_limits<std::int64_t>::min()).year, -1000000000);
}

// The Gregorian calendar repeats every 400 years (146097 days): far before
// year 100 and millions of years on, where the day counts grow large, a day
// reads as the same date 400 years times as many cycles away.
TEST(WallClockOfSecond, FarDaysKeepTheFourHundredYearCycle) {
  constexpr std::int64_t CYCLE = 146097;
  int failures = 0;
  // Days step by 997 across the range, and cycles run from -500 to 12000, about 200000 years back
  // to 4.8 million years on. The largest second count stays near 1.5e14, well inside int64. The
  // offset 3723 seconds is 01:02:03, which the comparison checks.
  for (std::int64_t day = FIRST_DAY; day <= LAST_DAY; day += 997) {
    const WallClock near = wall_clock_of_second(day * SECONDS_PER_DAY + 3723);
    for (std::int64_t cycles = -500; cycles <= 12000; cycles += 7) {
      const WallClock far = wall_clock_of_second((day + cycles * CYCLE) * SECONDS_PER_DAY + 3723);
      const bool same = far.year == near.year + 400 * cycles && far.month == near.month && far.day == near.day &&
                        far.hour == 1 && far.minute == 2 && far.second == 3;
      if (!same && ++failures <= 10) ADD_FAILURE() << "day " << day << ", " << cycles << " cycles: " << format(far);
    }
  }
}

}  // namespace
