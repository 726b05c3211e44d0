#include <cmath>

#include "datetime/datetime.h"

using namespace quillora;

namespace {

// Hours, minutes and seconds: HALF_SECOND lifts a product that falls a rounding
// error short of a whole number; it is added whatever the sign.
double truncated_count(double span_days, double per_day) noexcept {
  return static_cast<double>(static_cast<std::int64_t>(span_days * per_day + HALF_SECOND));
}

// Whole weeks, one more when the later weekday comes before the earlier one's.
// Only the weekdays are read: the page asks this for every row of a life.
double weeks(double la, double lb, DateTime a, DateTime b) noexcept {
  const auto days = static_cast<std::int32_t>(la - lb);
  const std::int32_t w = days / 7;
  const std::int32_t wa = datetime_day_of_week(a), wb = datetime_day_of_week(b);
  if (la > lb && wa < wb) return w + 1;
  if (la < lb && wb < wa) return w - 1;
  return w;
}

}  // namespace

double time_interval(DateTime a, DateTime b, std::int32_t unit) noexcept {
  if (unit < UNIT_YEAR) unit = UNIT_YEAR;
  if (unit > UNIT_SECOND) unit = UNIT_SECOND;
  if (a == b) return 0.0;  // before clamping: equal as passed in
  a = clamp_datetime(a);
  b = clamp_datetime(b);
  const double la = linear_days(a);
  const double lb = linear_days(b);
  const double span = la - lb;
  // Days and finer units need no calendar fields; searches over time count them often.
  if (unit >= UNIT_DAY) {
    switch (unit) {
      case UNIT_DAY: return span;
      case UNIT_HOUR: return truncated_count(span, 24.0);
      case UNIT_MINUTE: return truncated_count(span, 1440.0);
      default: return truncated_count(span, 86400.0);
    }
  }
  if (unit == UNIT_WEEK) return weeks(la, lb, a, b);
  const YearMonth fa = datetime_year_month(a);
  const YearMonth fb = datetime_year_month(b);
  switch (unit) {
    case UNIT_YEAR: return fa.year - fb.year;
    case UNIT_QUARTER: return 4 * (fa.year - fb.year) + (fa.month - 1) / 3 - (fb.month - 1) / 3;
    default: return 12 * (fa.year - fb.year) + fa.month - fb.month;
  }
}
