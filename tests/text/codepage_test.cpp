/*
 * Tests the code page 936 and UTF-8 converters and the character-length helpers, using the shared
 * case tables and two exhaustive round trips. Each Converted result is checked for both its text
 * and its unconverted count. The round trips require that anything that converts cleanly comes
 * back byte for byte, and that anything else becomes exactly one mark with a count of one.
 */
#include "text/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/text/codepage_cases.h"

using namespace quillora;

namespace {

// Both fields are compared, and each failure is tagged with the row's reason.
void expect_case(const Converted& got, const CodepageCase& c) {
  EXPECT_EQ(got.text, c.want) << c.why;
  EXPECT_EQ(got.unconverted, c.unconverted) << c.why;
}

TEST(CodepageToUtf8, CutAndBadBytesMarkedOnce) {
  for (const CodepageCase& c : TO_UTF8_CASES) expect_case(convert_to_utf8(c.in), c);
}

TEST(CodepageToCp936, InvisibleCharactersNeverDropped) {
  for (const CodepageCase& c : TO_CP936_CASES) expect_case(convert_to_cp936(c.in), c);
}

// Builds UTF-8 by hand so the BMP test does not rely on the converter it checks. For example,
// 0x4E2D gives 0xE0|0x4 = E4, 0x80|(0x138&0x3F) = B8 and 0x80|0x2D = AD. Callers only pass values
// below 0x10000 that are not surrogates.
std::string utf8_of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Every double-byte code either converts and comes back, or is one mark.
TEST(CodepageRoundTrip, EveryDoubleByteCode) {
  std::string all_cp936, all_utf8;
  int converted = 0;
  // There are 126 leads and 190 trails (0x7F is skipped), which makes 23,940 two-byte codes.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const Converted got = convert_to_utf8(code);
      if (got.exact()) {
        ASSERT_EQ(convert_to_cp936(got.text).text, code) << lead << " " << trail;
        // The converted codes are collected so the concatenation can be checked afterwards.
        all_cp936 += code;
        all_utf8 += got.text;
        ++converted;
      } else {
        ASSERT_EQ(got.text, "\xEF\xBF\xBD") << lead << " " << trail;
        ASSERT_EQ(got.unconverted, 1u);
      }
    }
  }
  // This lower bound catches a converter that rejects most codes while still passing the per-code
  // checks.
  EXPECT_GT(converted, 21000) << "GBK has some 21,886 characters";
  // The whole at once gives what the characters give one by one.
  EXPECT_EQ(convert_to_utf8(all_cp936).text, all_utf8);
  EXPECT_EQ(convert_to_cp936(all_utf8).text, all_cp936);
}

// Every character of the Basic Multilingual Plane either converts and comes
// back, or is one "?": nothing vanishes.
TEST(CodepageRoundTrip, EveryBmpCharacter) {
  // The loop covers 0..0xFFFF and skips the 2,048 surrogate values, which are no characters.
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = utf8_of(c);
    const Converted got = convert_to_cp936(utf8);
    if (got.exact()) {
      // A clean conversion must produce bytes, so no character is silently dropped.
      ASSERT_FALSE(got.text.empty()) << std::hex << static_cast<unsigned>(c);
      ASSERT_EQ(convert_to_utf8(got.text).text, utf8) << std::hex << static_cast<unsigned>(c);
    } else {
      ASSERT_EQ(got.text, "?") << std::hex << static_cast<unsigned>(c);
      ASSERT_EQ(got.unconverted, 1u);
    }
  }
}

TEST(CodepageCharacterLength, Boundaries) {
  for (const Cp936LengthCase& c : CP936_LENGTH_CASES) {
    EXPECT_EQ(cp936_character_length(std::string_view(c.text, c.size), c.i), c.length) << c.why;
  }
}

// UTF-8 characters as both walks see them: forward by utf8_character_length,
// and utf8_starts_character at every byte, malformed text included.
TEST(CodepageCharacterLength, Utf8WalksAgree) {
  struct {
    std::string_view text;
    std::vector<std::size_t> lengths;
    const char* why;
  } cases[] = {
      {"a", {1}, "ASCII"},
      {"\xD6\xD0", {1, 1}, "a lead byte without its continuation"},
      {"\xE4\xB8\xAD", {3}, "a whole three-byte sequence"},
      {"\xE4\xB8", {2}, "cut short at the end: the bytes it has"},
      {"\xE4\xB8" "a", {2, 1}, "cut short before ASCII"},
      {"\xF0\x9F\x98\x80", {4}, "four bytes"},
      {"\xF5\x80", {1, 1}, "0xF5 starts no sequence: its continuation stands alone"},
      {"\xC0\x80", {1, 1}, "an overlong lead starts no sequence"},
      {"x\xC3\xA9", {1, 2}, "after ASCII"},
      {"\xC3\xA9\xA9", {2, 1}, "a continuation byte past a whole sequence"},
      {"\x80\x80\x80\x80\x80", {1, 1, 1, 1, 1}, "stray continuation bytes, one character each"},
      {"\xF0\x9F\x98\x80\x80", {4, 1}, "one continuation too many after four bytes"},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> lengths;
    std::vector<bool> starts(c.text.size() + 1, false);
    // The forward walk advances by each length it finds and marks every offset it lands on as a
    // start.
    for (std::size_t i = 0; i < c.text.size(); i += lengths.back()) {
      starts[i] = true;
      lengths.push_back(utf8_character_length(c.text, i));
    }
    // The end of the text counts as a start, so the second loop checks offsets up to and including
    // size.
    starts.back() = true;
    EXPECT_EQ(lengths, c.lengths) << c.why;
    for (std::size_t i = 0; i <= c.text.size(); ++i) {
      EXPECT_EQ(utf8_starts_character(c.text, i), starts[i]) << c.why << " at " << i;
    }
  }
}

// The prefix that fits a limit stops before the first character that does not.
TEST(CodepageCharacterLength, PrefixWithinCutsWholeCharacters) {
  // The limit equal to the character's length takes the whole character, and one byte less takes
  // nothing. For example, "\xD6\xD0" with limit 1 gives 0, never half a character.
  for (const Cp936LengthCase& c : CP936_LENGTH_CASES) {
    const std::string_view s(c.text, c.size);
    EXPECT_EQ(cp936_prefix_within(s.substr(c.i), c.length), c.length) << c.why;
    EXPECT_EQ(cp936_prefix_within(s.substr(c.i), c.length - 1), 0u) << c.why;
  }
  EXPECT_EQ(cp936_prefix_within("\x80" "1", 1), 1u) << "the euro sign fits one byte";
  // A limit larger than the text returns the text's full size.
  EXPECT_EQ(cp936_prefix_within("\xD6\xD0" "12", 99), 4u) << "all of it";
}

}  // namespace
