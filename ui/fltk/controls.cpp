#include <cstdio>
#include <cstdlib>

#include "text/codepage.h"
#include "ui/fltk/caption_font.h"
#include "ui/fltk/widgets.h"

namespace fltk_ui {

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
    if (c == '\r' || (c == '\n' && !word_wrap)) continue;
    out.push_back(c);
  }
  return out;
}

namespace {

FILE* paint_log() {
  static FILE* log = [] {
    const char* path = std::getenv("QUILLORA_PAINT_LOG");
    return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
  }();
  return log;
}

}  // namespace

void note_paint(std::string_view cp936_name) {
  if (FILE* log = paint_log()) {
    std::fprintf(log, "%s\n", utf8_from_cp936(cp936_name).c_str());
    std::fflush(log);
  }
}

}  // namespace fltk_ui
