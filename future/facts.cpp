/*
 * Gathers the values the future page writes for an accepted birth and a present: the birth's lunar
 * date, the next Gregorian and lunar birthdays, the milestones ahead and passed, and the report's
 * counts. in.birth.value() throws if the input was not accepted.
 */
#include "future/facts.h"

#include <algorithm>

#include "app/rules/report.h"

namespace quillora {

std::optional<BirthdayFact> next_birthday(const BirthInput& in, DateTime present) {
  const auto now = datetime_to_fields(present);
  if (!now) return std::nullopt;
  // Two years on at most: a birth tomorrow on 1 January has its first birthday then.
  for (std::int32_t year = now->year; year <= now->year + 2 && year <= 9999; ++year) {
    const auto january = datetime_from_fields(static_cast<std::uint16_t>(year), 1, 1, 0, 0, 0);
    if (!january) return std::nullopt;
    const DateTime birthday = 今年生日(in.box, *january);
    // A candidate counts only if it is strictly after both the present and the birth and still
    // inside the year asked for; otherwise the next year is tried. For a birth on 1986-01-21 with
    // present 2024-03-01, 2024's birthday is past, so 2025-01-21 is returned with age 39.
    if (birthday > present && birthday > in.birth.value() && datetime_year(birthday) == year) {
      const bool in_march = in.month == 2 && in.day == 29 && datetime_to_fields(birthday)->month == 3;
      return BirthdayFact{birthday, year - datetime_year(in.birth.value()), in_march};
    }
  }
  return std::nullopt;
}

std::optional<LunarBirthdayFact> next_lunar_birthday_after(const LunarDate& birth, DateTime birth_at, DateTime present) {
  const std::int64_t today = day_of(present);
  // The birthday begins at 00:00:01, so once the present reaches that second today is no longer
  // ahead and the search starts after today. At exactly 00:00:00 it starts after yesterday, so
  // today still counts; the birth's own day bounds it from below.
  const std::int64_t after = second_of(present) - today * SECONDS_PER_DAY >= 1 ? today : today - 1;
  const auto next = next_lunar_birthday(birth, std::max(after, day_of(birth_at)));
  if (!next) return std::nullopt;
  return LunarBirthdayFact{lunar_date(*next), datetime_of_day(*next, 1)};
}

FutureFacts future_facts(const BirthInput& in, DateTime present) {
  FutureFacts facts;
  facts.birth_lunar = lunar_date(day_of(in.birth.value()));
  facts.birthday = next_birthday(in, present);
  facts.lunar_birthday = next_lunar_birthday_after(facts.birth_lunar, in.birth.value(), present);
  facts.milestones = milestones_ahead(in.birth.value(), present);
  for (const Milestone& m : facts.milestones) {
    if (!facts.nearest || m.second < facts.nearest->second) facts.nearest = m;
  }
  facts.started = present >= in.birth.value();
  if (facts.started) {
    facts.counts = 报告计数(in.birth.value(), present);
    // Searched afresh each time: no visitor's birth is kept between requests.
    facts.passed = milestones_passed(in.birth.value(), present);
  }
  return facts;
}

}  // namespace quillora
