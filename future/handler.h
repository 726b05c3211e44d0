#pragma once
// The web page's server as a pure function: a request and the present in, a
// response out. No sockets, no clock, no files: the HTTP server around it,
// the tests and the fuzz target all call it the same way.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datetime/datetime.h"

namespace quillora {

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

inline constexpr std::string_view PAGE_PATH = "/quillora/future.php";

// method as sent ("GET"), path without the query, raw_query undecoded (what
// follows the first "?"), present the wall-clock time in the server's zone,
// zone that zone's name. The page's script may send the visitor's own wall
// clock as now=YYYY-MM-DDTHH:MM:SS: within a day of the server's present, the
// page then counts at that time instead.
// HEAD gets GET's headers and body; the HTTP layer leaves the body out.
// Without a present (the clock could not be read) the page answers 503.
Response handle_request(std::string_view method, std::string_view path, std::string_view raw_query,
                        std::optional<DateTime> present, std::string_view zone);

// The answer to a request the HTTP layer refused before it reached the
// handler (400, 408, 411, 413, 414, 431, 503, 505): a short text with the
// headers every answer carries.
Response refusal(int status);

// The headers every answer carries, errors from the HTTP layer too.
const std::vector<std::pair<std::string, std::string>>& safety_headers();

}  // namespace quillora
