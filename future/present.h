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
