/*
 * A caption label that repaints only what a caption change touches. set_caption compares old and
 * new captions and passes the changed area to mark. mark widens band_ and damages that area with
 * FL_DAMAGE_USER1. draw repaints just that band, or the whole label for any other damage, into an
 * offscreen pixmap, then copies it out. Word-wrapped captions keep their layout in lines_, one
 * character height per line, which draw_lines and character_box both read. A left click reaches
 * the model's press only on labels with an event handler.
 */
#include <FL/fl_draw.H>

#include <algorithm>

#include "ui/caption_log.h"
#include "text/codepage.h"
#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

Label::~Label() {
  if (offscreen_) fl_delete_offscreen(offscreen_);
}

void Label::set_caption(std::string_view cp936) {
  std::string caption = caption_utf8(cp936, design_.word_wrap);
  // An unchanged caption marks nothing, so nothing repaints.
  if (caption == caption_) return;
  if (!design_.word_wrap) {
    int left = 0;
    // A centred caption may shift as a whole, so it redraws from 0. A left-aligned one keeps the
    // pixels before the first changed character, measured in the font just set.
    if (design_.align == Align::left) {
      fl_font(CJK_FONT, font_px(design_));
      left = changed_left<char>(caption_, caption, font_px(design_), [](std::string_view piece) {
        return fl_width(piece.data(), static_cast<int>(piece.size()));
      });
    }
    caption_ = std::move(caption);
    mark(left, 0, w(), h());
    return;
  }
  // The new layout is made before caption_ and lines_ change, so the old and new lines can be
  // compared.
  std::vector<CaptionLine> lines = layout(caption);
  const auto [top, bottom] = changed_rows(changed_lines<char>(caption_, lines_, caption, lines), font_px(design_), h());
  caption_ = std::move(caption);
  lines_ = std::move(lines);
  mark(0, top, w(), bottom);
}

Rect Label::character_box(std::size_t offset) const {
  if (offset > caption_.size()) return {0, 0, 0, 0};
  fl_font(CJK_FONT, font_px(design_));
  const auto width_of = [this](std::size_t begin, std::size_t end) {
    return static_cast<int>(fl_width(caption_.data() + begin, static_cast<int>(end - begin)));
  };
  const auto char_end = [this](std::size_t at) { return at + utf8_character_length(caption_, at); };
  // A caret at the end or at a line feed gets a one-pixel box.
  const bool line_end = offset == caption_.size() || caption_[offset] == '\n';
  if (!design_.word_wrap) {
    const int line = fl_height();
    // For example, a 60-pixel caption in a 100-pixel label starts 20 pixels in.
    const int left = design_.align == Align::centre ? (w() - width_of(0, caption_.size())) / 2 : 0;
    const int x0 = x() + left + width_of(0, offset);
    const int top = std::max(y(), y() + (h() - line) / 2);  // a line taller than the label is cut
    return {x0, top, line_end ? x0 + 1 : x() + left + width_of(0, char_end(offset)), std::min(y() + h(), top + line)};
  }
  const int pitch = font_px(design_);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const CaptionLine& l = lines_[i];
    // A line covers offsets from its begin up to begin plus length, its break included.
    if (offset < l.begin || offset > l.begin + l.length) continue;
    // At the line's end: its break (a line feed or a space), unless the next line starts there.
    const bool at_end = offset == l.begin + l.length;
    // For example, a break with no break character makes a line's end the next line's start, and
    // the offset belongs to the next line.
    if (at_end && i + 1 < lines_.size() && lines_[i + 1].begin == offset) continue;
    const int top = y() + static_cast<int>(i) * pitch;
    const int x0 = x() + width_of(l.begin, offset);
    return {x0, top, at_end ? x0 + 1 : x() + width_of(l.begin, char_end(offset)), top + pitch};
  }
  return {0, 0, 0, 0};
}

// Background and text go to the label's own pixmap, which is then copied to
// the screen in one step: no erased label ever shows.
void Label::draw() {
  note_paint(design_.name);
  if (caption_log_on()) note_caption_paint(utf8_from_cp936(design_.name), caption_);
  if (!offscreen_) offscreen_ = fl_create_offscreen(w(), h());  // labels never change size
  int left = 0, top = 0, right = w(), bottom = h();
  // Only a pure USER1 damage with a non-empty band narrows the paint; exposures and full redraws
  // paint everything.
  if (damage() == FL_DAMAGE_USER1 && band_.left < band_.right && band_.top < band_.bottom) {
    left = band_.left;
    top = band_.top;
    right = band_.right;
    bottom = band_.bottom;
  }
  // Cleared before drawing, so marks made from here on gather for the next paint.
  band_ = NO_BAND;
  fl_begin_offscreen(offscreen_);
  // Coordinates are the pixmap's own, with the label's top left at 0,0.
  fl_push_clip(left, top, right - left, bottom - top);
  fl_color(fl_colour(design_.background));
  fl_rectf(left, top, right - left, bottom - top);
  fl_color(fl_colour(design_.text_colour));
  fl_font(CJK_FONT, font_px(design_));
  if (design_.word_wrap) {
    draw_lines(top, bottom);
  } else {
    const Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_CLIP | (design_.align == Align::centre ? FL_ALIGN_CENTER : FL_ALIGN_LEFT);
    fl_draw(caption_.c_str(), 0, 0, w(), h(), align, nullptr, 0);
  }
  fl_pop_clip();
  fl_end_offscreen();
  fl_copy_offscreen(x() + left, y() + top, right - left, bottom - top, offscreen_, left, top);
}

int Label::handle(int event) {
  // Other clicks return 0, so the label does not claim them.
  if (event == FL_PUSH && design_.on_event != nullptr && Fl::event_button() == FL_LEFT_MOUSE) {
    model().press(id_);
    return 1;
  }
  return 0;
}

// Adds a rectangle of the label (its own coordinates) to what the next paint redraws.
void Label::mark(int left, int top, int right, int bottom) {
  // An empty or inverted rectangle adds nothing.
  if (right <= left || bottom <= top) return;
  band_ = {std::min(band_.left, left), std::min(band_.top, top), std::max(band_.right, right),
           std::max(band_.bottom, bottom)};
  damage(FL_DAMAGE_USER1, x() + left, y() + top, right - left, bottom - top);
}

std::vector<CaptionLine> Label::layout(std::string_view caption) const {
  fl_font(CJK_FONT, font_px(design_));
  const int width = w();
  return break_caption(caption, [width](std::string_view piece) {
    return fl_width(piece.data(), static_cast<int>(piece.size())) <= width;
  });
}

// The lines that reach into rows [top, bottom), one character height apart.
void Label::draw_lines(int top, int bottom) const {
  const int pitch = font_px(design_);
  // Centres the font's line height on the pitch: height 20, descent 4 and pitch 16 put the
  // baseline at 14.
  const int baseline = fl_height() - fl_descent() - (fl_height() - pitch) / 2;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int line_top = static_cast<int>(i) * pitch;
    if (line_top >= h()) break;
    // Half a pitch of slack on each side redraws glyphs that reach past their own row. Empty lines
    // draw nothing.
    if (line_top + pitch + pitch / 2 <= top || line_top - pitch / 2 >= bottom || lines_[i].length == 0) continue;
    fl_draw(caption_.data() + lines_[i].begin, static_cast<int>(lines_[i].length), 0, line_top + baseline);
  }
}

}  // namespace quillora::fltk_ui
