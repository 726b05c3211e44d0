#include "future/calendar.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

#include "datetime/datetime.h"

namespace {

constexpr double MS_PER_DAY = 86400000.0;
constexpr std::int64_t UNIX_EPOCH_DAY = 25569;  // 1970-01-01 in days since 1899-12-30
constexpr std::int64_t LAST_DAY = 2958465;       // 9999-12-31

// ICU objects are costly to make and not thread-safe to share: one set per
// server thread, made on first use. They hold no request data between calls.
struct IcuParts {
  std::unique_ptr<icu::Calendar> chinese;
  std::unique_ptr<icu::SimpleDateFormat> lunar_format;
  std::unique_ptr<icu::DateFormatSymbols> chinese_symbols;
  std::unique_ptr<icu::DateFormatSymbols> gregorian_symbols;

  IcuParts() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale chinese_locale("zh_CN@calendar=chinese");
    // Days are civil days, so the calendar works in UTC and is fed UTC midnights.
    chinese.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), chinese_locale, status));
    lunar_format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"U年MMMd"),
                                                           icu::UnicodeString(u"d=hanidays"), chinese_locale, status);
    chinese_symbols = std::make_unique<icu::DateFormatSymbols>(chinese_locale, "chinese", status);
    gregorian_symbols = std::make_unique<icu::DateFormatSymbols>(icu::Locale("zh_CN"), status);
    ok = U_SUCCESS(status) && chinese != nullptr;
  }
  bool ok = false;
};

IcuParts& icu_parts() {
  thread_local IcuParts parts;
  return parts;
}

UDate udate_of(std::int64_t day) { return static_cast<double>(day - UNIX_EPOCH_DAY) * MS_PER_DAY; }
std::int64_t day_of(UDate d) { return static_cast<std::int64_t>(std::floor(d / MS_PER_DAY)) + UNIX_EPOCH_DAY; }

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The Gregorian day on which lunar month/day of one Chinese year falls, by
// the page's rules for leap months and day 30; empty when ICU fails. Each
// Chinese-calendar conversion is astronomy, so this makes as few as it can.
std::optional<std::int64_t> lunar_day_in_year(icu::Calendar& cal, std::int32_t year, std::int32_t month, bool leap,
                                              std::int32_t day) {
  UErrorCode status = U_ZERO_ERROR;
  auto same_month = [&](bool want_leap) {
    return cal.get(UCAL_MONTH, status) == month - 1 && cal.get(UCAL_IS_LEAP_MONTH, status) == (want_leap ? 1 : 0);
  };
  auto month_start = [&](bool want_leap) -> std::optional<std::int64_t> {
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, year);
    cal.set(UCAL_MONTH, month - 1);
    cal.set(UCAL_IS_LEAP_MONTH, want_leap ? 1 : 0);
    cal.set(UCAL_DATE, 1);
    const UDate t = cal.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // ICU rolls a leap month the year lacks into the next month: that is a
    // miss. Every year has the ordinary months, so only a leap month is checked.
    if (want_leap && !same_month(true)) return std::nullopt;
    return day_of(t);
  };
  bool in_leap = leap;
  std::optional<std::int64_t> start = leap ? month_start(true) : std::nullopt;
  if (!start) {
    in_leap = false;
    start = month_start(false);
  }
  if (!start) return std::nullopt;
  // Days 1..29 are in every month; day 30 of a 29-day month is its 29th.
  if (day < 30) return *start + day - 1;
  cal.setTime(udate_of(*start + 29), status);
  if (U_FAILURE(status)) return std::nullopt;
  return same_month(in_leap) ? *start + 29 : *start + 28;
}

// The continuous Chinese year a day falls in.
std::int32_t lunar_year(icu::Calendar& cal, std::int64_t day) {
  UErrorCode status = U_ZERO_ERROR;
  cal.setTime(udate_of(day), status);
  return cal.get(UCAL_EXTENDED_YEAR, status);
}

}  // namespace

std::string weekday_text(std::int64_t day) {
  const auto f = datetime_to_fields(static_cast<double>(day));
  IcuParts& icu = icu_parts();
  if (!f || !icu.ok) return {};
  std::int32_t count = 0;
  const icu::UnicodeString* names = icu.gregorian_symbols->getWeekdays(count);
  // ICU's weekday array is indexed by UCAL_SUNDAY (1) .. UCAL_SATURDAY (7), as day_of_week is.
  return f->day_of_week < count ? utf8(names[f->day_of_week]) : std::string{};
}

std::string gregorian_text(std::int64_t day) {
  const auto f = datetime_to_fields(static_cast<double>(day));
  if (!f) return {};
  return std::to_string(f->year) + "年" + std::to_string(f->month) + "月" + std::to_string(f->day) + "日 " +
         weekday_text(day);
}

LunarDate lunar_date(std::int64_t day) {
  LunarDate out;
  IcuParts& icu = icu_parts();
  if (!icu.ok) return out;
  UErrorCode status = U_ZERO_ERROR;
  icu.chinese->setTime(udate_of(day), status);
  out.extended_year = icu.chinese->get(UCAL_EXTENDED_YEAR, status);
  out.month = icu.chinese->get(UCAL_MONTH, status) + 1;
  out.leap_month = icu.chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
  out.day = icu.chinese->get(UCAL_DATE, status);
  const std::int32_t cyclic_year = icu.chinese->get(UCAL_YEAR, status);  // 1..60 in the sexagenary cycle
  icu::UnicodeString text;
  icu::FieldPosition position;
  icu.lunar_format->format(*icu.chinese, text, position);  // the fields just computed, not a second conversion
  out.text = utf8(text);
  std::int32_t count = 0;
  const icu::UnicodeString* zodiac =
      icu.chinese_symbols->getZodiacNames(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  if (U_SUCCESS(status) && count == 12 && cyclic_year >= 1) out.zodiac = utf8(zodiac[(cyclic_year - 1) % 12]);
  return out;
}

std::optional<std::int64_t> next_lunar_birthday(const LunarDate& birth, std::int64_t after) {
  IcuParts& icu = icu_parts();
  if (!icu.ok || birth.month == 0 || after >= LAST_DAY) return std::nullopt;
  const std::int32_t this_year = lunar_year(*icu.chinese, after);
  // The lunar year of `after` may already be past the birthday: the next year then has it.
  for (std::int32_t year = this_year; year <= this_year + 2; ++year) {
    if (year <= birth.extended_year) continue;
    const auto day = lunar_day_in_year(*icu.chinese, year, birth.month, birth.leap_month, birth.day);
    if (!day) return std::nullopt;
    if (*day > LAST_DAY) return std::nullopt;
    if (*day > after) return day;
  }
  return std::nullopt;
}
