#pragma once
// Date-times as OLE Automation dates: days since 1899-12-30 00:00:00 in the
// whole part, the time of day in the fraction, proleptic Gregorian calendar.
// A negative value's whole part (toward zero) is the day and the magnitude of
// its fraction the time of day: -1.25 is 1899-12-29 06:00:00.
// What the handlers and counting rules call is global; the rest is in
// namespace quillora, below.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "text/text.h"

static_assert(std::numeric_limits<double>::is_iec559, "IEEE 754 doubles are assumed");

using DateTime = double;

inline constexpr DateTime DATETIME_MIN = -657434.0;  // 0100-01-01 00:00:00
inline constexpr DateTime DATETIME_MAX = 2958465.0;  // 9999-12-31 00:00:00
// What a failed conversion yields: indistinguishable from 0100-01-01 00:00:00.
inline constexpr DateTime INVALID_DATETIME = DATETIME_MIN;

struct CalendarFields {
  std::int32_t year;         // 100..9999
  std::int32_t month;        // 1..12
  std::int32_t day;          // 1..31
  std::int32_t hour;         // 0..23
  std::int32_t minute;       // 0..59
  std::int32_t second;       // 0..59
  std::int32_t day_of_week;  // 1 Sunday .. 7 Saturday
  std::int32_t day_of_year;  // 1..366
  friend bool operator==(const CalendarFields&, const CalendarFields&) = default;
};

enum DateField : std::int32_t {
  FIELD_YEAR = 1,
  FIELD_QUARTER = 2,
  FIELD_MONTH = 3,
  FIELD_WEEK_OF_YEAR = 4,
  FIELD_DAY = 5,
  FIELD_HOUR = 6,
  FIELD_MINUTE = 7,
  FIELD_SECOND = 8,
  FIELD_DAY_OF_WEEK = 9,
  FIELD_DAY_OF_YEAR = 10,
};

enum TimeUnit : std::int32_t {
  UNIT_YEAR = 1,
  UNIT_QUARTER = 2,
  UNIT_MONTH = 3,
  UNIT_WEEK = 4,
  UNIT_DAY = 5,
  UNIT_HOUR = 6,
  UNIT_MINUTE = 7,
  UNIT_SECOND = 8,
};

// Fails on a field out of range or an impossible day; never rejects year 0..99
// (the text conversion does that).
std::optional<DateTime> datetime_from_fields(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                             std::uint16_t hour, std::uint16_t minute,
                                             std::uint16_t second) noexcept;
// Fails outside DATETIME_MIN..DATETIME_MAX; rounds to the nearest second.
std::optional<CalendarFields> datetime_to_fields(DateTime value) noexcept;
// datetime_to_fields(value)->day_of_week alone, for a value in range: the week
// count asks it often and needs no other field.
std::int32_t datetime_day_of_week(DateTime value) noexcept;

// The year and month of datetime_to_fields alone, for a value in range: the
// year and month counts ask them of both ends.
struct YearMonth {
  std::int32_t year, month;
};
YearMonth datetime_year_month(DateTime value) noexcept;

std::int32_t datetime_field(DateTime value, std::int32_t code) noexcept;
std::int32_t datetime_year(DateTime value) noexcept;

// The present local wall-clock time, in whole seconds.
DateTime current_datetime();

// Text to date-time; INVALID_DATETIME on every failure.
DateTime text_to_datetime(std::string_view text);

// A minus B in the unit (codes below 1 read as years, above 8 as seconds).
double time_interval(DateTime a, DateTime b, std::int32_t unit) noexcept;

