/*
 * Finds one key in a raw query string. Pairs are split on '&' and each key is percent-decoded
 * before it is compared. Only the first match's value is decoded, but later matches are still
 * counted. The problem is then chosen in a fixed order: repeated, then bad_escape, then nul, then
 * too_long.
 */
#include "future/query.h"

namespace quillora {

namespace {

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict percent-decoding; false on a broken escape (out then holds a lenient
// decoding that keeps the broken "%" as it is).
bool percent_decode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  bool ok = true;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // The bounds checks make a trailing "%" or "%4" count as broken; its digit is then copied as
      // a plain character on the next pass.
      const int hi = i + 1 < in.size() ? hex_value(in[i + 1]) : -1;
      const int lo = i + 2 < in.size() ? hex_value(in[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        ok = false;
        out.push_back('%');
      } else {
        // "%2F" gives 2*16+15 = 47, a '/'; i += 2 skips both digits.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      }
    } else {
      out.push_back(c);
    }
  }
  return ok;
}

}  // namespace

DateQuery read_date_query(std::string_view raw_query) { return read_query_value(raw_query, "date_time"); }

DateQuery read_query_value(std::string_view raw_query, std::string_view wanted) {
  // Starts as missing with zero occurrences, which is returned unchanged when no key matches.
  DateQuery q{QueryProblem::missing, {}, 0};
  if (raw_query.size() > MAX_QUERY_BYTES) {
    q.problem = QueryProblem::too_long;
    return q;
  }
  bool value_ok = true;
  std::string key;
  while (true) {
    const std::size_t amp = raw_query.find('&');
    const std::string_view pair = raw_query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // A key with a broken escape is not the key wanted, whatever it holds.
    if (percent_decode(pair.substr(0, eq), key) && key == wanted) {
      if (++q.occurrences == 1) {
        // A pair with no '=' has an empty value.
        value_ok = percent_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), q.value);
      }
    }
    if (amp == std::string_view::npos) break;
    raw_query.remove_prefix(amp + 1);
  }
  if (q.occurrences == 0) return q;
  if (q.occurrences > 1) {
    q.problem = QueryProblem::repeated;
  } else if (!value_ok) {
    q.problem = QueryProblem::bad_escape;
  } else if (q.value.find('\0') != std::string::npos) {
    q.problem = QueryProblem::nul;
  } else if (q.value.size() > MAX_VALUE_BYTES) {
    q.problem = QueryProblem::too_long;
  } else {
    q.problem = QueryProblem::none;
  }
  return q;
}

}  // namespace quillora
