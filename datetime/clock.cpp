#include <ctime>

#include "datetime/datetime.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace quillora;

namespace {

ClockReader g_reader = system_wall_clock;

}  // namespace

ClockReader quillora::set_clock_reader(ClockReader reader) noexcept {
  ClockReader previous = g_reader;
  g_reader = reader ? reader : system_wall_clock;
  return previous;
}

#ifdef _WIN32

WallClock quillora::system_wall_clock() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::optional<WallClock> quillora::wall_clock_from_epoch(std::int64_t seconds) {
  // FILETIME counts 100 ns from 1601-01-01 UTC.
  const std::int64_t ticks = (seconds + 11644473600LL) * 10000000LL;
  if (ticks < 0) return std::nullopt;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME u, local;
  if (!FileTimeToSystemTime(&utc, &u) || !SystemTimeToTzSpecificLocalTime(nullptr, &u, &local)) {
    return std::nullopt;
  }
  return WallClock{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

#else

static_assert(sizeof(std::time_t) == 8, "a 64-bit time_t keeps the clock right after 2038");

std::optional<WallClock> quillora::wall_clock_from_epoch(std::int64_t seconds) {
  const std::time_t t = seconds;
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  return WallClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

WallClock quillora::system_wall_clock() {
  // glibc's localtime_r reads the zone once per process; tzset looks again
  // (TZ, and /etc/localtime when it changed), so a change of zone shows at
  // the next reading, not after a restart.
  tzset();
  // The precise clock, which the desktops' timers aim by: time() may lag it
  // by a kernel tick and read the old second just after the turn.
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  const std::optional<WallClock> now = wall_clock_from_epoch(t.tv_sec);
  return now ? *now : WallClock{1970, 1, 1, 0, 0, 0};
}

#endif

std::optional<DateTime> quillora::datetime_from_wall_clock(const WallClock& c) noexcept {
  if (c.year < 100 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 || c.hour < 0 || c.hour > 23 ||
      c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) {
    return std::nullopt;
  }
  // In range now, so the narrowing keeps every field; the day's length is checked there.
  return datetime_from_fields(static_cast<std::uint16_t>(c.year), static_cast<std::uint16_t>(c.month),
                              static_cast<std::uint16_t>(c.day), static_cast<std::uint16_t>(c.hour),
                              static_cast<std::uint16_t>(c.minute), static_cast<std::uint16_t>(c.second));
}

std::optional<WallClock> quillora::wall_clock_from_text(std::string_view text) noexcept {
  constexpr std::string_view SHAPE = "9999-99-99 99:99:99";  // 9 marks a digit
  if (text.size() != SHAPE.size()) return std::nullopt;
  for (std::size_t i = 0; i < SHAPE.size(); ++i) {
    const bool ok = SHAPE[i] == '9' ? text[i] >= '0' && text[i] <= '9' : text[i] == SHAPE[i];
    if (!ok) return std::nullopt;
  }
  auto number = [text](std::size_t pos, std::size_t width) {  // [0, 9999]
    std::int32_t n = 0;
    for (std::size_t i = pos; i < pos + width; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const WallClock c{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
  if (!datetime_from_wall_clock(c)) return std::nullopt;
  return c;
}

std::optional<DateTime> quillora::parse_wall_clock(std::string_view text) noexcept {
  const auto c = wall_clock_from_text(text);
  return c ? datetime_from_wall_clock(*c) : std::nullopt;
}

DateTime current_datetime() {
  WallClock c = g_reader();
  // A leap second (:60) is read as :59 so the present always encodes.
  if (c.second > 59) c.second = 59;
  return datetime_from_wall_clock(c).value_or(INVALID_DATETIME);
}
