#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

MainWindow::MainWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {
  callback([](Fl_Widget*, void*) { model().close(); });  // close button, Alt+F4
}

int MainWindow::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    switch (Fl::event_key()) {
      case FL_Tab: model().key_tab((Fl::event_state() & FL_SHIFT) != 0); return 1;
      case FL_Escape: model().key_escape(); return 1;
      case FL_Enter:
      case FL_KP_Enter: return 1;  // no default button, no effect
      default: break;
    }
  }
  return Fl_Window::handle(event);
}

void MainWindow::draw() {
  if (damage() & ~FL_DAMAGE_CHILD) note_paint(model().design().name);
  Fl_Window::draw();
  drawn_ = true;
}

// FLTK resizes the window on every configure of the compositor's, also one
// that only (de)activates it, after which libdecor redrew the title bar and
// FLTK commits nothing when the content is unchanged; a commit then shows it.
// Only once drawn: before its first content the window has nothing to show.
void MainWindow::resize(int x, int y, int w, int h) {
  Fl_Window::resize(x, y, w, h);
  if (drawn_) show_configured_decoration(*this);
}

bool on_wayland() {
#ifdef QUILLORA_FLTK_1_4
  return fl_wl_display() != nullptr;
#else
  return false;
#endif
}

int drawing_factor([[maybe_unused]] Fl_Window& window) {
#ifdef QUILLORA_FLTK_1_4
  if (on_wayland() && window.shown()) return std::max(1, fl_wl_buffer_scale(&window));
#endif
  return 1;
}

bool display_open() { return on_wayland() || fl_display != nullptr; }

namespace {

// QUILLORA_SCALE as a dpi, when it is set to a scale factor.
std::optional<int> scale_asked() {
  const char* factor = std::getenv("QUILLORA_SCALE");
  if (factor == nullptr || *factor == '\0') return std::nullopt;
  if (const std::optional<int> dpi = dpi_from_scale_text(factor)) return dpi;
  std::fprintf(stderr, "quillora: QUILLORA_SCALE=%s is not a factor from 1 to 4; ignored\n", factor);
  return std::nullopt;
}

#ifdef QUILLORA_FLTK_1_4
void fltk_scale_all_screens(float factor) {
  for (int n = 0; n < Fl::screen_count(); ++n) Fl::screen_scale(n, factor);
}
#endif

}  // namespace

// The desktop's scale, which the program applies itself on X11: QUILLORA_SCALE
// when set (a factor, "1.5"), else the Xft.dpi resource that desktops set for
// scaled screens, else none. FLTK 1.4 would scale by Xft.dpi once more: its own
// factor is kept at 1 there. On Wayland the compositor gives the output's scale
// to FLTK, which draws at it (sharp at whole factors), and the program counts
// in the compositor's logical pixels, which are design pixels; a QUILLORA_SCALE
// goes to FLTK's factor, so that still only one scaling applies.
Scale desktop_scale() {
  const std::optional<int> asked = scale_asked();
#ifdef QUILLORA_FLTK_1_4
  Fl::keyboard_screen_scaling(0);  // Ctrl+/- would resize the window behind the model's back
  if (on_wayland()) {
    fltk_scale_all_screens(static_cast<float>(asked.value_or(DESIGN_DPI)) / DESIGN_DPI);
    return {};
  }
  fltk_scale_all_screens(1.0f);
#endif
  if (asked) return {*asked};
  if (const char* resource = XGetDefault(fl_display, "Xft", "dpi")) {
    if (const std::optional<int> dpi = dpi_from_resource_text(resource)) return {*dpi};
  }
  return {};
}

}  // namespace quillora::fltk_ui
