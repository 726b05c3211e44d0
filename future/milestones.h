#pragma once
// Round numbers of the desktop's report still ahead, each with the first whole
// second at which the report shows it. The counting is the report's own
// (报告计数); this file only searches time for it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"

namespace quillora {

// The next round number after count: the smallest m > count that is at least
// 10, a multiple of 10, and has at most two significant digits (12313 -> 13000,
// 57 -> 60, 99 -> 100, 3 -> 10, a negative count -> 10).
std::int64_t next_round_number(std::int64_t count) noexcept;

// The report's unit words (单位文字) as the page and the calendar file write them (UTF-8).
extern const std::array<std::string_view, 7> UNIT_NAMES;

struct Milestone {
  std::size_t unit;    // index into 报告单位: 0 年 .. 6 秒
  std::int64_t count;  // the number the report will show
  std::int64_t second; // the first whole second showing it (second_of's count)
  bool celebrated;     // one of the well-known numbers, not only the next round one
};

// For each unit, top line first: the next round number and the celebrated
// numbers that still lie ahead, in time order within the unit. A number the
// report cannot reach before the last instant it counts to (9999-12-31
// 00:00:00) is left out.
std::vector<Milestone> milestones_ahead(DateTime birth, DateTime present);

// Time order, for a stable sort: milestones of the same second keep their lines' order.
inline bool earlier(const Milestone& a, const Milestone& b) noexcept { return a.second < b.second; }

// The celebrated numbers whose first second, counted from the birth itself,
// is at or before the present, in time order.
std::vector<Milestone> milestones_passed(DateTime birth, DateTime present);

}  // namespace quillora
