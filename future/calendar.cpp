#include "future/calendar.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "datetime/datetime.h"
#include "future/escape.h"

namespace quillora {

namespace {

constexpr double MS_PER_DAY = 86400000.0;
constexpr std::int64_t UNIX_EPOCH_DAY = 25569;  // 1970-01-01 in days since 1899-12-30
// ICU's continuous Chinese year is the Gregorian year plus this from the
// Chinese new year on (1986-02-09 starts 4623, 丙寅).
constexpr std::int32_t CHINESE_YEAR_OFFSET = 2637;

// ICU objects are costly to make and not thread-safe to share: one set per
// server thread, made on first use. They hold no request data between calls.
struct IcuObjects {
  std::unique_ptr<icu::Calendar> chinese;
  std::unique_ptr<icu::DateFormatSymbols> chinese_symbols;
  std::unique_ptr<icu::DateFormatSymbols> gregorian_symbols;
  std::unique_ptr<icu::NumberFormat> day_numbers;  // ICU's "hanidays": 初一 .. 三十
  std::array<std::string, 8> weekdays;             // UTF-8, indexed by UCAL_SUNDAY (1) .. UCAL_SATURDAY (7)
  std::array<std::string, 8> weekday_markup;       // the same escaped for the page, once
  // The lunar date's words from ICU's data as UTF-8, read once per thread:
  // calendar words only, no request's data. Empty where ICU had none.
  std::array<std::string, 60> year_names;  // "乙丑"
  std::array<std::string, 12> month_names, leap_month_names;
  std::array<std::string, 31> day_names;   // [1] "初一" .. [30] "三十"
  std::array<std::string, 12> zodiac_names;
  bool years_ok = false, months_ok = false, leap_ok = false, zodiac_ok = false;
  bool ok = false;

