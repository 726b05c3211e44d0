#pragma once
// Word-wrapped captions laid out as the labels show them, the same on every
// desktop: a backend only measures and draws. Lines are one character height
// apart, whatever the face's own line height, so 13 lines fill 312 pixels.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "text/codepage.h"

namespace quillora {

struct CaptionLine {
  std::size_t begin = 0;   // in code units of the caption
  std::size_t length = 0;  // without the line break and without a space the break replaced
};

namespace caption_detail {
// Whether a character starts at code unit i (the end counts as one): UTF-8
// by text/'s one rule; in UTF-16, anywhere but the second half of a surrogate pair.
inline bool starts_character(std::string_view s, std::size_t i) { return utf8_starts_character(s, i); }
inline bool starts_character(std::wstring_view s, std::size_t i) {
  return i >= s.size() || s[i] < 0xDC00 || s[i] > 0xDFFF;
}

template <class Char>
std::size_t previous_character(std::basic_string_view<Char> s, std::size_t end) {
  do --end;
  while (end > 0 && !starts_character(s, end));
  return end;
}
}  // namespace caption_detail

// Breaks a caption at every line feed (a CR before it does not show) and, where
// a line is wider than the label, after the last space that lets it fit, or
// else after the last whole character that fits (always at least one).
// fits(piece) says whether a piece of the caption fits the label's width.
template <class Char, class Fits>
std::vector<CaptionLine> break_caption(std::basic_string_view<Char> text, Fits fits) {
  std::vector<CaptionLine> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(Char('\n'), start);
    if (end == text.npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == Char('\r')) --stop;
    if (stop == start) lines.push_back({start, 0});  // an empty line keeps its place
    while (start < stop) {
      std::size_t fit = stop - start;
      while (fit > 0 && !fits(text.substr(start, fit))) {
        const std::size_t space = text.substr(start, fit).rfind(Char(' '), fit - 1);
        fit = space == text.npos || space == 0 ? caption_detail::previous_character(text.substr(start), fit) : space;
      }
      if (fit == 0) {  // not even one character fits: it goes alone on its line
        fit = 1;
        while (start + fit < stop && !caption_detail::starts_character(text, start + fit)) ++fit;
      }
      lines.push_back({start, fit});
      start += fit;
      if (start < stop && text[start] == Char(' ')) ++start;
    }
    start = end + 1;
  }
  return lines;
}

// Lines that differ between two layouts of a caption, as a range of line
// numbers [first, last); first == last when nothing differs.
template <class Char>
std::pair<std::size_t, std::size_t> changed_lines(std::basic_string_view<Char> old_text,
                                                  const std::vector<CaptionLine>& old_lines,
                                                  std::basic_string_view<Char> new_text,
                                                  const std::vector<CaptionLine>& new_lines) {
  auto same = [&](std::size_t i) {
    return i < old_lines.size() && i < new_lines.size() &&
           old_text.substr(old_lines[i].begin, old_lines[i].length) ==
               new_text.substr(new_lines[i].begin, new_lines[i].length);
  };
  const std::size_t n = std::max(old_lines.size(), new_lines.size());
  std::size_t first = 0;
  while (first < n && same(first)) ++first;
  std::size_t last = n;
  while (last > first && same(last - 1)) --last;
  return {first, last};
}

// The rows [top, bottom) of a label, lines pitch pixels apart, to repaint when
// lines [first, last) changed: half a line more above and below, where ink may
// reach past its line, within the label's height. Empty when no line changed.
inline std::pair<int, int> changed_rows(std::pair<std::size_t, std::size_t> lines, int pitch, int height) {
  if (lines.first >= lines.second) return {0, 0};
  const int top = std::max(0, static_cast<int>(lines.first) * pitch - pitch / 2);
  const int bottom = std::min(height, static_cast<int>(lines.second) * pitch + pitch / 2);
  return {top, std::max(top, bottom)};
}

// The start a single-line caption keeps when it changes to new_text, in code
// units and ending where a character of new_text starts: what follows it is
// what changed.
template <class Char>
std::size_t unchanged_start(std::basic_string_view<Char> old_text, std::basic_string_view<Char> new_text) {
  std::size_t same = 0;
  while (same < new_text.size() && same < old_text.size() && new_text[same] == old_text[same]) ++same;
  while (same > 0 && same < new_text.size() && !caption_detail::starts_character(new_text, same)) --same;
  return same;
}

// The first column of a left-aligned single-line label to repaint when its
// caption changes (the last digits of an age): where the unchanged start ends,
// less a quarter of a character (char_px high) to spare, as a glyph's ink may
// lean past its advance. width(piece) measures a piece of the caption. The
// whole label (0) when there was no caption before.
template <class Char, class Width>
int changed_left(std::basic_string_view<Char> old_text, std::basic_string_view<Char> new_text, int char_px,
                 Width width) {
  if (old_text.empty()) return 0;
  const std::size_t same = unchanged_start(old_text, new_text);
  return std::max(0, static_cast<int>(width(new_text.substr(0, same))) - char_px / 4);
}

}  // namespace quillora
