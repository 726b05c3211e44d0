#pragma once
// When a real toolkit's timer fires: a period after period, each tick aimed a
// little after the wall clock turns to the next multiple of the period (for
// the clock's 1000 ms, the next second), so a page that shows whole seconds
// shows each of them once, whatever the phase of the click. The arithmetic is
// pure; the backends read the clock and arm their timers with its answers.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace quillora {

// How long after the turn a tick is aimed. More than the coarse clocks lag
// the precise one (a Windows system tick is 15.6 ms, a Linux jiffy at most
// 10 ms), so the whole seconds a tick reads have turned too; small beside a
// second, so the page follows the clock closely.
inline constexpr int TICK_AFTER_TURN_MS = 30;

struct TickPlan {
  bool tick_now;        // run the timer's handler now
  std::int64_t due_us;  // the instant the timer is aimed at next
  int wait_ms;          // arm the timer for this long: at least 1, never short of due_us
};

// The first aim of a timer started at now_us (microseconds since 1970-01-01
// UTC, on the wall clock): the next turn after now, plus the offset.
// tick_now is false. A period below 1 ms counts as 1 ms.
TickPlan first_tick(std::int64_t now_us, int period_ms);

// The timer aimed at due_us fired at now_us. It ticks, aiming at the next turn
// after now, unless it fired before the turn it was aimed after (early): then
// it waits for its aim again without ticking. A wall clock set back by more
// than a period (due more than a period and the offset ahead) ticks at once and aims afresh:
// a step back never holds the timer; a step forward makes it late, and a late
// timer ticks at once.
TickPlan timer_fired(std::int64_t now_us, std::int64_t due_us, int period_ms);

// The running timers of a window, by id: each one's period, the instant it is
// aimed at, and when the toolkit's own timer was set to expire. A backend arms
// its toolkit's timer for each answer's wait_ms and runs the handler when the
// answer says tick_now.
class TickTimers {
 public:
  // Timer id starts now (again, when it runs): its first aim.
  TickPlan start(int id, int period_ms, std::int64_t now_us);
  // The toolkit's timer for id expired: nullopt when id no longer runs, else
  // whether to tick and the next aim, which is kept.
  std::optional<TickPlan> fired(int id, std::int64_t now_us);
  // A running timer aimed afresh from now, ticking at once (the clock was
  // set, the machine woke); nullopt when id no longer runs.
  std::optional<TickPlan> restart(int id, std::int64_t now_us);
  void stop(int id) { timers_.erase(id); }
  bool running(int id) const { return timers_.count(id) != 0; }
  std::vector<int> ids() const;
  // How long after its expiry the toolkit called id back, within 0 to a period
  // (a wall-clock step would make it anything); 0 when id does not run.
  std::int64_t late_us(int id, std::int64_t now_us) const;

 private:
  struct Timer {
    int period_ms;
    std::int64_t due_us;      // the wall-clock instant it is aimed at
    std::int64_t expires_us;  // when the toolkit's timer was set to expire
  };
  TickPlan keep(Timer& timer, const TickPlan& plan, std::int64_t now_us);
  std::map<int, Timer> timers_;
};

// The wall clock in microseconds since 1970-01-01 00:00:00 UTC, as precisely
// as the platform reads it.
std::int64_t wall_clock_us();

}  // namespace quillora
