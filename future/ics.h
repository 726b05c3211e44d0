#pragma once
// The calendar file of the page: the milestones still ahead and the next
// solar and lunar birthdays as iCalendar events, each at the second the
// desktop's report first shows it on a computer whose clock keeps the
// visitor's zone, written in UTC.
#include <optional>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "future/birth_input.h"
#include "future/facts.h"

namespace quillora {

inline constexpr std::string_view CALENDAR_PATH = "/quillora/future.ics";

// Whether ICU knows the zone ID; only letters, digits and "/_+-" are asked about.
bool known_zone(std::string_view zone_id);

// Seconds since 1970-01-01 00:00:00 UTC at which a zone's wall clock first
// reads `wall` (an hour the clock skips is reached when it jumps past it; an
// hour it repeats, the first time). Empty when the zone is unknown.
std::optional<std::int64_t> utc_of_wall_clock(DateTime wall, std::string_view zone_id);

// "quillora-19860121.ics"
std::string calendar_file_name(const BirthInput& in);

// The iCalendar text (CRLF lines, folded at 75 octets). present is the
// wall-clock time of zone_id the facts were counted at; it also stamps the file.
std::string render_calendar(const BirthInput& in, const FutureFacts& facts, DateTime present, std::string_view zone_id);

}  // namespace quillora
