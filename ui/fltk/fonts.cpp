#include <string>

#include "ui/fltk/caption_font.h"
#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

void setup_fonts() {
  // FLTK 1.3 has no glyph fallback: every font we draw with is a CJK face.
  static std::string name;
  add_program_fonts();
  const std::string family = choose_caption_family();
  name = " " + (family.empty() ? std::string("sans") : family);  // a leading space: the regular style
  Fl::set_font(CJK_FONT, name.c_str());
}

}  // namespace quillora::fltk_ui
