#pragma once
// The server's "now": the wall-clock time in its configured zone, whatever
// the machine's own TZ says.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "datetime/datetime.h"

#include <unicode/timezone.h>

namespace quillora {

// The zone ICU knows by this ID; empty for an unknown ID, or one too long or
// with characters no zone ID has (a visitor's query may name it).
std::unique_ptr<icu::TimeZone> zone_named(std::string_view id);

// False when ICU does not know the zone.
bool set_server_zone(std::string_view zone_id);
// The zone's ID as given ("Asia/Shanghai"), for the page to name.
const std::string& server_zone_name();
// Empty when ICU cannot read the clock in the zone.
std::optional<DateTime> present_in_server_zone();
// Exactly "YYYY-MM-DDTHH:MM:SS", as a browser's script writes it: digits only, no signs or spaces.
std::optional<DateTime> parse_iso_wall_clock(std::string_view text);

}  // namespace quillora
