#pragma once
// The fonts of one scale, made and freed together: when the window moves to a
// monitor of another DPI the new set is made before the old one is freed.
#include <windows.h>

#include <map>
#include <string>

#include "ui/scale.h"

namespace quillora {

struct ScaledFonts {
  HFONT big = nullptr;  // 24-pixel characters
  HFONT gui = nullptr;  // the system's GUI font at the design's size
  std::map<int, HFONT> edit;  // edit boxes given a size of their own, by control id
};

// Where the system's choice of face cannot draw Chinese, face takes its place.
ScaledFonts make_fonts(const Scale& scale, const std::wstring& face);
void free_fonts(ScaledFonts& fonts);
// The GUI font's face at a character height in device pixels (a new font).
HFONT gui_font_at(HFONT gui, int char_height_px);

}  // namespace quillora
