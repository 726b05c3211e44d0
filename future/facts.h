#pragma once
// What the future page tells about an accepted birth at a present, as plain
// values: the page only writes them.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "datetime/datetime.h"
#include "future/birth_input.h"
#include "future/calendar.h"
#include "future/milestones.h"

namespace quillora {

struct BirthdayFact {
  DateTime at;                     // the birthday's 00:00:01
  std::int32_t age = 0;            // the age it brings
  bool in_march = false;           // born on 29 February, in a year without it
};

struct LunarBirthdayFact {
  LunarDate date;                  // the lunar date it falls on
  DateTime at;                     // its day's 00:00:01
};

struct FutureFacts {
  LunarDate birth_lunar;
  std::optional<BirthdayFact> birthday;             // empty past 9999
  std::optional<LunarBirthdayFact> lunar_birthday;  // empty past 9999
  std::vector<Milestone> milestones;                // as milestones_ahead lists them
  std::vector<Milestone> passed;                    // celebrated numbers already shown, in time order
  std::optional<Milestone> nearest;                 // the soonest of them
  // The present has reached the birth: the report's counts at it are shown.
  // A birth later than the present's clock (a visitor east of the server) has none.
  bool started = false;
  std::array<double, 7> counts{};
};

FutureFacts future_facts(const BirthInput& input, DateTime present);

// The birthday's 00:00:01 after the present and after the birth itself, by
// the desktop's own rule for this year's birthday (29 February is 1 March in a
// common year). Empty past 9999.
std::optional<BirthdayFact> next_birthday(const BirthInput& input, DateTime present);

// The lunar birthday, like the other, begins at 00:00:01: the present's day
// counts while that is still ahead.
std::optional<LunarBirthdayFact> next_lunar_birthday_after(const LunarDate& birth, DateTime birth_at, DateTime present);

}  // namespace quillora
