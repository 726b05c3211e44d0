// The caption face's subset made at build time (ui/fltk/caption_subset.cmake)
// against the full face it was cut from: every character code page 936 can
// encode that the full face draws, the subset draws too, and a sample of them
// comes out of FreeType pixel for pixel the same at the program's two sizes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/cp936_repertoire.h"
#include "ui/fltk/caption_font.h"

using namespace quillora;

namespace {

class CaptionSubset : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, QUILLORA_CAPTION_SUBSET, 0, &subset), 0) << QUILLORA_CAPTION_SUBSET;
    // The collection's face by its family, as the build script takes it.
    FT_Face probe = nullptr;
    ASSERT_EQ(FT_New_Face(library, QUILLORA_CAPTION_SOURCE_FONT, -1, &probe), 0);
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long i = 0; i < faces && full == nullptr; ++i) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, QUILLORA_CAPTION_SOURCE_FONT, i, &face) != 0) continue;
      if (std::strcmp(face->family_name, "Noto Sans Mono CJK SC") == 0) {
        full = face;
      } else {
        FT_Done_Face(face);
      }
    }
    ASSERT_NE(full, nullptr) << "no Noto Sans Mono CJK SC in " << QUILLORA_CAPTION_SOURCE_FONT;
  }
  static void TearDownTestSuite() {
    if (full != nullptr) FT_Done_Face(full);
    if (subset != nullptr) FT_Done_Face(subset);
    FT_Done_FreeType(library);
  }

  struct Drawn {
    FT_Pos advance;
    int left, top, width, rows;
    std::vector<unsigned char> pixels;
  };

  // As Xft draws with fontconfig's Debian defaults: antialiased, slight hinting.
  static Drawn draw(FT_Face face, char32_t c, int px) {
    Drawn d{};
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)), 0);
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return d;
    const FT_GlyphSlot slot = face->glyph;
    d = {slot->advance.x, slot->bitmap_left, slot->bitmap_top, static_cast<int>(slot->bitmap.width),
         static_cast<int>(slot->bitmap.rows), {}};
    for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
      const unsigned char* line = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
      d.pixels.insert(d.pixels.end(), line, line + slot->bitmap.width);
    }
    return d;
  }

  static FT_Library library;
  static FT_Face full, subset;
};

FT_Library CaptionSubset::library = nullptr;
FT_Face CaptionSubset::full = nullptr;
FT_Face CaptionSubset::subset = nullptr;

TEST_F(CaptionSubset, IsItsOwnFamily) { EXPECT_STREQ(subset->family_name, CAPTION_SUBSET_FAMILY); }

TEST_F(CaptionSubset, DrawsEveryCodePageCharacterTheFullFaceDraws) {
  const std::vector<char32_t> characters = cp936_repertoire();
  ASSERT_GT(characters.size(), 21000u);  // the converter knows the whole code page
  std::size_t drawn = 0;
  for (char32_t c : characters) {
    if (FT_Get_Char_Index(full, c) == 0) continue;
    ++drawn;
    EXPECT_NE(FT_Get_Char_Index(subset, c), 0u) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_GT(drawn, 21000u);
}

TEST_F(CaptionSubset, DrawsTheSamePixels) {
  std::vector<char32_t> sample = {U'年', U'月', U'周', U'天', U'时', U'分', U'秒', U'岁', U'了', U'0', U'9',
                                  U'.', U'W', U'g', U'€', U'　'};
  const std::vector<char32_t> characters = cp936_repertoire();
  for (std::size_t i = 0; i < characters.size(); i += 97) sample.push_back(characters[i]);
  for (int px : {GUI_FONT_PX, BIG_FONT_PX, 2 * GUI_FONT_PX, 2 * BIG_FONT_PX}) {
    for (char32_t c : sample) {
      if (FT_Get_Char_Index(full, c) == 0) continue;
      const Drawn a = draw(full, c, px), b = draw(subset, c, px);
      EXPECT_TRUE(a.advance == b.advance && a.left == b.left && a.top == b.top && a.width == b.width &&
                  a.rows == b.rows && a.pixels == b.pixels)
          << "U+" << std::hex << static_cast<unsigned>(c) << std::dec << " at " << px << " px";
    }
  }
}

}  // namespace
