#pragma once
// The server's "now": the wall-clock time in its configured zone, whatever
// the machine's own TZ says.
#include <optional>
#include <string>
#include <string_view>

#include "datetime/datetime.h"

// False when ICU does not know the zone.
bool set_server_zone(std::string_view zone_id);
DateTime present_in_server_zone();
// "YYYY-MM-DD HH:MM:SS" as a wall-clock DateTime; empty when it names no instant of years 100..9999.
std::optional<DateTime> parse_wall_clock(std::string_view text);
