#pragma once
// The server's "now": the wall-clock time in its configured zone, whatever
// the machine's own TZ says.
#include <optional>
#include <string>
#include <string_view>

#include "datetime/datetime.h"

// False when ICU does not know the zone.
bool set_server_zone(std::string_view zone_id);
// The zone's ID as given ("Asia/Shanghai"), for the page to name.
const std::string& server_zone_name();
// Empty when ICU cannot read the clock in the zone.
std::optional<DateTime> present_in_server_zone();
// Exactly "YYYY-MM-DDTHH:MM:SS", as a browser's script writes it: digits only, no signs or spaces.
std::optional<DateTime> parse_iso_wall_clock(std::string_view text);
