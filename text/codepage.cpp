#include "text/codepage.h"

namespace quillora {

namespace {

using codepage_detail::convert_all;
using codepage_detail::Direction;

Direction back(Direction d) { return d == Direction::to_utf8 ? Direction::to_cp936 : Direction::to_utf8; }

// A converter may succeed and still drop a character or map it to a look-alike:
// only what comes back to itself counts as converted.
bool round_trip(Direction d, std::string_view in, std::string& out) {
  std::string again;
  return convert_all(d, in, out) && convert_all(back(d), out, again) && again == in;
}

bool in_range(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

bool continues(char c) { return in_range(static_cast<unsigned char>(c), 0x80, 0xBF); }

Converted convert(Direction d, std::string_view in) {
  Converted result;
  if (round_trip(d, in, result.text)) return result;
  // Something in it does not convert: character by character, marking just those.
  result.text.clear();
  const bool to_utf8 = d == Direction::to_utf8;
  const std::string_view mark = to_utf8 ? std::string_view("\xEF\xBF\xBD") : std::string_view("?");
  std::string one;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t n = to_utf8 ? cp936_character_length(in, i) : utf8_character_length(in, i);
    if (round_trip(d, in.substr(i, n), one)) {
      result.text += one;
    } else {
      result.text += mark;
      ++result.unconverted;
    }
    i += n;
  }
  return result;
}

}  // namespace

std::size_t cp936_character_length(std::string_view s, std::size_t i) noexcept {
  if (i + 1 >= s.size()) return 1;
  const auto lead = static_cast<unsigned char>(s[i]), trail = static_cast<unsigned char>(s[i + 1]);
  return in_range(lead, 0x81, 0xFE) && in_range(trail, 0x40, 0xFE) && trail != 0x7F ? 2 : 1;
}

std::size_t cp936_prefix_within(std::string_view s, std::size_t limit) noexcept {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = cp936_character_length(s, i);
    if (i + n > limit) break;
    i += n;
  }
  return i;
}

std::size_t utf8_character_length(std::string_view s, std::size_t i) noexcept {
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t n = in_range(lead, 0xC2, 0xDF) ? 2 : in_range(lead, 0xE0, 0xEF) ? 3 : in_range(lead, 0xF0, 0xF4) ? 4 : 1;
  // A sequence cut short is one character with the continuation bytes it has.
  std::size_t k = 1;
  while (k < n && i + k < s.size() && continues(s[i + k])) ++k;
  return k;
}

bool utf8_starts_character(std::string_view s, std::size_t i) noexcept {
  if (i >= s.size() || !continues(s[i])) return true;
  // A continuation byte belongs to the nearest byte before it that is not one,
  // when that byte's sequence reaches this far (at most three back).
  for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
    if (!continues(s[i - back])) return utf8_character_length(s, i - back) <= back;
  }
  return true;  // a stray continuation byte is a character of its own
}

Converted convert_to_utf8(std::string_view cp936) { return convert(Direction::to_utf8, cp936); }
Converted convert_to_cp936(std::string_view utf8) { return convert(Direction::to_cp936, utf8); }

}  // namespace quillora
