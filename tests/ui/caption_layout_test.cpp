/*
 * Tests caption layout. break_caption splits a label's text into lines, using a predicate that
 * says whether a piece fits the width. changed_lines, changed_rows and changed_left then narrow a
 * repaint to the lines, pixel rows and left edge that a new caption touches. Widths are counted in
 * code units so every break can be worked by hand, for both UTF-8 and UTF-16.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/caption_layout.h"

using namespace quillora;

namespace {

// Every code unit one pixel wide, so a width is a count of code units.
template <class Char>
std::vector<std::basic_string<Char>> lines_of(std::basic_string_view<Char> text, std::size_t width) {
  std::vector<std::basic_string<Char>> out;
  // Each CaptionLine gives a begin offset and a length into text, mapped here back to the
  // substring it covers.
  for (const CaptionLine& l : break_caption(text, [&](std::basic_string_view<Char> piece) { return piece.size() <= width; })) {
    out.emplace_back(text.substr(l.begin, l.length));
  }
  return out;
}

// For "one two three" at width 8, "one two" (7 units) fits but adding "three" does not, so the
// line breaks at the space. "abcdefghij" at width 4 splits 4, 4, 2.
TEST(CaptionLayout, BreaksAsTheLabelsShowThem) {
  using V = std::vector<std::string>;
  const struct {
    std::string_view text;
    std::size_t width;
    V want;
    const char* why;
  } cases[] = {
      {"37 年\r\n\r\n453 月", 40, {"37 年", "", "453 月"}, "CR LF breaks; an empty line keeps its place"},
      {"a\nb", 40, {"a", "b"}, "a lone LF breaks too"},
      {"", 40, {""}, "an empty caption is one empty line"},
      {"one two three", 8, {"one two", "three"}, "a word that does not fit goes to the next line"},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}, "no space: broken at the last character that fits"},
      {"年月日", 4, {"年", "月", "日"}, "UTF-8 characters are never cut"},
      {"年", 1, {"年"}, "a character wider than the label still shows, alone"},
      {"ab\r\n", 40, {"ab", ""}, "a final line break starts an empty line"},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.width), c.want) << c.why;
}

TEST(CaptionLayout, Utf16KeepsSurrogatePairsWhole) {
  // The predicate allows 1 unit, but the two-unit surrogate pair still forms its own line.
  const std::wstring text = L"a\xD83D\xDE00" L"b";  // a, one character outside the BMP, b
  const std::vector<std::wstring> want = {L"a", L"\xD83D\xDE00", L"b"};
  EXPECT_EQ(lines_of<wchar_t>(text, 1), want);
}

TEST(CaptionLayout, ChangedLinesOfAReport) {
  const std::string_view before = "34 年\r\n\r\n405 月\r\n\r\n1063879202 秒";
  const std::string_view after = "34 年\r\n\r\n405 月\r\n\r\n1063879203 秒";
  auto layout = [](std::string_view t) { return break_caption(t, [](std::string_view) { return true; }); };
  // The result is a half-open range of line indexes. The report breaks into five lines (text,
  // blank, text, blank, text), and only index 4 differs, so the range is {4, 5}. Shortening to one
  // line changes indexes 1..4, and unchanged text gives an empty range.
  EXPECT_EQ(changed_lines(before, layout(before), after, layout(after)), (std::pair<std::size_t, std::size_t>{4, 5}));
  EXPECT_EQ(changed_lines(before, layout(before), before, layout(before)).first,
            changed_lines(before, layout(before), before, layout(before)).second);
  const std::string_view shorter = "34 年";
  EXPECT_EQ(changed_lines(before, layout(before), shorter, layout(shorter)), (std::pair<std::size_t, std::size_t>{1, 5}));
}

TEST(CaptionLayout, ChangedRowsReachHalfALineBeyond) {
  using Rows = std::pair<int, int>;
  const struct {
    std::pair<std::size_t, std::size_t> lines;
    Rows want;
    const char* why;
  } cases[] = {
      {{12, 13}, {276, 312}, "the seconds line of the report: cut at the label's bottom"},
      {{0, 1}, {0, 36}, "the first line: cut at the label's top"},
      {{10, 13}, {228, 312}, "seconds and minutes: one band over both and the line between"},
      {{4, 4}, {0, 0}, "nothing changed: nothing to repaint"},
      {{20, 21}, {468, 468}, "a line below the label: nothing inside it"},
  };
  // The line height is 24 and the label is 312 high, and a band reaches 12 rows past each end.
  // Lines {12, 13} give 288 - 12 = 276 to 312 + 12, clipped to 312. Lines {0, 1} give -12, clipped
  // to 0, up to 36.
  for (const auto& c : cases) EXPECT_EQ(changed_rows(c.lines, 24, 312), c.want) << c.why;
}

// Every code unit 10 pixels wide; characters 20 pixels high, a quarter of one 5.
TEST(CaptionLayout, ChangedColumnsOfASingleLine) {
  // changed_left is the width of the unchanged leading characters less a quarter of the 20-pixel
  // height, never below 0. For the age, 12 common units give 120 - 5 = 115. A change inside a
  // character moves back to where that character starts.
  const auto width = [](auto piece) { return static_cast<int>(piece.size()) * 10; };
  const struct {
    std::string_view old_text, new_text;
    int left;
    const char* why;
  } cases[] = {
      {"37.12345678901岁了", "37.12345678935岁了", 115, "the last digits of the age: after 12 code units, less 5"},
      {"", "37岁了", 0, "the first caption: the whole label"},
      {"abc", "abc", 25, "nothing changed: only what lies past the caption"},
      {"abc", "ab", 15, "shorter: from where it ends"},
      {"ab", "abc", 15, "longer: from where the old one ended"},
      {"x", "y", 0, "changed from the start: never left of the label"},
      {"\xe5\xb9\xb4", "\xe5\xb9\xb5", 0, "a change inside a character repaints the whole character"},
      {"a\xe5\xb9\xb4", "a\xe5\xb9\xb5", 5, "a change inside a character starts where it starts"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(changed_left<char>(c.old_text, c.new_text, 20, width), c.left) << c.why;
  }
  // The common prefix is "a" alone because the pair counts as one character, so the result is 10 -
  // 5 = 5.
  EXPECT_EQ((changed_left<wchar_t>(L"a\xD83D\xDE00", L"a\xD83D\xDE01", 20, width)), 5) << "a surrogate pair is one character";
}

}  // namespace
