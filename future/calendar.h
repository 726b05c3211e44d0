#pragma once
// The calendar words of the page, all from ICU's data: the Gregorian date read
// back in Chinese with its weekday, and the Chinese (lunar) calendar.
// Days are counted as the desktop counts them: whole days since 1899-12-30,
// proleptic Gregorian, so no Julian switch ever enters.
#include <cstdint>
#include <optional>
#include <string>

#include "datetime/datetime.h"
#include "future/appender.h"

namespace quillora {

// "1986年1月21日 星期二" for a day of years 100..9999.
std::string gregorian_text(std::int64_t day);
// The same for the day of fields already read (its weekday included).
void append_gregorian_text(Appender& out, const CalendarFields& day);
// The same as page markup: the one part from outside, ICU's weekday name, escaped.
void append_gregorian_markup(Appender& out, const CalendarFields& day);

struct LunarDate {
  std::int32_t extended_year = 0;  // ICU's continuous year count of the Chinese calendar
  std::int32_t month = 0;          // 1..12
  bool leap_month = false;
  std::int32_t day = 0;            // 1..30
  std::string text;                // "乙丑年腊月十二"
  std::string zodiac;              // "牛"
};

LunarDate lunar_date(std::int64_t day);

// The first day after `after` on which the lunar birthday of `birth` falls.
// A birthday in a leap month falls in the leap month in years that have it and
// in the ordinary month of that number otherwise; day 30 of a 29-day month
// falls on the month's last day. Empty past 9999-12-31.
std::optional<std::int64_t> next_lunar_birthday(const LunarDate& birth, std::int64_t after);

namespace calendar_detail {
// ICU's DateFormat with the pattern "U年MMMd" (d in hanidays) on ICU's Chinese
// calendar: the slow reference the page's lunar text is tested against.
std::string lunar_text_by_formatter(std::int64_t day);
}  // namespace calendar_detail

}  // namespace quillora