namespace quillora {

// The doubles nearest 1/172800 and 1/86400 days (one IEEE division each).
inline constexpr double HALF_SECOND = 0.5 / 86400.0;
inline constexpr double ONE_SECOND = 1.0 / 86400.0;

// A value rounded to the second, and its whole days, as the fields count them.
inline double rounded_days(DateTime value) noexcept { return value > 0 ? value + HALF_SECOND : value - HALF_SECOND; }
// The conversion truncates toward zero as std::trunc does, in one instruction.
inline std::int32_t whole_days(DateTime value) noexcept { return static_cast<std::int32_t>(rounded_days(value)); }
// Day of the week (1 Sunday .. 7) of a whole-day count, n >= -657434 (0100-01-01).
inline std::int32_t day_of_week_of_days(std::int32_t n) noexcept {
  // The sum is positive in range: an unsigned remainder, with no sign to correct.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n + 693958) % 7) + 1;
}

bool is_leap_year(std::int32_t year) noexcept;
std::int32_t days_in_month(std::int32_t year, std::int32_t month) noexcept;  // month 1..12

// Inline, as the two below: the counting rules and the page's searches ask
// them hundreds of times a request.
inline DateTime clamp_datetime(double x) noexcept {
  if (x > DATETIME_MAX) return DATETIME_MAX;
  if (!(x >= DATETIME_MIN)) return DATETIME_MIN;  // NaN too: it names no instant
  return x;
}
// Grows steadily with the instant, so differences and order are those of time.
inline double linear_days(DateTime v) noexcept {
  if (v >= 0) return v;
  const double c = std::ceil(v);
  return c - (v - c);
}

// Whole days and seconds of the wall clock counted straight through from
// 1899-12-30 00:00:00, negative before it: differences are durations.
inline constexpr std::int64_t SECONDS_PER_DAY = 86400;
inline constexpr auto FIRST_DAY = static_cast<std::int64_t>(DATETIME_MIN);  // 0100-01-01
inline constexpr auto LAST_DAY = static_cast<std::int64_t>(DATETIME_MAX);   // 9999-12-31
// The second of an instant, rounded to the nearest (a half second later);
// clamped first, as every reading is. [FIRST_DAY * 86400, LAST_DAY * 86400]
std::int64_t second_of(DateTime v) noexcept;
// The day of second_of's second: -1.25 (1899-12-29 06:00:00) is day -1. [FIRST_DAY, LAST_DAY]
std::int64_t day_of(DateTime v) noexcept;
// The value datetime_from_fields makes of a day in [FIRST_DAY, LAST_DAY] and
// a second of it in [0, 86399]; INVALID_DATETIME for anything else.
DateTime datetime_of_day(std::int64_t day, std::int32_t second_of_day) noexcept;
// datetime_of_day of the second's day and time of day.
DateTime datetime_of_second(std::int64_t second) noexcept;
// The fields of a second clamped to [FIRST_DAY * 86400, LAST_DAY * 86400],
// in whole numbers: datetime_to_fields(datetime_of_second(second)) but on the
// first day, whose later seconds no value in range holds. The page writes
// some forty moments so.
CalendarFields fields_of_second(std::int64_t second) noexcept;

// Local wall-clock fields as the platform gives them.
struct WallClock {
  std::int32_t year, month, day, hour, minute, second;
};
// The clock behind current_datetime. Tests and the headless driver install
// their own; nullptr puts the system clock back.
using ClockReader = WallClock (*)();
ClockReader set_clock_reader(ClockReader reader) noexcept;
WallClock system_wall_clock();
// Local fields of a count of seconds since 1970-01-01 00:00:00 UTC, with the
// platform's zone rules; 64-bit, so valid before 1970 and after 2038.
std::optional<WallClock> wall_clock_from_epoch(std::int64_t seconds);
// The DateTime of wall-clock fields; empty unless they name a second of
// the years 100..9999 (:60 names none).
std::optional<DateTime> datetime_from_wall_clock(const WallClock& c) noexcept;
// The wall-clock fields of a second as second_of counts them, past 9999 too
// (a clock that runs on); the second is clamped to +-2^55, about a billion years.
WallClock wall_clock_of_second(std::int64_t second) noexcept;
// Exactly "YYYY-MM-DD HH:MM:SS" (four-digit year from 0100, two-digit fields,
// one space) naming a real second; empty for anything else.
std::optional<WallClock> wall_clock_from_text(std::string_view text) noexcept;
// wall_clock_from_text's fields as a DateTime.
std::optional<DateTime> parse_wall_clock(std::string_view text) noexcept;

// text_to_datetime reporting failure, for callers that must tell a valid
// 0100-01-01 from a failure.
std::optional<DateTime> parse_datetime(std::string_view text);

// Full-width digits and marks to ASCII; a lone lead byte at the end is dropped.
Text fold_fullwidth(std::string_view text);
// Clamps the six fields (year, month, day, hour, minute, second) in place.
void normalise_fields(std::int32_t fields[6]) noexcept;

}  // namespace quillora

inline std::int32_t datetime_day_of_week(DateTime value) noexcept {
  return quillora::day_of_week_of_days(quillora::whole_days(value));
}
