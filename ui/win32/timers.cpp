#include "ui/win32/backend_internal.h"
#include "ui/win32/win32_backend.h"

namespace quillora {

// Each timer is aimed anew at every tick (ui/tick_phase.h), by setting it
// again with the wait to its next aim. A periodic SetTimer would keep the
// phase of the click and let it creep: its period is only as exact as the
// system timer (15.6 ms), and WM_TIMER, the lowest-priority message, comes
// whenever the queue is otherwise empty, so every lateness would add up.
void Win32Backend::start_timer(int id, int period_ms) { arm_timer(id, timers_.start(id, period_ms, wall_clock_us())); }

void Win32Backend::arm_timer(int id, const TickPlan& plan) {
  if (window_) SetTimer(window_, TIMER_BASE + static_cast<UINT_PTR>(id), static_cast<UINT>(plan.wait_ms), nullptr);
}

void Win32Backend::stop_timer(int id) {
  timers_.stop(id);
  if (window_) KillTimer(window_, TIMER_BASE + static_cast<UINT_PTR>(id));
}

void Win32Backend::timer_fired(int id) {
  if (!window_) return;
  const std::optional<TickPlan> plan = timers_.fired(id, wall_clock_us());
  if (!plan) return;
  arm_timer(id, *plan);  // before the handler, which may stop or restart the timer
  if (plan->tick_now) model_->timer_tick(id);
}

// Every running timer ticks now and is aimed afresh from the present.
void Win32Backend::tick_all_now() {
  for (int id : timers_.ids()) {
    if (!window_) return;
    const std::optional<TickPlan> plan = timers_.restart(id, wall_clock_us());
    if (!plan) continue;  // a handler before it stopped it
    arm_timer(id, *plan);
    model_->timer_tick(id);
  }
}

}  // namespace quillora
