/*
 * Checks the timer plan that keeps a once-a-second display in step with the wall clock. first_tick
 * aims at the next second's turn plus TICK_AFTER_TURN_MS. timer_fired decides on each firing
 * whether to tick now and where to aim next, and TickTimers keeps each running timer's aim between
 * firings. Instants are in microseconds and waits in whole milliseconds. The expected values put
 * the offset at 30 ms, since a click right on a turn waits 1030.
 */
#include "ui/tick_phase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace quillora;

namespace {

constexpr std::int64_t S = 1765500000LL * 1000000;  // a whole second, in microseconds
constexpr std::int64_t MS = 1000;
constexpr std::int64_t OFFSET = TICK_AFTER_TURN_MS * MS;

TEST(TickPhase, FirstAimIsTheNextTurnWhateverThePhaseOfTheClick) {
  struct {
    std::int64_t now;
    std::int64_t due;
    int wait_ms;
    const char* why;
  } cases[] = {
      {S, S + 1000 * MS + OFFSET, 1030, "on the turn: the next one"},
      {S + 10 * MS, S + 1000 * MS + OFFSET, 1020, "before this second's offset: still the next turn"},
      {S + 500 * MS, S + 1000 * MS + OFFSET, 530, "mid-second"},
      {S + 999 * MS + 999, S + 1000 * MS + OFFSET, 31, "a microsecond short of the turn: wait rounded up"},
      {-1500 * MS, -1000 * MS + OFFSET, 530, "before 1970 the seconds turn alike"},
  };
  // A click 1 µs short of the turn has 30.001 ms to wait. That rounds up to 31, not down to 30, so
  // the wait is never shorter than the distance to the aim.
  for (const auto& c : cases) {
    const TickPlan p = first_tick(c.now, 1000);
    EXPECT_FALSE(p.tick_now) << c.why;
    EXPECT_EQ(p.due_us, c.due) << c.why;
    EXPECT_EQ(p.wait_ms, c.wait_ms) << c.why;
  }
}

TEST(TickPhase, FiredTimerTicksOnceAfterItsTurn) {
  const std::int64_t due = S + 1000 * MS + OFFSET;  // aimed just after the turn to S + 1 s
  const std::int64_t next = S + 2000 * MS + OFFSET;
  struct {
    std::int64_t now;
    bool tick;
    std::int64_t due;
    int wait_ms;
    const char* why;
  } cases[] = {
      {due, true, next, 1000, "on time"},
      {due + 40 * MS, true, next, 960, "late by a system tick and more"},
      {due + 950 * MS, true, next, 50, "late by most of a second: still its own second"},
      {due - 20 * MS, true, next, 1020, "early, but the second has turned"},
      {due - 31 * MS, false, due, 31, "early before the turn: waits, or it would show the old second twice"},
      {due - 500 * MS, false, due, 500, "clock set back half a second: waits for its aim, under a period"},
      {due - 3600 * 1000 * MS, true, S - 3598 * 1000 * MS + OFFSET, 1000,
       "clock set back an hour: ticks at once instead of an hour later"},
      {due + 3600 * 1000 * MS + 200 * MS, true, S + 3602 * 1000 * MS + OFFSET, 800,
       "clock set forward or a wake from sleep: ticks at once"},
  };
  for (const auto& c : cases) {
    // A firing ticks once the second has turned, even up to 30 ms before its aim; at 31 ms early
    // it is still in the old second. With the clock set back an hour, now is S - 3598970 ms. It
    // ticks at once and aims from now, at S - 3597970 ms, 1000 ms later.
    const TickPlan p = timer_fired(c.now, due, 1000);
    EXPECT_EQ(p.tick_now, c.tick) << c.why;
    EXPECT_EQ(p.due_us, c.due) << c.why;
    EXPECT_EQ(p.wait_ms, c.wait_ms) << c.why;
  }
}

TEST(TickPhase, OddPeriodsAndNonsenseInstantsGetBoundedWaits) {
  struct {
    std::int64_t now;
    std::int64_t due;
    int period_ms;
  } cases[] = {
      {S + 3 * MS, S, 0},  // no period: counts as 1 ms
      {S + 3 * MS, S, -5},
      {S + 7 * MS, S, 20},  // shorter than the offset: aimed at its own multiples
      {std::numeric_limits<std::int64_t>::max(), 0, 1000},
      {std::numeric_limits<std::int64_t>::min(), 0, 1000},
      {0, std::numeric_limits<std::int64_t>::max(), 1000},
      {0, std::numeric_limits<std::int64_t>::min(), 1000},
      {S + 500 * MS, S, std::numeric_limits<int>::max()},  // the longest period: the wait still fits
  };
  for (const auto& c : cases) {
    // Periods below 1 ms count as 1. The wait must lie between 1 ms and the period plus the
    // offset, even for instants at the int64 extremes.
    const int period = std::max(c.period_ms, 1);
    for (const TickPlan p : {first_tick(c.now, c.period_ms), timer_fired(c.now, c.due, c.period_ms)}) {
      EXPECT_GE(p.wait_ms, 1) << c.now << " " << c.due << " " << c.period_ms;
      EXPECT_LE(p.wait_ms, std::int64_t{period} + TICK_AFTER_TURN_MS) << c.now << " " << c.due << " " << c.period_ms;
    }
  }
}

// A timer that fires anywhere from a little early to a good deal late, for
// hours: every tick shows the second after the one before, and lands in it
// within the offset and the lateness.
TEST(TickPhase, JitteryTimerShowsEachSecondOnce) {
  // A fixed seed makes every run replay the same jitter. One firing in ten comes up to 60 ms
  // early, but never at or before the instant it was armed; the rest come up to 300 ms late.
  std::mt19937_64 random(18);
  std::uniform_int_distribution<std::int64_t> late(0, 300 * MS), early(0, 60 * MS);
  std::uniform_int_distribution<int> pick(0, 9);
  std::int64_t now = S + 123456;
  TickPlan plan = first_tick(now, 1000);
  std::int64_t shown = -1;
  int ticks = 0;
  while (ticks < 20000) {
    const std::int64_t armed = now;
    now = armed + plan.wait_ms * MS;
    now += pick(random) == 0 ? -std::min(early(random), plan.wait_ms * MS - 1) : late(random);
    plan = timer_fired(now, plan.due_us, 1000);
    if (!plan.tick_now) continue;
    // Each tick must show exactly the second after the last one shown, so no second is skipped or
    // shown twice.
    const std::int64_t second = now / (1000 * MS);
    if (shown >= 0) {
      ASSERT_EQ(second, shown + 1) << "tick " << ticks;
    }
    ASSERT_LT(now % (1000 * MS), OFFSET + 300 * MS + 1 * MS) << "tick " << ticks;  // waits round up to the ms
    shown = second;
    ++ticks;
  }
}

// The bookkeeping both backends keep: a timer answers only while it runs,
// keeps its aim between firings, and a restart ticks at once from the present.
TEST(TickTimers, KeepEachTimersAimUntilItStops) {
  TickTimers timers;
  EXPECT_FALSE(timers.fired(3, S).has_value()) << "never started";
  // start aims as first_tick does. From S + 500 ms the next turn is S + 1 s, and the aim is that
  // turn plus the offset.
  const TickPlan first = timers.start(3, 1000, S + 500 * MS);
  EXPECT_EQ(first.due_us, S + 1000 * MS + OFFSET);
  timers.start(7, 250, S);
  EXPECT_EQ(timers.ids(), (std::vector<int>{3, 7}));

  // fired returns a plan only for a running timer. Because the aim is kept, an early firing waits
  // for the same aim again instead of re-aiming.
  const auto early = timers.fired(3, S + 900 * MS);
  ASSERT_TRUE(early.has_value());
  EXPECT_FALSE(early->tick_now) << "before its turn it waits for the kept aim";
  EXPECT_EQ(early->due_us, first.due_us);
  const auto on_time = timers.fired(3, first.due_us);
  ASSERT_TRUE(on_time.has_value());
  EXPECT_TRUE(on_time->tick_now);
  EXPECT_EQ(on_time->due_us, S + 2000 * MS + OFFSET);

  // Armed at first.due_us for 1000 ms: called back 40 ms after that expiry.
  EXPECT_EQ(timers.late_us(3, first.due_us + 1040 * MS), 40 * MS);
  EXPECT_EQ(timers.late_us(3, first.due_us + 500 * MS), 0) << "before its expiry it is not late";
  // Lateness is measured from the expiry of the last arming and capped at one period, so an hour's
  // clock step reads as 1000 ms.
  EXPECT_EQ(timers.late_us(3, first.due_us + 3600 * 1000 * MS), 1000 * MS) << "a clock step counts as a period";

  // restart ticks at once and aims at the turn after the present, here S + 3601 s plus the offset,
  // whatever the old aim was.
  const auto restarted = timers.restart(3, S + 3600 * 1000 * MS + 200 * MS);
  ASSERT_TRUE(restarted.has_value());
  EXPECT_TRUE(restarted->tick_now) << "the clock was set: the page shows the new time now";
  EXPECT_EQ(restarted->due_us, S + 3601 * 1000 * MS + OFFSET);

  // After stop the id answers nothing: fired and restart return no plan, lateness is 0, and the id
  // leaves ids().
  timers.stop(3);
  EXPECT_FALSE(timers.running(3));
  EXPECT_FALSE(timers.fired(3, S).has_value()) << "a stopped timer's late expiry does nothing";
  EXPECT_FALSE(timers.restart(3, S).has_value());
  EXPECT_EQ(timers.late_us(3, S), 0);
  EXPECT_EQ(timers.ids(), (std::vector<int>{7}));
}

}  // namespace
