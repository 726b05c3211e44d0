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

// The height the desktop takes from a work area, in its pixels. X11 desktops
// leave their panels out of the work area: a title bar and borders remain, at
// the desktop's scale. Wayland's is the whole output: room for a top bar or
// panel as well (GNOME's 32 and its title bar's 37, Plasma's 44 and Breeze's 29).
constexpr int X11_FRAME_DESIGN_PX = 48;
constexpr int WAYLAND_FRAME_PX = 80;

// The dpi a window of the client's size is drawn at on the first screen: the
// desktop's, lowered where the window would run off its work area (on
// Wayland the output's logical size, where the compositor tells it).
int dpi_in_work_area(int dpi, int client_width, int client_height, int frame) {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h, 0);
  if (const std::optional<LogicalSize> output = wayland_output_size()) {
    w = output->width;
    h = output->height;
  }
  return fitting_dpi(dpi, client_width, client_height, w, h, frame);
}

}  // namespace

// The desktop's scale, which the program applies itself on X11: QUILLORA_SCALE
// when set (a factor, "1.5"), else the Xft.dpi resource that desktops set for
// scaled screens, else none. FLTK 1.4 would scale by Xft.dpi once more: its own
// factor is kept at 1 there. On Wayland the compositor gives the output's scale
// to FLTK, which draws at it (sharp at whole factors), and the program counts
// in the compositor's logical pixels, which are design pixels; a QUILLORA_SCALE
// goes to FLTK's factor, so that still only one scaling applies. A window that
// would not fit the screen at that scale is drawn at the program's own lower
// scale instead, FLTK's factor 1: still at the output's buffer scale.
Scale desktop_scale(int client_width, int client_height) {
  const std::optional<int> asked = scale_asked();
#ifdef QUILLORA_FLTK_1_4
  Fl::keyboard_screen_scaling(0);  // Ctrl+/- would resize the window behind the model's back
  fltk_scale_all_screens(1.0f);
  if (on_wayland()) {
    const int wanted = asked.value_or(DESIGN_DPI);
    const int dpi = dpi_in_work_area(wanted, client_width, client_height, WAYLAND_FRAME_PX);
    if (dpi != wanted) return {dpi};
    fltk_scale_all_screens(static_cast<float>(wanted) / DESIGN_DPI);
    return {};
  }
#endif
  int dpi = asked.value_or(DESIGN_DPI);
  if (!asked) {
    const char* resource = XGetDefault(fl_display, "Xft", "dpi");
    if (resource != nullptr) dpi = dpi_from_resource_text(resource).value_or(dpi);
  }
  return {dpi_in_work_area(dpi, client_width, client_height, Scale{dpi}.px(X11_FRAME_DESIGN_PX))};
}

}  // namespace quillora::fltk_ui
