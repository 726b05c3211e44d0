#pragma once
// The one face that every caption of the desktop program is drawn in. FLTK 1.3
// has no glyph fallback, so it must cover Chinese itself; and the design's
// label widths assume Latin characters half the character height wide.
#include <fontconfig/fontconfig.h>

#include <string>

#include "ui/design.h"

namespace quillora {

// Noto Sans Mono CJK SC cut to the characters of code page 936 (built with the
// program, ui/fltk/caption_subset.cmake): drawn the same, opened faster.
inline constexpr const char* CAPTION_SUBSET_FAMILY = "Quillora Sans Mono CJK SC";

// Faces in order of preference: monospaced CJK faces whose Latin characters
// are half the character height wide, as the label widths assume.
inline constexpr const char* PREFERRED_CAPTION_FAMILIES[] = {CAPTION_SUBSET_FAMILY, "Noto Sans Mono CJK SC",
                                                             "AR PL UMing CN"};

// Adds the program's own font folder (share/quillora/fonts beside the folder
// of the program file, in the build tree as where it is installed) to this
// program's fontconfig alone: the subset is listed to no other program.
void add_program_fonts(FcConfig* config = nullptr);

// The family to draw captions in: the first preferred family that is
// installed, else whatever fontconfig matches for Simplified Chinese; empty
// when no installed face covers Chinese at all. config nullptr: the current one.
std::string choose_caption_family(FcConfig* config = nullptr);

// Whether the family names a face that draws the program's Chinese characters.
bool family_covers_chinese(const std::string& family, FcConfig* config = nullptr);

inline constexpr int GUI_FONT_PX = 12;  // the small font of buttons and grey labels, about 9 points
inline constexpr int BIG_FONT_PX = 24;  // the 24-pixel font
inline int caption_font_px(FontKind kind) { return kind == FontKind::pixel24 ? BIG_FONT_PX : GUI_FONT_PX; }

}  // namespace quillora
