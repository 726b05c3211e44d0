#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ui/fltk/widgets.h"

namespace fltk_ui {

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
  if (damage() & ~FL_DAMAGE_CHILD) note_paint("窗口1");
  Fl_Window::draw();
}

// The desktop's scale: QUILLORA_SCALE when set (a factor, "1.5"), else the
// Xft.dpi resource that desktops set for scaled screens, else none.
Scale desktop_scale() {
  if (const char* factor = std::getenv("QUILLORA_SCALE"); factor != nullptr && *factor != '\0') {
    if (const std::optional<int> dpi = dpi_from_scale_text(factor)) return {*dpi};
    std::fprintf(stderr, "quillora: QUILLORA_SCALE=%s is not a factor from 1 to 4; ignored\n", factor);
  }
  if (const char* resource = XGetDefault(fl_display, "Xft", "dpi")) {
    if (const std::optional<int> dpi = dpi_from_resource_text(resource)) return {*dpi};
  }
  return {};
}

}  // namespace fltk_ui
