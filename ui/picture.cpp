/*
 * Decodes the embedded PNG drawings into packed 8-bit RGBA through libpng's simplified API, and
 * flattens them onto a solid background colour. picture_for_dpi picks the drawing for a scale
 * through picture_dpi_for, then decodes it. Both blends share channels and blend_pixel. is_png
 * checks only the start of the data.
 */
#include "ui/picture.h"

#include <png.h>

#include "ui/assets.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace quillora {

std::optional<Image> decode_png(std::span<const unsigned char> png) {
  if (png.empty()) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header. Setting format afterwards asks for RGBA output, whatever the file's own
  // colour type.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Image out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // With the RGBA format and a row stride of 0 (packed rows), this is width * height * 4 bytes.
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

namespace {

// Blends the RGBA pixel at `from` and writes its RGB at `to` (to <= from).
void blend_pixel(std::uint8_t* to, const std::uint8_t* from, const double bg[3]) {
  const double a = from[3] / 255.0;
  // With alpha 128, a channel of 200 over a background of 0 gives round(128/255 * 200) = 100.
  for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>(std::lround(a * from[c] + (1 - a) * bg[c]));
}

void channels(Colour background, double bg[3]) {
  // The colour is read as 0xRRGGBB: 0x336699 gives 0x33, 0x66 and 0x99.
  bg[0] = (background >> 16) & 0xFF;
  bg[1] = (background >> 8) & 0xFF;
  bg[2] = background & 0xFF;
}

}  // namespace

std::optional<Image> picture_for_dpi(Picture p, int dpi) { return decode_png(picture_png(p, picture_dpi_for(dpi))); }

Image blend_with_background(const Image& picture, Colour background, ChannelOrder order) {
  double bg[3];
  channels(background, bg);
  Image out = picture;
  // i + 3 < size skips a trailing partial pixel.
  for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    blend_pixel(&out.rgba[i], &out.rgba[i], bg);
    out.rgba[i + 3] = 255;
    if (order == ChannelOrder::bgra) std::swap(out.rgba[i], out.rgba[i + 2]);
  }
  return out;
}

void blend_to_rgb_in_place(Image& picture, Colour background) {
  double bg[3];
  channels(background, bg);
  std::size_t to = 0;
  // Each pixel moves `to` by 3 and `from` by 4, so writing RGB never overwrites source bytes not
  // yet read. The resize drops the freed quarter.
  for (std::size_t from = 0; from + 3 < picture.rgba.size(); from += 4, to += 3) {
    blend_pixel(&picture.rgba[to], &picture.rgba[from], bg);
  }
  picture.rgba.resize(to);
}

bool design_pictures_readable(const WindowDesign& design) {
  for (const ControlDesign& c : design.controls) {
    for (int dpi : PICTURE_DPIS) {
      if (c.picture != Picture::none && !is_png(picture_png(c.picture, dpi))) return false;
    }
  }
  return true;
}

bool is_png(std::span<const unsigned char> data) {
  // 8 signature bytes, then the IHDR chunk: a length of 13 and its name.
  static constexpr unsigned char IHDR[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // At least 29 bytes: the 8-byte signature, the 8-byte chunk header and IHDR's 13 data bytes.
  return data.size() >= 8 + 8 + 13 && png_sig_cmp(data.data(), 0, 8) == 0 &&
         std::equal(std::begin(IHDR), std::end(IHDR), data.begin() + 8);
}

}  // namespace quillora