  IcuObjects() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale chinese_locale("zh_CN@calendar=chinese");
    // Days are civil days, so the calendar works in UTC and is fed UTC midnights.
    chinese.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), chinese_locale, status));
    chinese_symbols = std::make_unique<icu::DateFormatSymbols>(chinese_locale, "chinese", status);
    gregorian_symbols = std::make_unique<icu::DateFormatSymbols>(icu::Locale("zh_CN"), status);
    day_numbers.reset(icu::NumberFormat::createInstance(icu::Locale("zh@numbers=hanidays"), status));
    ok = U_SUCCESS(status) && chinese && day_numbers;
    std::int32_t count = 0;
    const icu::UnicodeString* names = ok ? gregorian_symbols->getWeekdays(count) : nullptr;
    for (std::int32_t i = 1; i < count && i < static_cast<std::int32_t>(weekdays.size()); ++i) {
      names[i].toUTF8String(weekdays[static_cast<std::size_t>(i)]);
      append_escaped(weekday_markup[static_cast<std::size_t>(i)], weekdays[static_cast<std::size_t>(i)]);
    }
    if (ok) read_lunar_words();
  }

  // The words of ICU's pattern "U年MMMd" with d in hanidays.
  void read_lunar_words() {
    std::int32_t count = 0;
    using Symbols = icu::DateFormatSymbols;
    const icu::UnicodeString* years = chinese_symbols->getYearNames(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    years_ok = count == 60;
    for (std::int32_t i = 0; years_ok && i < 60; ++i) years[i].toUTF8String(year_names[static_cast<std::size_t>(i)]);
    const icu::UnicodeString* months = chinese_symbols->getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    months_ok = count == 12;
    const icu::UnicodeString* leap_patterns = chinese_symbols->getLeapMonthPatterns(count);
    leap_ok = count > Symbols::kLeapMonthPatternFormatAbbrev;
    for (std::size_t m = 0; months_ok && m < 12; ++m) {
      months[m].toUTF8String(month_names[m]);
      if (!leap_ok) continue;
      icu::UnicodeString pattern = leap_patterns[Symbols::kLeapMonthPatternFormatAbbrev];
      pattern.findAndReplace(u"{0}", months[m]).toUTF8String(leap_month_names[m]);
    }
    for (std::int32_t d = 1; d <= 30; ++d) {
      icu::UnicodeString text;
      day_numbers->format(d, text).toUTF8String(day_names[static_cast<std::size_t>(d)]);
    }
    const icu::UnicodeString* zodiac = chinese_symbols->getZodiacNames(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    zodiac_ok = count == 12;
    for (std::size_t i = 0; zodiac_ok && i < 12; ++i) zodiac[i].toUTF8String(zodiac_names[i]);
  }
};

IcuObjects& icu_objects() {
  thread_local IcuObjects objects;
  return objects;
}

UDate udate_of(std::int64_t day) { return static_cast<double>(day - UNIX_EPOCH_DAY) * MS_PER_DAY; }
std::int64_t day_of_udate(UDate d) { return static_cast<std::int64_t>(std::floor(d / MS_PER_DAY)) + UNIX_EPOCH_DAY; }

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The months of one Chinese year as ICU's calendar has them. Each of ICU's
// Chinese-calendar conversions is astronomy (tens of microseconds), so a
// year is worked out once per process and kept: calendar facts only.
struct ChineseYear {
  std::int32_t extended_year = 0;
  std::int32_t cyclic_year = 0;           // 1..60, 1 甲子
  std::int32_t months = 0;                // 12, or 13 with a leap month
  std::array<std::int64_t, 14> start{};   // first day of each month; start[months] begins the next year
  std::array<std::int32_t, 13> number{};  // 1..12
  std::array<bool, 13> leap{};
};

std::optional<ChineseYear> work_out_year(icu::Calendar& cal, std::int32_t extended_year) {
  UErrorCode status = U_ZERO_ERROR;
  ChineseYear y;
  y.extended_year = extended_year;
  cal.clear();
  cal.set(UCAL_EXTENDED_YEAR, extended_year);
  cal.set(UCAL_MONTH, 0);
  cal.set(UCAL_IS_LEAP_MONTH, 0);
  cal.set(UCAL_DATE, 1);
  std::int64_t day = day_of_udate(cal.getTime(status));
  y.cyclic_year = cal.get(UCAL_YEAR, status);
  for (; y.months < 13; ++y.months) {
    cal.setTime(udate_of(day), status);
    if (cal.get(UCAL_EXTENDED_YEAR, status) != extended_year) break;
    y.start[y.months] = day;
    y.number[y.months] = cal.get(UCAL_MONTH, status) + 1;
    y.leap[y.months] = cal.get(UCAL_IS_LEAP_MONTH, status) != 0;
    // A month has 29 or 30 days: the 30th day is the next month's first or not.
    cal.setTime(udate_of(day + 29), status);
    day += cal.get(UCAL_DATE, status) == 1 ? 29 : 30;
  }
  y.start[y.months] = day;
  if (U_FAILURE(status) || y.months < 12) return std::nullopt;
  return y;
}

// The process-wide table of worked-out years, read by every server thread.
const ChineseYear* chinese_year(std::int32_t extended_year) {
  static std::shared_mutex mutex;
  static std::unordered_map<std::int32_t, std::unique_ptr<const ChineseYear>> years;
  {
    std::shared_lock lock(mutex);
    if (const auto it = years.find(extended_year); it != years.end()) return it->second.get();
  }
  IcuObjects& icu = icu_objects();
  if (!icu.ok) return nullptr;
  auto year = work_out_year(*icu.chinese, extended_year);
  if (!year) return nullptr;
  std::unique_lock lock(mutex);
  auto [it, added] = years.try_emplace(extended_year, std::make_unique<const ChineseYear>(*year));
  return it->second.get();
}

struct ChinesePlace {
  const ChineseYear* year = nullptr;
  std::int32_t month = 0;  // index into year->start
};

// The Chinese year and month a day lies in.
ChinesePlace chinese_place(std::int64_t day) {
  const auto f = datetime_to_fields(static_cast<double>(day));
  if (!f) return {};
  for (const std::int32_t extended_year : {f->year + CHINESE_YEAR_OFFSET, f->year + CHINESE_YEAR_OFFSET - 1}) {
    const ChineseYear* y = chinese_year(extended_year);
    if (!y || day < y->start[0] || day >= y->start[y->months]) continue;
    std::int32_t m = 0;
    while (day >= y->start[m + 1]) ++m;
    return {y, m};
  }
  return {};
}

}  // namespace

namespace {

void append_gregorian(Appender& out, const CalendarFields& f, const std::array<std::string, 8>& weekdays, bool ok) {
  char* p = Appender::put(Appender::put(out.room(3 * 20 + 10), static_cast<std::int64_t>(f.year)), "年");
  p = Appender::put(Appender::put(p, static_cast<std::int64_t>(f.month)), "月");
  out.keep(Appender::put(Appender::put(p, static_cast<std::int64_t>(f.day)), "日 "));
  if (ok) out << weekdays[static_cast<std::size_t>(f.day_of_week) % weekdays.size()];
}

}  // namespace

