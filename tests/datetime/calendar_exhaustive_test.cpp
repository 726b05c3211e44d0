// Every day of the range against the standard library's calendar.
#include <gtest/gtest.h>

#include <chrono>

#include "datetime/datetime.h"
#include "tests/table_sample.h"

using namespace quillora;

namespace {

using namespace std::chrono;

constexpr int OLE_DAY_OF_1970 = 25569;

// Runs check(date, serial) on every day of the range, 0100-01-01 to
// 9999-12-31 (a sample of them in the sanitizer build); the first ten days
// it refuses are named.
template <typename Check>
void every_day(Check check) {
  const sys_days first = year{100} / January / 1;
  const sys_days last = year{9999} / December / 31;
  int failures = 0;
  for (sys_days d = first; d <= last; d += days{1}) {
    if (!in_table_sample((d - first).count(), (last - first).count())) continue;
    const year_month_day ymd{d};
    const std::int64_t serial = d.time_since_epoch().count() + OLE_DAY_OF_1970;
    if (!check(ymd, serial) && ++failures <= 10) ADD_FAILURE() << "day " << serial;
  }
  EXPECT_EQ(failures, 0);
}

TEST(CalendarExhaustive, EveryDayEncodesAndDecodesToItself) {
  every_day([](const year_month_day& ymd, std::int64_t serial) {
    const int y = static_cast<int>(ymd.year());
    const auto mo = static_cast<unsigned>(ymd.month());
    const auto dd = static_cast<unsigned>(ymd.day());
    const auto v = datetime_from_fields(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                                        static_cast<std::uint16_t>(dd), 0, 0, 0);
    const auto f = datetime_to_fields(static_cast<double>(serial));
    const int day_of_week = static_cast<int>(weekday{sys_days{ymd}}.c_encoding()) + 1;
    const int doy = static_cast<int>((sys_days{ymd} - sys_days{ymd.year() / January / 1}).count()) + 1;
    return v && *v == static_cast<double>(serial) && f && f->year == y && f->month == static_cast<int>(mo) &&
           f->day == static_cast<int>(dd) && f->day_of_week == day_of_week && f->day_of_year == doy &&
           f->hour == 0 && f->minute == 0 && f->second == 0;
  });
}

TEST(CalendarExhaustive, EverySecondOfADayRoundTrips) {
  // Both signs of the serial: a day after 1899-12-30 and one before it.
  for (int day : {45352, -25000}) {
    const CalendarFields base = *datetime_to_fields(day);
    for (int s = 0; s < 86400; ++s) {
      const auto v = datetime_from_fields(static_cast<std::uint16_t>(base.year), static_cast<std::uint16_t>(base.month),
                                          static_cast<std::uint16_t>(base.day), static_cast<std::uint16_t>(s / 3600),
                                          static_cast<std::uint16_t>(s / 60 % 60), static_cast<std::uint16_t>(s % 60));
      ASSERT_TRUE(v);
      const CalendarFields f = *datetime_to_fields(*v);
      ASSERT_EQ(f.hour * 3600 + f.minute * 60 + f.second, s) << day;
      ASSERT_EQ(f.day, base.day) << day << " " << s;
    }
  }
}

// The counts of days and seconds against the field conversion, every day of
// the range on both sides of 1899-12-30: the value made from a day and a
// second is the one the fields make, and counting it back gives the same
// day, second and wall-clock fields.
TEST(CalendarExhaustive, EveryDaysSecondsCountBothWays) {
  every_day([](const year_month_day& ymd, std::int64_t day) {
    const int y = static_cast<int>(ymd.year());
    const auto mo = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const auto dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
    bool ok = true;
    for (const std::int32_t s : {0, 1, 43200, 86399}) {
      const WallClock want{y, mo, dd, s / 3600, s / 60 % 60, s % 60};
      const std::int64_t second = day * SECONDS_PER_DAY + s;
      const DateTime v = datetime_of_day(day, s);
      const WallClock got = wall_clock_of_second(second);
      ok = ok && v == datetime_from_wall_clock(want) && datetime_of_second(second) == v && got.year == y &&
           got.month == mo && got.day == dd && got.hour == want.hour && got.minute == want.minute &&
           got.second == want.second;
      // The first day's later seconds lie below the readable range (its values
      // grow downwards), the last day's above it: both read clamped.
      if (v >= DATETIME_MIN && v <= DATETIME_MAX) {
        ok = ok && second_of(v) == second && day_of(v) == day && datetime_to_fields(v) == fields_of_second(second);
      }
    }
    return ok;
  });
}

}  // namespace
