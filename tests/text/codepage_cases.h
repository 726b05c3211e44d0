/*
 * Tables of expected conversions between code page 936 and UTF-8, shared by tests that run on
 * different converters. Each conversion row pairs an input with the exact output and the number of
 * characters that could not be converted, plus a reason that failing assertions print. The length
 * rows give, for a text of explicit byte size and a start offset, how many bytes the character
 * starting there takes.
 */
#pragma once
// Conversion cases that hold on every platform's converter (iconv on Linux,
// the Win32 API on Windows): shared by the unit test and the Windows probe.
#include <cstddef>

// In every row, unconverted equals the number of replacement marks in want, one per unconvertible
// character or stray byte, so a test can check both the text and the count.
struct CodepageCase {
  const char* in;
  const char* want;
  std::size_t unconverted;
  const char* why;
};

// Spliced into the expected outputs by string-literal concatenation, then undefined at the end of
// the header so it does not leak into files that include it.
#define QUILLORA_FFFD "\xEF\xBF\xBD"

inline constexpr CodepageCase TO_UTF8_CASES[] = {
    {"", "", 0, "nothing"},
    {"19860121", "19860121", 0, "ASCII as it is"},
    {"\x01\x7F", "\x01\x7F", 0, "controls as they are"},
    {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", 0, "two double-byte characters"},
    {"\x80", "\xE2\x82\xAC", 0, "the euro sign's single byte"},
    {"\xD6", QUILLORA_FFFD, 1, "a double-byte character cut in half"},
    {"\xD6\xD0\xCE", "\xE4\xB8\xAD" QUILLORA_FFFD, 1, "cut in half after a whole one"},
    {"\x81\x30", QUILLORA_FFFD "0", 1, "a lead byte does not swallow the digit after it"},
    {"1\xFF" "2", "1" QUILLORA_FFFD "2", 1, "a byte that starts no character"},
    {"\xFF\xFF", QUILLORA_FFFD QUILLORA_FFFD, 2, "one mark per bad byte"},
};

// Toward code page 936, each unconvertible character becomes one "?", however many UTF-8 bytes it
// had. Invisible format characters count as unconverted instead of vanishing.
inline constexpr CodepageCase TO_CP936_CASES[] = {
    {"", "", 0, "nothing"},
    {"19860121", "19860121", 0, "ASCII as it is"},
    {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4", 0, "two Chinese characters"},
    {"\xE2\x82\xAC", "\x80", 0, "the euro sign"},
    {"\xEF\xBB\xBF" "1986", "?1986", 1, "U+FEFF is never dropped silently"},
    {"19\xE2\x80\x8B" "86", "19?86", 1, "nor U+200B"},
    {"\xE2\x80\xAE" "1986", "?1986", 1, "nor U+202E"},
    {"1\xEF\xB8\x8F", "1?", 1, "nor U+FE0F"},
    {"\xE2\x81\xA0", "?", 1, "nor U+2060"},
    {"\xF0\x9F\x98\x80", "?", 1, "four bytes, one character, one mark"},
    {QUILLORA_FFFD, "?", 1, "U+FFFD itself has no code"},
    {"\xE4\xB8", "?", 1, "a sequence cut short is one mark"},
    {"\xE4\xB8" "1", "?1", 1, "and does not swallow the digit after it"},
    {"\x80\xBF", "??", 2, "stray continuation bytes"},
    {"\xC0\xAF", "??", 2, "an overlong slash"},
    {"\xED\xA0\x80", "?", 1, "a surrogate's encoding"},
};

// Where a code page 936 character ends: what conversion, the edit box's
// length limit and its selection all count by (cp936_character_length).
struct Cp936LengthCase {
  const char* text;
  // size is the byte count of text, which need not end at a zero byte; i is the offset asked
  // about; length is the expected byte length of the character that starts there.
  std::size_t size, i, length;
  const char* why;
};

// The rows pin the lead range 0x81..0xFE and the trail range 0x40..0xFE without 0x7F. A lead byte
// at the end, or before a byte that cannot trail, counts as one byte.
inline constexpr Cp936LengthCase CP936_LENGTH_CASES[] = {
    {"a", 1, 0, 1, "ASCII"},
    {"\xD6\xD0", 2, 0, 2, "a double-byte character"},
    {"\xD6", 1, 0, 1, "a lead byte at the end"},
    {"\x81\x7F", 2, 0, 1, "0x7F is no trail byte"},
    {"\x81\x40", 2, 0, 2, "0x40 is the first trail byte"},
    {"\xFE\xFE", 2, 0, 2, "0xFE leads and trails"},
    {"\xFF\xA1", 2, 0, 1, "0xFF leads nothing"},
    {"\x81\x30", 2, 0, 1, "a digit is no trail byte"},
    {"\x80" "1", 2, 0, 1, "the euro sign is one byte"},
    {"\x80\xA1", 2, 0, 1, "even before a byte that could trail"},
    {"\xE4\xB8\xAD", 3, 0, 2, "UTF-8 read as code page 936"},
    {"x\xD6\xD0", 3, 1, 2, "from the middle"},
};

#undef QUILLORA_FFFD
