#include "future/milestones.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>

#include "app/rules/report.h"
#include "text/codepage.h"

namespace quillora {

namespace {

// Numbers people mark, per report line: 100 years; 1000 months; 1000 and 5000
// weeks; 10000, 20000 and 30000 days; 100000 and 500000 hours; 10, 20 and 30
// million minutes; 1, 2 and 3 billion seconds.
constexpr std::array<std::initializer_list<std::int64_t>, 7> CELEBRATED = {{
    {100},
    {1000},
    {1000, 5000},
    {10000, 20000, 30000},
    {100000, 500000},
    {10000000, 20000000, 30000000},
    {1000000000, 2000000000, 3000000000},
}};

std::int64_t count_at(DateTime birth, std::int64_t second, std::size_t unit) {
  return static_cast<std::int64_t>(报告单项(birth, datetime_of_second(second), unit));
}

// Average length of one step of each report line, in seconds: where to look first.
constexpr std::array<std::int64_t, 7> SECONDS_PER_STEP = {31556952, 2629746, 604800, SECONDS_PER_DAY, 3600, 60, 1};

// Years and months turn with the calendar, not with the birthday: the first
// second of the month `steps` months after the present's month is where the
// count is looked for first (checked, never trusted).
std::optional<std::int64_t> calendar_turn(DateTime present, std::size_t unit, std::int64_t steps) {
  const auto f = datetime_to_fields(present);
  if (!f || steps < 0 || steps > 12 * 10000) return std::nullopt;
  const std::int64_t months = unit == 0 ? steps * 12 - (f->month - 1) : steps;
  const std::int64_t index = f->year * 12LL + (f->month - 1) + months;  // months since year 0
  if (index / 12 > 9999) return std::nullopt;
  const auto first = datetime_from_fields(static_cast<std::uint16_t>(index / 12),
                                          static_cast<std::uint16_t>(index % 12 + 1), 1, 0, 0, 0);
  return first ? std::optional(second_of(*first)) : std::nullopt;
}

// Weeks turn with the weekday: a count is reached at the midnight starting a
// Sunday, or a whole number of weeks after the birth when that is a Sunday.
// The Sunday of the week that many weeks on is looked at first (checked,
// never trusted).
std::optional<std::int64_t> week_turn(DateTime birth, std::int64_t weeks) {
  if (weeks < 0 || weeks > (LAST_DAY - FIRST_DAY) / 7) return std::nullopt;
  const std::int64_t day = day_of(birth) + 7 * weeks;
  if (day > LAST_DAY) return std::nullopt;
  const std::int64_t sunday = day - (day_of_week_of_days(static_cast<std::int32_t>(day)) - 1);
  return sunday * SECONDS_PER_DAY;
}

// The first second in (from, to] whose count reaches target, or empty when
// `to` does not reach it or the report skips the number. The count grows with
// time, so halving a bracket finds it; the bracket is the estimate give or
// take one step of the line (and a few days for years and months), widened
// to the whole range when the report says the estimate missed. Lines of
// fixed step (weeks down to seconds) are usually hit exactly from the
// previous milestone's second.
std::optional<std::int64_t> first_second_showing(DateTime birth, std::size_t unit, std::int64_t target,
                                                 std::int64_t estimate, std::optional<std::int64_t> turn,
                                                 std::int64_t from, std::int64_t to) {
  // The last second found to reach target, with its count: the answer is
  // checked against it without asking the report again.
  std::int64_t known = std::numeric_limits<std::int64_t>::min();
  std::int64_t known_count = 0;
  auto reached = [&](std::int64_t s) {
    const std::int64_t count = count_at(birth, s, unit);
    if (count < target) return false;
    known = s;
    known_count = count;
    return true;
  };
  auto showing = [&](std::int64_t s) { return (s == known ? known_count : count_at(birth, s, unit)) == target; };
  if (turn && *turn > from && *turn + 2 <= to) {
    for (std::int64_t s = *turn; s <= *turn + 2; ++s) {
      if (reached(s)) {
        if (reached(s - 1)) break;
        return showing(s) ? std::optional(s) : std::nullopt;
      }
    }
  }
  estimate = std::clamp(estimate, from + 1, to);
  std::int64_t lo = from;  // not reached: the present's count is below target
  std::int64_t hi = to;
  if (unit >= 2 && reached(estimate) && !reached(estimate - 1)) {
    lo = estimate - 1;
    hi = estimate;
  } else {
    // Years and months vary in length by up to three days; the other lines step evenly.
    const std::int64_t margin = SECONDS_PER_STEP[unit] + (unit < 2 ? 3 * SECONDS_PER_DAY : 2);
    lo = std::max(from, estimate - margin);
    hi = std::min(to, estimate + margin);
    if (lo > from && reached(lo)) {
      hi = lo;
      lo = from;
    } else if (!reached(hi)) {
      if (hi == to || !reached(to)) return std::nullopt;
      lo = hi;
      hi = to;
    }
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (reached(mid) ? hi : lo) = mid;
  }
  if (!showing(hi)) return std::nullopt;
  return hi;
}

// Days, hours, minutes and seconds only grow, one step of fixed length at a
// time from the birth: the count reaches target that many steps after it.
// Checked, never trusted: a number the report skips, or a reading a second
// off, is left to the search. Weeks turn with the weekday and are searched.
std::optional<std::int64_t> even_step(DateTime birth, std::size_t unit, std::int64_t target, std::int64_t from,
                                      std::int64_t to) {
  constexpr std::size_t DAYS = 3;
  if (unit < DAYS) return std::nullopt;
  const std::int64_t s = second_of(birth) + target * SECONDS_PER_STEP[unit];
  if (s <= from || s > to || count_at(birth, s, unit) != target || count_at(birth, s - 1, unit) >= target) {
    return std::nullopt;
  }
  return s;
}

// The report's own unit words, converted once; UNIT_NAMES views them.
const std::array<std::string, 7> UNIT_WORDS = [] {
  std::array<std::string, 7> words;
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = utf8_from_cp936(单位文字(i));
  return words;
}();

}  // namespace

const std::array<std::string_view, 7> UNIT_NAMES = {UNIT_WORDS[0], UNIT_WORDS[1], UNIT_WORDS[2], UNIT_WORDS[3],
                                                    UNIT_WORDS[4], UNIT_WORDS[5], UNIT_WORDS[6]};

std::int64_t next_round_number(std::int64_t count) noexcept {
  if (count < 10) return 10;
  // Step: 10^(digits - 2) for counts of three digits or more, 10 below that.
  std::int64_t step = 10;
  for (std::int64_t n = count; n >= 1000; n /= 10) step *= 10;
  return (count / step + 1) * step;
}

namespace {

// The first second of each target of one line after the present, whose
// count is `current`, in order, none later than `to`; a target not reached by
// then is left out.
void find_targets(std::vector<Milestone>& out, DateTime birth, DateTime present, std::size_t unit,
                  std::int64_t current, std::span<const std::pair<std::int64_t, bool>> targets, std::int64_t to) {
  std::int64_t known_count = current;  // the last count whose second is known
  std::int64_t known_second = second_of(present);
  for (const auto& [target, celebrated] : targets) {
    const std::int64_t estimate = known_second + (target - known_count) * SECONDS_PER_STEP[unit];
    const auto turn = unit < 2    ? calendar_turn(present, unit, target - current)
                      : unit == 2 ? week_turn(birth, target)
                                  : std::nullopt;
    auto second = even_step(birth, unit, target, known_second, to);
    if (!second) second = first_second_showing(birth, unit, target, estimate, turn, known_second, to);
    if (!second) continue;
    out.push_back({unit, target, *second, celebrated});
    known_count = target;
    known_second = *second;
  }
}

}  // namespace

std::vector<Milestone> milestones_ahead(DateTime birth, DateTime present) {
  std::vector<Milestone> out;
  out.reserve(4 * 报告单位.size());
  const std::int64_t last = second_of(DATETIME_MAX);
  if (second_of(present) >= last) return out;
  const auto counts = 报告计数(birth, present);
  for (std::size_t unit = 0; unit < 报告单位.size(); ++unit) {
    const auto current = static_cast<std::int64_t>(counts[unit]);
    // The next round number and at most three celebrated ones, on the stack.
    std::array<std::pair<std::int64_t, bool>, 4> all{};
    all[0] = {next_round_number(current), false};
    std::size_t count = 1;
    for (const std::int64_t n : CELEBRATED[unit]) {
      if (n <= current) continue;
      auto same = std::find_if(all.begin(), all.begin() + count, [n](const auto& t) { return t.first == n; });
      if (same != all.begin() + count) {
        same->second = true;
      } else if (count < all.size()) {
        all[count++] = {n, true};
      }
    }
    for (std::size_t i = 1; i < count; ++i) {  // in order; four at most
      for (std::size_t j = i; j > 0 && all[j] < all[j - 1]; --j) std::swap(all[j], all[j - 1]);
    }
    find_targets(out, birth, present, unit, current, std::span(all.data(), count), last);
  }
  return out;
}

std::vector<Milestone> milestones_passed(DateTime birth, DateTime present) {
  std::vector<Milestone> out;
  const std::int64_t last = second_of(DATETIME_MAX);
  if (present < birth || second_of(birth) >= last) return out;
  // Searched from the birth over the whole range, as the numbers ahead are:
  // the week count dips for a second at some midnights, so the present's
  // count alone does not tell whether a number was shown before it.
  const auto at_birth = 报告计数(birth, birth);
  for (std::size_t unit = 0; unit < 报告单位.size(); ++unit) {
    std::array<std::pair<std::int64_t, bool>, 3> targets{};
    std::size_t count = 0;
    for (const std::int64_t n : CELEBRATED[unit]) targets[count++] = {n, true};
    find_targets(out, birth, birth, unit, static_cast<std::int64_t>(at_birth[unit]), std::span(targets.data(), count),
                 last);
  }
  const std::int64_t now = second_of(present);
  std::erase_if(out, [now](const Milestone& m) { return m.second > now; });
  std::stable_sort(out.begin(), out.end(), earlier);
  return out;
}

}  // namespace quillora
