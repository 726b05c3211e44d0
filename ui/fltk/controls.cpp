/*
 * Helpers shared by the FLTK controls. They convert the model's packed 0xRRGGBB colours to and
 * from FLTK's, with SYSTEM_BUTTON_FACE standing for FLTK's background colour. They also size
 * fonts, turn code page 936 captions into UTF-8, and log paints.
 */
#include "text/codepage.h"
#include "ui/fltk/caption_font.h"
#include "ui/fltk/widgets.h"
#include "ui/paint_log.h"

namespace quillora::fltk_ui {

Scale g_scale;

Fl_Color fl_colour(Colour c) {
  if (c == SYSTEM_BUTTON_FACE) return FL_BACKGROUND_COLOR;
  return fl_rgb_color(static_cast<uchar>(c >> 16), static_cast<uchar>(c >> 8), static_cast<uchar>(c));
}

Colour colour_value(Colour c) {
  if (c != SYSTEM_BUTTON_FACE) return c;
  uchar r, g, b;
  Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
  return static_cast<Colour>(r << 16 | g << 8 | b);
}

int font_px(const ControlDesign& d) { return px(caption_font_px(d.font)); }

std::string caption_utf8(std::string_view cp936, bool word_wrap) {
  std::string out;
  for (char c : utf8_from_cp936(cp936)) {
    // Carriage returns always go. Line feeds stay only in word-wrapped captions, which break lines
    // at them.
    if (c == '\r' || (c == '\n' && !word_wrap)) continue;
    out.push_back(c);
  }
  return out;
}

void note_paint(std::string_view cp936_name) {
  if (paint_log_on()) note_paint_utf8(utf8_from_cp936(cp936_name));
}

}  // namespace quillora::fltk_ui