void append_gregorian_text(Appender& out, const CalendarFields& f) {
  const IcuObjects& icu = icu_objects();
  append_gregorian(out, f, icu.weekdays, icu.ok);
}

void append_gregorian_markup(Appender& out, const CalendarFields& f) {
  const IcuObjects& icu = icu_objects();
  append_gregorian(out, f, icu.weekday_markup, icu.ok);
}

std::string gregorian_text(std::int64_t day) {
  std::string out;
  if (const auto f = datetime_to_fields(static_cast<double>(day))) {
    Appender a(out);
    append_gregorian_text(a, *f);
  }
  return out;
}

LunarDate lunar_date(std::int64_t day) {
  LunarDate out;
  IcuObjects& icu = icu_objects();
  const ChinesePlace place = chinese_place(day);
  if (!icu.ok || !place.year) return out;
  const ChineseYear& y = *place.year;
  out.extended_year = y.extended_year;
  out.month = y.number[place.month];
  out.leap_month = y.leap[place.month];
  out.day = static_cast<std::int32_t>(day - y.start[place.month]) + 1;

  // The words of ICU's pattern "U年MMMd" with d in hanidays, from ICU's own data.
  if (!icu.years_ok || y.cyclic_year < 1 || y.cyclic_year > 60 || !icu.months_ok) return out;
  if (out.leap_month && !icu.leap_ok) return out;
  const auto month = static_cast<std::size_t>(out.month - 1);
  out.text = icu.year_names[static_cast<std::size_t>(y.cyclic_year - 1)];
  out.text += "年";
  out.text += out.leap_month ? icu.leap_month_names[month] : icu.month_names[month];
  if (out.day >= 1 && out.day <= 30) out.text += icu.day_names[static_cast<std::size_t>(out.day)];
  if (icu.zodiac_ok) out.zodiac = icu.zodiac_names[static_cast<std::size_t>(y.cyclic_year - 1) % 12];
  return out;
}

std::optional<std::int64_t> next_lunar_birthday(const LunarDate& birth, std::int64_t after) {
  if (birth.month == 0 || after >= LAST_DAY) return std::nullopt;
  const ChinesePlace now = chinese_place(after);
  if (!now.year) return std::nullopt;
  // The lunar year of `after` may already be past the birthday: the next year then has it.
  for (std::int32_t year = now.year->extended_year; year <= now.year->extended_year + 1; ++year) {
    if (year <= birth.extended_year) continue;
    const ChineseYear* y = chinese_year(year);
    if (!y) return std::nullopt;
    std::int32_t m = -1;
    for (std::int32_t i = 0; i < y->months; ++i) {
      if (y->number[i] != birth.month) continue;
      if (y->leap[i] == birth.leap_month) {
        m = i;
        break;
      }
      if (!y->leap[i]) m = i;  // the ordinary month, kept unless the leap month itself is found
    }
    if (m < 0) return std::nullopt;
    const std::int64_t length = y->start[m + 1] - y->start[m];
    const std::int64_t day = y->start[m] + (birth.day < length ? birth.day : length) - 1;
    if (day > LAST_DAY) return std::nullopt;
    if (day > after) return day;
  }
  return std::nullopt;
}

namespace calendar_detail {

// The formatter is the tests' reference: made on a thread's first call, so no
// server thread pays for one, and then kept (making one takes milliseconds,
// and the tests ask for days by the ten thousand).
std::string lunar_text_by_formatter(std::int64_t day) {
  IcuObjects& icu = icu_objects();
  if (!icu.ok) return {};
  struct Formatter {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format{icu::UnicodeString(u"U年MMMd"), icu::UnicodeString(u"d=hanidays"),
                                 icu::Locale("zh_CN@calendar=chinese"), status};
  };
  thread_local Formatter formatter;
  UErrorCode status = formatter.status;
  icu.chinese->setTime(udate_of(day), status);
  icu::UnicodeString text;
  icu::FieldPosition position;
  formatter.format.format(*icu.chinese, text, position);
  return U_SUCCESS(status) ? utf8(text) : std::string{};
}

}  // namespace calendar_detail

}  // namespace quillora
