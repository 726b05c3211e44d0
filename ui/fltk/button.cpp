#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

Button::Button(int id, int x, int y, int w, int h) : Fl_Button(x, y, w, h), id_(id) {
  callback([](Fl_Widget*, void* data) { model().press(static_cast<int>(reinterpret_cast<intptr_t>(data))); },
           reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

int Button::handle(int event) {
  if (event == FL_FOCUS) model().move_focus(id_);  // the edit box's lost_focus comes before the click
  if (event == FL_KEYBOARD && Fl::event_key() == FL_Enter) return 0;  // Enter clicks nothing
  return Fl_Button::handle(event);
}

void Button::draw() {
  note_paint(model().control(id_).design->name);
  Fl_Button::draw();
}

}  // namespace quillora::fltk_ui
