#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <memory>
#include <optional>

#include "ui/fltk/widgets.h"
#include "ui/picture.h"

namespace quillora::fltk_ui {

PictureBox::~PictureBox() {
  if (picture_) fl_delete_offscreen(picture_);
}

// When only a label inside changed, only that label paints: it covers its
// rectangle with its own background, so the picture under it stays as it is.
void PictureBox::draw() {
  fl_push_clip(x(), y(), w(), h());
  if (damage() & ~FL_DAMAGE_CHILD) {
    note_paint(design_.name);
#ifdef QUILLORA_FLTK_1_4
    // FLTK 1.4 on X11 shows nothing of what the children draw after a pixmap
    // copied in the same paint: the picture is drawn as an image instead.
    if (!image_) make_image();
    fl_color(fl_colour(design_.background));
    fl_rectf(x(), y(), w(), h());
    if (image_) image_->draw(x(), y());
#else
    if (!picture_) make_picture();
    fl_copy_offscreen(x(), y(), w(), h(), picture_, 0, 0);
#endif
  }
  draw_children();  // the labels inside are cut at the box's edges
  fl_pop_clip();
}

#ifdef QUILLORA_FLTK_1_4
void PictureBox::make_image() {
  const int dpi = g_scale.dpi * drawing_factor(*window());
  std::optional<Image> image = picture_for_dpi(design_.picture, dpi);
  if (!image) return;
  blend_to_rgb_in_place(*image, colour_value(design_.background));
  Fl_RGB_Image full(image->rgba.data(), image->width, image->height, 3);
  image_.reset(full.copy(w() * dpi / g_scale.dpi, h() * dpi / g_scale.dpi));
  image_->scale(w(), h(), 0, 1);
}
#endif

void PictureBox::make_picture() {
  picture_ = fl_create_offscreen(w(), h());
  fl_begin_offscreen(picture_);
  fl_color(fl_colour(design_.background));
  fl_rectf(0, 0, w(), h());
  // The drawing made for this scale or the next larger one: only ever reduced.
  // On Wayland FLTK draws at the output's scale, so the pixels are that many.
  const int dpi = g_scale.dpi * drawing_factor(*window());
  if (std::optional<Image> image = picture_for_dpi(design_.picture, dpi)) {
    blend_to_rgb_in_place(*image, colour_value(design_.background));
    Fl_RGB_Image full(image->rgba.data(), image->width, image->height, 3);
#ifdef QUILLORA_FLTK_1_4
    // Reduced to the device pixels, then drawn in the box with all of them.
    std::unique_ptr<Fl_Image> scaled(full.copy(w() * dpi / g_scale.dpi, h() * dpi / g_scale.dpi));
    scaled->scale(w(), h(), 0, 1);
#else
    std::unique_ptr<Fl_Image> scaled(full.copy(w(), h()));
#endif
    scaled->draw(0, 0);
  }
  fl_end_offscreen();
}

}  // namespace quillora::fltk_ui
