/*
 * Turns a time-zone ID into an ICU zone, keeps the server's zone and its name, and reads the
 * present wall clock there as a DateTime. set_server_zone must run before any thread first asks
 * for the present, because each thread builds its calendar from a clone of the zone once and keeps
 * it. Within one UTC second, each thread returns its cached reading.
 */
#include "future/present.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>

namespace quillora {

namespace {

std::unique_ptr<icu::TimeZone> g_zone;  // set once before the server starts
std::string g_zone_name = "Asia/Shanghai";
std::mutex g_zone_mutex;

}  // namespace

std::unique_ptr<icu::TimeZone> zone_named(std::string_view id) {
  // The character check rejects a query's text before ICU is asked to parse it.
  if (id.empty() || id.size() > 64) return nullptr;
  for (const char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '_' || c == '+' || c == '-';
    if (!ok) return nullptr;
  }
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<std::int32_t>(id.size())))));
  // ICU gives a copy of its unknown zone for an ID it does not know, so comparing with getUnknown
  // tells the cases apart.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

bool set_server_zone(std::string_view zone_id) {
  auto zone = zone_named(zone_id);
  if (!zone) return false;
  std::lock_guard lock(g_zone_mutex);
  g_zone = std::move(zone);
  g_zone_name = std::string(zone_id);
  return true;
}

const std::string& server_zone_name() { return g_zone_name; }

std::optional<DateTime> present_in_server_zone() {
  thread_local std::unique_ptr<icu::GregorianCalendar> calendar;
  if (!calendar) {
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard lock(g_zone_mutex);
    // The clone is taken under the lock; a later set_server_zone leaves calendars already built
    // unchanged.
    calendar = std::make_unique<icu::GregorianCalendar>(g_zone ? g_zone->clone() : icu::TimeZone::createDefault(),
                                                        status);
    if (U_FAILURE(status)) calendar.reset();
  }
  if (!calendar) return std::nullopt;
  // Offsets change on whole seconds: within one second of UTC the wall clock is read once.
  thread_local std::optional<double> cached_second;
  thread_local std::optional<DateTime> cached;
  // getNow is in milliseconds: 1700000000123 floors to second 1700000000, and the calendar is set
  // to 1700000000000.
  const double second = std::floor(icu::Calendar::getNow() / 1000.0);
  if (cached_second == second) return cached;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(second * 1000.0, status);
  auto field = [&](UCalendarDateFields f) { return calendar->get(f, status); };
  // ICU counts months from zero, hence the +1.
  const WallClock now{field(UCAL_YEAR),        field(UCAL_MONTH) + 1, field(UCAL_DATE),
                      field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE),    field(UCAL_SECOND)};
  const auto v = datetime_from_wall_clock(now);
  cached_second = second;
  // status collects every field read, so a failure in any of them caches an empty result for that
  // second.
  cached = U_SUCCESS(status) ? v : std::nullopt;
  return cached;
}

std::optional<DateTime> parse_iso_wall_clock(std::string_view text) {
  // The browser's form differs from the wall-clock text in its one separator only.
  if (text.size() != 19 || text[10] != 'T') return std::nullopt;
  std::string spaced(text);
  spaced[10] = ' ';
  return parse_wall_clock(spaced);
}

}  // namespace quillora
