#pragma once
// The page's one parameter, read from the raw query string by our own rules:
// the HTTP library's parameter map would silently keep one of repeated keys
// and pass broken escapes through.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

enum class QueryProblem {
  none,
  missing,     // no date_time key at all
  repeated,    // date_time more than once
  bad_escape,  // a "%" not followed by two hex digits
  nul,         // a %00 inside the value
  too_long,    // longer than any date box could hold
};

// A raw query or a value longer than this is refused before it is decoded further.
inline constexpr std::size_t MAX_QUERY_BYTES = 2048;
inline constexpr std::size_t MAX_VALUE_BYTES = 64;

struct DateQuery {
  QueryProblem problem = QueryProblem::none;
  std::string value;        // the decoded bytes; best effort when problem != none
  std::size_t occurrences;  // how many date_time keys there were
};

// "+" is a space and %XX a byte, as an HTML form encodes; keys are decoded the
// same way before they are compared, so date%5Ftime is date_time too.
DateQuery read_date_query(std::string_view raw_query);
// The same rules for any one key (`occurrences` counts that key).
DateQuery read_query_value(std::string_view raw_query, std::string_view key);

}  // namespace quillora
