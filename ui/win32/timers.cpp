#include <vector>

#include "ui/win32/backend_internal.h"
#include "ui/win32/win32_backend.h"

// Each timer is aimed anew at every tick (ui/tick_phase.h), by setting it
// again with the wait to its next aim. A periodic SetTimer would keep the
// phase of the click and let it creep: its period is only as exact as the
// system timer (15.6 ms), and WM_TIMER, the lowest-priority message, comes
// whenever the queue is otherwise empty, so every lateness would add up.
void Win32Backend::start_timer(int id, int period_ms) {
  timers_[id].period_ms = period_ms;
  arm_timer(id, first_tick(wall_clock_us(), period_ms));
}

void Win32Backend::arm_timer(int id, const TickPlan& plan) {
  timers_[id].due_us = plan.due_us;
  if (window_) SetTimer(window_, TIMER_BASE + static_cast<UINT_PTR>(id), static_cast<UINT>(plan.wait_ms), nullptr);
}

void Win32Backend::stop_timer(int id) {
  timers_.erase(id);
  if (window_) KillTimer(window_, TIMER_BASE + static_cast<UINT_PTR>(id));
}

void Win32Backend::timer_fired(int id) {
  const auto it = timers_.find(id);
  if (it == timers_.end() || !window_) return;
  const TickPlan plan = ::timer_fired(wall_clock_us(), it->second.due_us, it->second.period_ms);
  arm_timer(id, plan);  // before the handler, which may stop or restart the timer
  if (plan.tick_now) model_->timer_tick(id);
}

// Every running timer ticks now and is aimed afresh from the present.
void Win32Backend::tick_all_now() {
  std::vector<int> ids;
  for (const auto& [id, timer] : timers_) ids.push_back(id);
  for (int id : ids) {
    const auto it = timers_.find(id);
    if (it == timers_.end() || !window_) continue;  // a handler before it stopped it
    arm_timer(id, first_tick(wall_clock_us(), it->second.period_ms));
    model_->timer_tick(id);
  }
}
