/*
 * A text input whose typed and pasted text passes through the model before FLTK inserts it. handle
 * asks change_over_selection what the model lets in over the current selection. insert then puts
 * that in place of the selection and fires the callback. The callback hands the whole value, in
 * code page 936, to edit_changed and tells accessibility. character_box gives the screen box of a
 * character at a UTF-8 byte offset.
 */
#include <FL/fl_draw.H>

#include "text/codepage.h"
#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

EditBox::EditBox(int id, int x, int y, int w, int h) : Fl_Input(x, y, w, h), id_(id) {
  when(FL_WHEN_CHANGED);
  callback([](Fl_Widget* widget, void* data) {
    // The lambda captures nothing, so the control's id travels in the callback's data pointer.
    const int box = static_cast<int>(reinterpret_cast<intptr_t>(data));
    model().edit_changed(box, cp936_from_utf8(static_cast<Fl_Input*>(widget)->value()));
    accessibility().text_changed(box);
  }, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

Rect EditBox::character_box(std::size_t offset) const {
  const std::string v = value();
  // An offset past the end gives an empty box; an offset at the end gives a one-pixel caret box.
  if (offset > v.size()) return {0, 0, 0, 0};
  fl_font(textfont(), textsize());
  // end spans the whole UTF-8 character: a three-byte character at offset 4 ends at 7.
  const std::size_t end = offset < v.size() ? offset + utf8_character_length(v, offset) : offset;
  const int left = x() + Fl::box_dx(box()) + 3 - xscroll();  // FLTK's inputs keep 3 pixels free
  const int x0 = left + static_cast<int>(fl_width(v.data(), static_cast<int>(offset)));
  const int x1 = offset == v.size() ? x0 + 1 : left + static_cast<int>(fl_width(v.data(), static_cast<int>(end)));
  const int top = y() + (h() - fl_height()) / 2;
  return {x0, top, x1, top + fl_height()};
}

int EditBox::handle(int event) {
  if (event == FL_FOCUS) model().move_focus(id_);
  // Only printable keystrokes without Ctrl, Alt or Meta are checked; other keys go straight to
  // Fl_Input.
  if (event == FL_KEYBOARD && Fl::event_length() > 0 && static_cast<unsigned char>(Fl::event_text()[0]) >= 32 &&
      !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
    const std::string typed = cp936_from_utf8(Fl::event_text());
    const std::string inserted = change_over_selection(typed, false);
    if (inserted.empty()) return 1;  // dropped, as a typed character that does not pass
    // If the model changed the text, the changed text is inserted here; if it is unchanged, FLTK
    // inserts it as usual below.
    if (inserted != typed) return insert(inserted);
  }
  // Pasted text follows the model's paste rule, and its result replaces the selection.
  if (event == FL_PASTE) return insert(change_over_selection(cp936_from_utf8(Fl::event_text()), true));
  const int used = Fl_Input::handle(event);
  // Runs after FLTK's handling, so accessibility reads the new caret position.
  if (event == FL_KEYBOARD || event == FL_PUSH || event == FL_DRAG) accessibility().text_changed(id_);  // the caret moved
  return used;
}

void EditBox::draw() {
  note_paint(model().control(id_).design->name);
  Fl_Input::draw();
}

// What the model lets in over the selection (FLTK's positions are UTF-8
// byte offsets, the model's code page 936 ones).
std::string EditBox::change_over_selection(const std::string& cp936, bool pasted) const {
  const std::string v = value();
  // Converts the UTF-8 prefix to learn its code page 936 length: after one Chinese character,
  // UTF-8 offset 3 becomes 2.
  const auto offset = [&v](int utf8) { return cp936_from_utf8(v.substr(0, static_cast<std::size_t>(utf8))).size(); };
  const std::string content = cp936_from_utf8(v);
  const EditChange change = pasted ? model().pasting_change(id_, content, offset(mark()), offset(caret_of(*this)), cp936)
                                   : model().typing_change(id_, content, offset(mark()), offset(caret_of(*this)), cp936);
  return change.inserted;
}

int EditBox::insert(const std::string& cp936) {
  const std::string utf8 = utf8_from_cp936(cp936);
  replace(caret_of(*this), mark(), utf8.c_str(), static_cast<int>(utf8.size()));
  do_callback();
  return 1;
}

}  // namespace quillora::fltk_ui
