/*
 * Checks time_interval, which counts the span from its second instant to its first in unit codes 1
 * to 8, year to second, against spans traced by hand. The expected numbers fix the rules. Year,
 * quarter and month count calendar boundaries crossed, and the day unit keeps the exact fraction.
 * Hour to second count whole units, with a negative span one less in size. Weeks turn at Sunday
 * midnight but dip for the first second of the weekday of the instant counted from. Codes below 1
 * act as years, codes above 8 as seconds, and operands beyond the range clamp to its ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datetime/datetime.h"
#include "tests/datetime/dates.h"

using namespace quillora;

namespace {

struct Row {
  double a, b;
  // want[unit - 1] is the expected result for unit code unit, so code 1 is years and code 8 is
  // seconds.
  double want[8];  // year, quarter, month, week, day, hour, minute, second
  const char* why;
};

void check(const Row& r) {
  for (int unit = 1; unit <= 8; ++unit) {
    EXPECT_EQ(time_interval(r.a, r.b, unit), r.want[unit - 1]) << r.why << ", unit " << unit;
  }
}

TEST(TimeInterval, WorkedSpans) {
  const double birth = at(1990, 6, 15, 0, 0, 1);
  const double now = at(2024, 3, 1, 10, 0, 0);
  // 12313 days and 10 hours less one second is 35999 seconds past whole days: 12313 + 35999/86400
  // days, 12313 × 24 + 9 = 295521 hours, 12313 × 86400 + 35999 = 1063879199 seconds. From
  // INVALID_DATETIME the counts match 0100-01-01 00:00:00, day -657434: 657434 + 45352.4167 =
  // 702786.4167 days.
  const Row rows[] = {
      {now, birth, {34, 135, 405, 1759, 12313.416655092587, 295521, 17731319, 1063879199}, "the worked example"},
      {birth, now, {-34, -135, -405, -1759, -12313.416655092587, -295521, -17731319, -1063879198},
       "swapped: one second less in size"},
      {at(1990, 6, 15, 0, 0, 2), birth, {0, 0, 0, 0, 1.1574069503694773e-05, 0, 0, 1}, "one second"},
      {at(2024, 3, 3), at(2024, 3, 2, 0, 0, 1), {0, 0, 0, 1, 0.9999884259232203, 23, 1439, 86399},
       "Sunday after Saturday counts a week"},
      {at(2024, 3, 1), at(2023, 12, 31, 23, 59, 59), {1, 1, 3, 8, 60.00001157407678, 1440, 86400, 5184001},
       "across New Year"},
      {now, INVALID_DATETIME,
       {1924, 7696, 23090, 100398, 702786.4166666666, 16866874, 1012012440, 60720746400}, "from the failure value"},
      {now, now, {0, 0, 0, 0, 0, 0, 0, 0}, "equal instants"},
  };
  for (const Row& r : rows) check(r);
}

TEST(TimeInterval, WeekRuleWithWeekdayCorrection) {
  const double birth = at(1990, 6, 15, 0, 0, 1);  // a Friday
  struct {
    double a;
    double want;
    const char* why;
  } cases[] = {
      {at(2024, 3, 3, 10), 1760, "Sunday comes before Friday: one more"},
      {at(2024, 2, 29, 23, 59, 59), 1759, "Thursday night"},
      {at(2024, 3, 1), 1758, "Friday 00:00:00 drops back for one second"},
      {at(2024, 3, 1, 0, 0, 1), 1759, "and returns at 00:00:01"},
      {at(2024, 3, 3), 1760, "steps up at 00:00 on Sunday"},
      {at(2024, 6, 14, 23, 59, 59), 1774, "a Friday night"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_interval(c.a, birth, UNIT_WEEK), c.want) << c.why;
  // Two Sundays an hour short of seven days give 0 and exactly seven days give 1; Sunday to Monday
  // midnight adds nothing, unlike Saturday to Sunday.
  EXPECT_EQ(time_interval(at(2024, 3, 10, 11), at(2024, 3, 3, 12), UNIT_WEEK), 0);
  EXPECT_EQ(time_interval(at(2024, 3, 10, 12), at(2024, 3, 3, 12), UNIT_WEEK), 1);
  EXPECT_EQ(time_interval(at(2024, 1, 1), at(2023, 12, 31, 23, 59, 59), UNIT_WEEK), 0);
  EXPECT_EQ(time_interval(at(2024, 3, 3, 10), birth, UNIT_DAY), 12315.416655092587);
}

TEST(TimeInterval, NegativeSpansCountOneLessInSize) {
  const double nine = at(2024, 3, 1, 9), ten = at(2024, 3, 1, 10);
  // One whole hour, negative, counts as 0 hours and 59 minutes, not 1 and 60.
  EXPECT_EQ(time_interval(nine, ten, UNIT_HOUR), 0);
  EXPECT_EQ(time_interval(nine, ten, UNIT_MINUTE), -59);
  EXPECT_EQ(time_interval(at(2024, 3, 1, 9, 59, 59), ten, UNIT_SECOND), 0);
  EXPECT_EQ(time_interval(at(2024, 3, 1, 9, 59, 58), ten, UNIT_SECOND), -1);
  // March 1 10:00 to June 15 00:00:01 is 106 days less 35999 seconds, 9122401 seconds; negative,
  // it counts as 9122400.
  EXPECT_EQ(time_interval(at(2024, 3, 1, 10), at(2024, 6, 15, 0, 0, 1), UNIT_SECOND), -9122400);
  EXPECT_EQ(time_interval(at(2024, 3, 1, 10), at(2024, 6, 15, 0, 0, 1), UNIT_YEAR), 0);
}

TEST(TimeInterval, UnitCodesOutsideTheRange) {
  const double a = at(2024, 3, 1, 10), b = at(1990, 6, 15, 0, 0, 1);
  EXPECT_EQ(time_interval(a, b, 0), 34);
  EXPECT_EQ(time_interval(a, b, -5), 34);
  EXPECT_EQ(time_interval(a, b, 9), 1063879199);
  EXPECT_EQ(time_interval(a, b, 100), 1063879199);
}

TEST(TimeInterval, EqualityBeforeClampingAndClampedOperands) {
  // Two different values above the range clamp to the same instant: 0, but by
  // clamping, not by the shortcut; equal values short-cut before any clamp.
  EXPECT_EQ(time_interval(3e6, 3e6, UNIT_SECOND), 0);
  EXPECT_EQ(time_interval(3e6, 4e6, UNIT_SECOND), 0);
  // 1e300 clamps to DATETIME_MAX, so the span is zero; -1e300 clamps to year 100, and 2024 - 100 =
  // 1924.
  EXPECT_EQ(time_interval(1e300, DATETIME_MAX, UNIT_DAY), 0);
  EXPECT_EQ(time_interval(at(2024, 3, 1), -1e300, UNIT_YEAR), 1924);
}

}  // namespace

// The week count reads the weekday alone; it must be the one the fields give,
// at the rounding edges too: half a second before midnight, before 1899-12-30
// (negative values count their fraction the other way) and at both ends.
// The shortcuts the counts take instead of the whole fields.
TEST(TimeInterval, WeekdayAndYearMonthAloneMatchTheFields) {
  const double half_second = 0.5 / 86400;
  std::vector<double> values = {DATETIME_MIN, DATETIME_MAX, 0.0, -0.5, -1.0, at(1899, 12, 29, 23, 59, 59),
                                at(1899, 12, 30, 0, 0, 1), at(100, 1, 1, 0, 0, 1), at(9999, 12, 30, 23, 59, 59)};
  // A step of 997.25 days shifts the time of day by a quarter each time, so midnight, 06:00, noon
  // and 18:00 all occur, each also half a second either side and just over half a second before
  // the next midnight.
  for (double day = -657434; day <= 2958465; day += 997.25) {
    for (const double v : {day, day - half_second, day + half_second, day + 1 - half_second * 1.01}) values.push_back(v);
  }
  // Month and year turns, on both sides of 1899-12-30.
  for (const int year : {100, 1600, 1899, 1900, 1986, 2000, 9999}) {
    for (int month = 1; month <= 12; ++month) {
      const double first = at(year, month, 1, 0, 0, 0);
      for (const double v : {first, first - half_second, first + half_second, first - half_second * 1.01}) values.push_back(v);
    }
  }
  for (const double v : values) {
    const auto f = datetime_to_fields(v);
    // Values datetime_to_fields cannot turn into fields are skipped; hexfloat prints a failing
    // value exactly.
    if (!f) continue;
    EXPECT_EQ(datetime_day_of_week(v), f->day_of_week) << std::hexfloat << v;
    const YearMonth ym = datetime_year_month(v);
    EXPECT_EQ(ym.year, f->year) << std::hexfloat << v;
    EXPECT_EQ(ym.month, f->month) << std::hexfloat << v;
  }
}
