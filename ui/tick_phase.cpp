#include "ui/tick_phase.h"

#include <algorithm>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace quillora {

namespace {

// Instants beyond this (about 36,000 years from 1970) are taken as this, so
// the arithmetic below cannot overflow on a clock that reads nonsense.
constexpr std::int64_t FAR_US = std::int64_t{1} << 60;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t period_us(int period_ms) { return std::int64_t{std::max(period_ms, 1)} * 1000; }

// The offset within one period: a period shorter than the offset keeps its own phase.
std::int64_t offset_us(std::int64_t period) { return std::int64_t{TICK_AFTER_TURN_MS} * 1000 % period; }

// Whole milliseconds, rounded up so a timer never fires short of its aim.
int wait_ms(std::int64_t now, std::int64_t due) {
  return static_cast<int>(std::clamp<std::int64_t>((due - now + 999) / 1000, 1, std::numeric_limits<int>::max()));
}

TickPlan aim_after(std::int64_t now, std::int64_t period, bool tick_now) {
  // The turn after the one now lies in, however early or late in it now is:
  // due lies in (now + offset, now + period + offset].
  const std::int64_t due = (floor_div(now, period) + 1) * period + offset_us(period);
  return {tick_now, due, wait_ms(now, due)};
}

}  // namespace

TickPlan first_tick(std::int64_t now_us, int period_ms) {
  return aim_after(std::clamp(now_us, -FAR_US, FAR_US), period_us(period_ms), false);
}

TickPlan timer_fired(std::int64_t now_us, std::int64_t due_us, int period_ms) {
  const std::int64_t now = std::clamp(now_us, -FAR_US, FAR_US), due = std::clamp(due_us, -FAR_US, FAR_US);
  const std::int64_t period = period_us(period_ms);
  const std::int64_t offset = offset_us(period);
  if (now < due - offset && due - now <= period + offset) {
    return {false, due, wait_ms(now, due)};
  }
  return aim_after(now, period, true);
}

TickPlan TickTimers::keep(Timer& timer, const TickPlan& plan, std::int64_t now_us) {
  timer.due_us = plan.due_us;
  timer.expires_us = std::clamp(now_us, -FAR_US, FAR_US) + plan.wait_ms * std::int64_t{1000};
  return plan;
}

TickPlan TickTimers::start(int id, int period_ms, std::int64_t now_us) {
  Timer& timer = timers_[id];
  timer.period_ms = period_ms;
  return keep(timer, first_tick(now_us, period_ms), now_us);
}

std::optional<TickPlan> TickTimers::fired(int id, std::int64_t now_us) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return std::nullopt;
  return keep(it->second, timer_fired(now_us, it->second.due_us, it->second.period_ms), now_us);
}

std::optional<TickPlan> TickTimers::restart(int id, std::int64_t now_us) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return std::nullopt;
  TickPlan plan = first_tick(now_us, it->second.period_ms);
  plan.tick_now = true;
  return keep(it->second, plan, now_us);
}

std::vector<int> TickTimers::ids() const {
  std::vector<int> ids;
  for (const auto& [id, timer] : timers_) ids.push_back(id);
  return ids;
}

std::int64_t TickTimers::late_us(int id, std::int64_t now_us) const {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return 0;
  const std::int64_t now = std::clamp(now_us, -FAR_US, FAR_US);
  return std::clamp<std::int64_t>(now - it->second.expires_us, 0, period_us(it->second.period_ms));
}

#ifdef _WIN32

std::int64_t wall_clock_us() {
  // GetSystemTimeAsFileTime moves in system ticks (15.6 ms); the precise
  // reading exists from Windows 8 on.
  using Reader = void(WINAPI*)(LPFILETIME);
  static const Reader precise = reinterpret_cast<Reader>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME t;
  (precise != nullptr ? precise : GetSystemTimeAsFileTime)(&t);
  const std::int64_t ticks = static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
  return ticks / 10 - 11644473600LL * 1000000;  // 100 ns from 1601 to microseconds from 1970
}

#else

std::int64_t wall_clock_us() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

#endif

}  // namespace quillora
