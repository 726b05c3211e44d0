#pragma once
// A life in weeks: one row per year of age, one cell per week, as the report
// counts weeks. Cell k is the week during which the report shows k weeks; a
// row holds the weeks (51 to 54 of them) from the one in progress at a birthday up to the one in
// progress at the next.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datetime/datetime.h"
#include "future/birth_input.h"

namespace quillora {

// The length of life the picture draws: the length most week-by-week life
// charts use, longer than most lives and short enough to see at a glance.
inline constexpr std::int32_t LIFE_YEARS = 90;

struct LifeInWeeks {
  std::array<std::int64_t, LIFE_YEARS + 1> row_start{};  // row n is cells [row_start[n], row_start[n+1])
  std::int64_t lived = 0;                 // the report's 周 count at the present; 0 before the birth
  std::vector<std::int64_t> marked;       // cells holding a milestone, ascending, each inside the life
  std::int64_t total() const { return row_start.back(); }
};

// The weeks picture for an accepted birth at a present; milestone_seconds as
// Milestone::second counts them. Nothing is kept between calls.
LifeInWeeks life_in_weeks(const BirthInput& in, DateTime present, const std::vector<std::int64_t>& milestone_seconds);

// The week cell an instant falls in. The report's week count dips by one for
// the single second of midnight before a birthday-weekday's day turns, so
// the second before is asked too.
std::int64_t week_cell(DateTime birth, std::int64_t second);

// The picture as inline SVG with its text alternative and legend, a <figure>.
void append_weeks_figure(std::string& out, const LifeInWeeks& weeks);

}  // namespace quillora
