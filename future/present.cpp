#include "future/present.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

std::unique_ptr<icu::TimeZone> g_zone;  // set once before the server starts
std::string g_zone_name = "Asia/Shanghai";
std::mutex g_zone_mutex;

std::optional<DateTime> wall_clock_of(int y, int mo, int d, int h, int mi, int s) {
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    return std::nullopt;
  }
  return datetime_from_fields(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                              static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                              static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s));
}

}  // namespace

bool set_server_zone(std::string_view zone_id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(zone_id.data(), static_cast<std::int32_t>(zone_id.size())))));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return false;
  std::lock_guard lock(g_zone_mutex);
  g_zone = std::move(zone);
  g_zone_name = std::string(zone_id);
  return true;
}

const std::string& server_zone_name() { return g_zone_name; }

DateTime present_in_server_zone() {
  thread_local std::unique_ptr<icu::GregorianCalendar> calendar;
  if (!calendar) {
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard lock(g_zone_mutex);
    calendar = std::make_unique<icu::GregorianCalendar>(g_zone ? g_zone->clone() : icu::TimeZone::createDefault(),
                                                        status);
    if (U_FAILURE(status)) calendar.reset();
  }
  if (!calendar) return INVALID_DATETIME;
  // Offsets change on whole seconds: within one second of UTC the wall clock is read once.
  thread_local double cached_second = -1;
  thread_local DateTime cached = INVALID_DATETIME;
  const double second = std::floor(icu::Calendar::getNow() / 1000.0);
  if (second == cached_second) return cached;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(second * 1000.0, status);
  auto field = [&](UCalendarDateFields f) { return static_cast<std::uint16_t>(calendar->get(f, status)); };
  const auto v = datetime_from_fields(field(UCAL_YEAR), static_cast<std::uint16_t>(field(UCAL_MONTH) + 1),
                                      field(UCAL_DATE), field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE),
                                      field(UCAL_SECOND));
  cached_second = second;
  cached = v && U_SUCCESS(status) ? *v : INVALID_DATETIME;
  return cached;
}

std::optional<DateTime> parse_wall_clock(std::string_view text) {
  const std::string copy(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
  return wall_clock_of(y, mo, d, h, mi, s);
}

std::optional<DateTime> parse_iso_wall_clock(std::string_view text) {
  constexpr std::string_view SHAPE = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != SHAPE.size()) return std::nullopt;
  for (std::size_t i = 0; i < SHAPE.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (SHAPE[i] == 'd' ? !digit : text[i] != SHAPE[i]) return std::nullopt;
  }
  auto number = [text](std::size_t at, std::size_t length) {
    int n = 0;
    for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  return wall_clock_of(number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2));
}
