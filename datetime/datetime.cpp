#include "datetime/datetime.h"

#include <algorithm>
#include <cmath>

using namespace quillora;

namespace {

constexpr std::int32_t DAYS_BEFORE_MONTH[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr std::int32_t MONTH_LENGTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::int32_t DAY_OF_1899_12_30 = 693959;  // the day number formula's count at day 0

struct Civil {
  std::int32_t year, month, day;
};

// Proleptic Gregorian date of a count of days from 1899-12-30 (after Hinnant's civil_from_days).
Civil civil_from_days_wide(std::int64_t n) noexcept {
  const std::int64_t z = n - 25569 + 719468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<std::int32_t>(z - era * 146097);          // [0, 146096]
  const std::int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);      // [0, 365]
  const std::int32_t mp = (5 * doy + 2) / 153;                           // [0, 11]
  const std::int32_t day = doy - (153 * mp + 2) / 5 + 1;                 // [1, 31]
  const std::int32_t month = mp < 10 ? mp + 3 : mp - 9;                  // [1, 12]
  const auto year = static_cast<std::int32_t>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// The same after Neri and Schneider's Euclidean affine functions, in 32 bits
// with no division, for the days a date-time can hold and far beyond: the
// page and the counting rules ask it hundreds of times a request. Moved on by
// 82 whole 400-year cycles, every such day counts from a positive number.
Civil civil_from_days(std::int64_t n) noexcept {
  constexpr std::int64_t CYCLES = 82;                       // 400-year cycles added
  constexpr std::int64_t SHIFT = 719468 + 146097 * CYCLES;  // day 0 -> days since 0000-03-01, moved on
  constexpr std::int64_t LIMIT = 146097 * 7000;             // keeps 4 * z + 3 within 32 bits
  const std::int64_t moved = n - 25569 + SHIFT;
  // Before the year -32,800 or after about 2,700,000: a clock run on that far.
  if (moved < 0 || moved > LIMIT) return civil_from_days_wide(n);
  const auto z = static_cast<std::uint32_t>(moved);
  const std::uint32_t n1 = 4 * z + 3;
  const std::uint32_t century = n1 / 146097;
  const std::uint32_t of_century = n1 % 146097 / 4;
  const std::uint64_t p2 = std::uint64_t{2939745} * (4 * of_century + 3);
  const auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;  // from 1 March
  const std::uint32_t n3 = 2141 * day_of_year + 197913;
  const std::uint32_t month = n3 >> 16;                    // 3..14
  const std::uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
  const std::uint32_t january_on = day_of_year >= 306 ? 1 : 0;  // January and February count to the next year
  const auto year = static_cast<std::int64_t>(100 * century + year_of_century + january_on) - 400 * CYCLES;
  return {static_cast<std::int32_t>(year), static_cast<std::int32_t>(january_on ? month - 12 : month),
          static_cast<std::int32_t>(day)};
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {  // b > 0
  return a / b - (a % b < 0 ? 1 : 0);
}

struct DayAndSecond {
  std::int64_t day;
  std::int32_t second;  // [0, 86399]
};

// A count of seconds as its day and the second of that day; |second| well below INT64_MAX.
DayAndSecond split_second(std::int64_t second) noexcept {
  const std::int64_t day = floor_div(second, SECONDS_PER_DAY);
  return {day, static_cast<std::int32_t>(second - day * SECONDS_PER_DAY)};
}

// Day and second of the day as the encoding lays them out: the time of day
// moves away from zero, so it is subtracted before 1899-12-30. One
// multiplication by the one-second constant, not a division by 86400: the
// stored values depend on it to the last bit.
DateTime encode(std::int64_t day, std::int32_t second_of_day) noexcept {  // second_of_day [0, 86399]
  const double t = static_cast<double>(second_of_day) * ONE_SECOND;  // [0, 0.99998843]
  const auto n = static_cast<double>(day);
  return day >= 0 ? n + t : n - t;
}

}  // namespace

bool quillora::is_leap_year(std::int32_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int32_t quillora::days_in_month(std::int32_t year, std::int32_t month) noexcept {
  return month == 2 && is_leap_year(year) ? 29 : MONTH_LENGTH[month - 1];
}

std::optional<DateTime> datetime_from_fields(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                             std::uint16_t hour, std::uint16_t minute,
                                             std::uint16_t second) noexcept {
  if (year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > days_in_month(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  std::int32_t n = year * 365 + year / 4 - year / 100 + year / 400 + DAYS_BEFORE_MONTH[month - 1] + day;
  if (month <= 2 && is_leap_year(year)) n -= 1;
  n -= DAY_OF_1899_12_30;
  return encode(n, hour * 3600 + minute * 60 + second);
}

namespace {

CalendarFields fields_of(std::int32_t n, std::int32_t second_of_day) noexcept {
  const Civil c = civil_from_days(n);
  CalendarFields f{};
  f.year = c.year;
  f.month = c.month;
  f.day = c.day;
  f.hour = second_of_day / 3600;
  f.minute = (second_of_day / 60) % 60;
  f.second = second_of_day % 60;
  f.day_of_week = day_of_week_of_days(n);
  f.day_of_year = DAYS_BEFORE_MONTH[c.month - 1] + c.day + (c.month > 2 && is_leap_year(c.year) ? 1 : 0);
  return f;
}

}  // namespace

std::optional<CalendarFields> datetime_to_fields(DateTime value) noexcept {
  if (!(value >= DATETIME_MIN && value <= DATETIME_MAX)) return std::nullopt;
  const double r = rounded_days(value);
  const std::int32_t n = whole_days(value);
  const double magnitude = std::fabs(r);
  auto s = static_cast<std::int32_t>((magnitude - std::floor(magnitude)) * 86400.0);
  if (s > 86399) s = 86399;
  return fields_of(n, s);
}

CalendarFields quillora::fields_of_second(std::int64_t second) noexcept {
  const DayAndSecond d = split_second(std::clamp(second, FIRST_DAY * SECONDS_PER_DAY, LAST_DAY * SECONDS_PER_DAY));
  return fields_of(static_cast<std::int32_t>(d.day), d.second);
}

YearMonth datetime_year_month(DateTime value) noexcept {
  const Civil c = civil_from_days(whole_days(value));
  return {c.year, c.month};
}

std::int32_t datetime_field(DateTime value, std::int32_t code) noexcept {
  if (code < FIELD_YEAR) code = FIELD_YEAR;
  if (code > FIELD_DAY_OF_YEAR) code = FIELD_DAY_OF_YEAR;
  const CalendarFields f = *datetime_to_fields(clamp_datetime(value));
  switch (code) {
    case FIELD_YEAR: return f.year;
    case FIELD_QUARTER: return (f.month - 1) / 3 + 1;
    case FIELD_MONTH: return f.month;
    case FIELD_WEEK_OF_YEAR: return (f.day_of_year - 1) / 7 + 1;
    case FIELD_DAY: return f.day;
    case FIELD_HOUR: return f.hour;
    case FIELD_MINUTE: return f.minute;
    case FIELD_SECOND: return f.second;
    case FIELD_DAY_OF_WEEK: return f.day_of_week;
    default: return f.day_of_year;
  }
}

std::int32_t datetime_year(DateTime value) noexcept { return datetime_year_month(clamp_datetime(value)).year; }

std::int64_t quillora::second_of(DateTime v) noexcept {
  const double l = linear_days(clamp_datetime(v));  // [FIRST_DAY, LAST_DAY]; NaN was clamped
  const double day = std::floor(l);
  // A whole second's fraction times 86400 is within microseconds of it;
  // 86400 itself (from 23:59:59.5 on) is the next day's first second.
  const auto s = static_cast<std::int64_t>(std::floor((l - day) * 86400.0 + 0.5));  // [0, 86400]
  return static_cast<std::int64_t>(day) * SECONDS_PER_DAY + s;
}

std::int64_t quillora::day_of(DateTime v) noexcept { return floor_div(second_of(v), SECONDS_PER_DAY); }

DateTime quillora::datetime_of_day(std::int64_t day, std::int32_t second_of_day) noexcept {
  if (day < FIRST_DAY || day > LAST_DAY || second_of_day < 0 || second_of_day >= SECONDS_PER_DAY) {
    return INVALID_DATETIME;
  }
  return encode(day, second_of_day);
}

DateTime quillora::datetime_of_second(std::int64_t second) noexcept {
  // The remainder, not second - day * 86400: that product overflows near INT64_MIN.
  const std::int64_t rest = second % SECONDS_PER_DAY;  // (-86400, 86400)
  const auto of_day = static_cast<std::int32_t>(rest < 0 ? rest + SECONDS_PER_DAY : rest);  // [0, 86399]
  return datetime_of_day(floor_div(second, SECONDS_PER_DAY), of_day);
}

WallClock quillora::wall_clock_of_second(std::int64_t second) noexcept {
  constexpr std::int64_t LIMIT = std::int64_t{1} << 55;  // keeps the year within 32 bits
  const DayAndSecond d = split_second(std::clamp(second, -LIMIT, LIMIT));
  const Civil c = civil_from_days(d.day);
  return {c.year, c.month, c.day, d.second / 3600, d.second / 60 % 60, d.second % 60};
}
