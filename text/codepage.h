#pragma once
// Conversions between code page 936 (what every Text holds) and UTF-8 (what
// terminals, FLTK, D-Bus and browsers use). A character converts when it comes
// back to itself on the way back; one that does not becomes one visible mark
// ("?" in code page 936, U+FFFD in UTF-8) and is counted, never dropped: the
// invisible characters (U+FEFF, U+200B, U+202E, U+FE0F) that a converter may
// swallow, a double-byte character cut in half and malformed bytes alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

struct Converted {
  std::string text;
  std::size_t unconverted = 0;  // characters marked; 0: text converts back to the input exactly
  bool exact() const noexcept { return unconverted == 0; }
};

Converted convert_to_utf8(std::string_view cp936);
Converted convert_to_cp936(std::string_view utf8);

// The converted text alone, for showing and for the program's own texts.
inline std::string utf8_from_cp936(std::string_view cp936) { return convert_to_utf8(cp936).text; }
inline std::string cp936_from_utf8(std::string_view utf8) { return convert_to_cp936(utf8).text; }

// Bytes of the character that starts at i (i < size): a code page 936 lead
// byte with its trail byte; a UTF-8 lead byte with the continuation bytes it
// wants (fewer where the sequence is cut short); otherwise the one byte.
std::size_t cp936_character_length(std::string_view cp936, std::size_t i) noexcept;
std::size_t utf8_character_length(std::string_view utf8, std::size_t i) noexcept;
// Whether a character starts at byte i (i <= size; the end counts as one) by
// utf8_character_length's rule: stepping forward by it and asking this meet
// at the same places, malformed bytes included. The one UTF-8 boundary rule.
bool utf8_starts_character(std::string_view utf8, std::size_t i) noexcept;
// Bytes of the longest prefix of text that fits in limit bytes without cutting
// a code page 936 character (by cp936_character_length).
std::size_t cp936_prefix_within(std::string_view cp936, std::size_t limit) noexcept;

#ifdef _WIN32
// The Win32 API's UTF-16 (wchar_t is 16 bits there), by the same rules.
std::wstring utf16_from_cp936(std::string_view cp936);
std::string cp936_from_utf16(std::wstring_view utf16);
std::string utf8_from_utf16(std::wstring_view utf16);
std::wstring utf16_from_utf8(std::string_view utf8);
#endif

namespace codepage_detail {
enum class Direction { to_utf8, to_cp936 };
// The platform's converter on a whole text: false when any byte of it does not
// convert (out is then unspecified). Silent drops are caught by the caller.
bool convert_all(Direction direction, std::string_view in, std::string& out);
}  // namespace codepage_detail

}  // namespace quillora
