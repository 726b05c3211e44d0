#include "future/present.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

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
  auto field = [&](UCalendarDateFields f) { return calendar->get(f, status); };
  const WallClock now{field(UCAL_YEAR),        field(UCAL_MONTH) + 1, field(UCAL_DATE),
                      field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE),    field(UCAL_SECOND)};
  const auto v = datetime_from_wall_clock(now);
  return v && U_SUCCESS(status) ? *v : INVALID_DATETIME;
}
