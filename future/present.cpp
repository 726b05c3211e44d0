#include "future/present.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

std::unique_ptr<icu::TimeZone> g_zone;  // set once before the server starts
std::mutex g_zone_mutex;

}  // namespace

bool set_server_zone(std::string_view zone_id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(zone_id.data(), static_cast<std::int32_t>(zone_id.size())))));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return false;
  std::lock_guard lock(g_zone_mutex);
  g_zone = std::move(zone);
  return true;
}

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
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(icu::Calendar::getNow(), status);
  auto field = [&](UCalendarDateFields f) { return static_cast<std::uint16_t>(calendar->get(f, status)); };
  const auto v = datetime_from_fields(field(UCAL_YEAR), static_cast<std::uint16_t>(field(UCAL_MONTH) + 1),
                                      field(UCAL_DATE), field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE),
                                      field(UCAL_SECOND));
  return v && U_SUCCESS(status) ? *v : INVALID_DATETIME;
}

std::optional<DateTime> parse_wall_clock(std::string_view text) {
  const std::string copy(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    return std::nullopt;
  }
  return datetime_from_fields(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                              static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                              static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s));
}
