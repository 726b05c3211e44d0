// The window as a screen reader's side asks for it: facts from the model (the
// rules of ui/accessible_facts.h), places and text as the widgets draw
// them, converted to UTF-8 here, at the one boundary.
#include <FL/x.H>

#include <time.h>

#include <string_view>
#include <utility>

#include "ui/accessible_facts.h"
#include "text/codepage.h"
#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

namespace {

// The byte where character number offset starts (the end when past it).
std::size_t byte_of(const std::string& utf8, int offset) {
  if (offset < 0) return utf8.size();
  std::size_t i = 0;
  for (int n = 0; i < utf8.size() && n < offset; ++n) i += utf8_character_length(utf8, i);
  return i;
}

int characters_in(std::string_view utf8) {
  int n = 0;
  for (std::size_t i = 0; i < utf8.size(); i += utf8_character_length(utf8, i)) ++n;
  return n;
}

// Where a window lies on the screen. A Wayland compositor tells no client
// where its windows are: there places are given relative to the window.
struct Origin {
  int x, y;
};
Origin origin_of(const Fl_Window& top) { return on_wayland() ? Origin{0, 0} : Origin{top.x(), top.y()}; }

a11y::Box box_of(const Fl_Widget& w, const Fl_Window& top) {
  const Origin o = origin_of(top);
  return {o.x + w.x(), o.y + w.y(), w.w(), w.h()};
}

a11y::Box screen_box(const Rect& r, const Fl_Window& top) {
  const Origin o = origin_of(top);
  return {o.x + r.left, o.y + r.top, r.right - r.left, r.bottom - r.top};
}

std::string latin1_to_utf8(const char* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

Fl_Widget* AccessibleWindow::widget(int id) const {
  const auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

std::string AccessibleWindow::title() const { return utf8_from_cp936(model_.design().title); }

a11y::Box AccessibleWindow::window_box() const {
  const Origin o = origin_of(window_);
  return {o.x, o.y, window_.w(), window_.h()};
}

std::vector<int> AccessibleWindow::controls() const { return a11y::reading_order(model_); }

a11y::ControlFacts AccessibleWindow::control(int id) const {
  a11y::ControlFacts f;
  const ControlState& s = model_.control(id);
  f.role = a11y::role_of(model_, id);
  f.showing = a11y::showing(model_, id);
  f.focusable = s.design->focusable;
  f.focused = model_.focus() == id;
  Fl_Widget* w = widget(id);
  if (w != nullptr) f.box = box_of(*w, window_);
  switch (s.design->kind) {
    case ControlKind::edit_box: {
      const auto* edit = static_cast<const EditBox*>(w);
      f.text = edit != nullptr ? edit->value() : utf8_from_cp936(s.text.view());
      f.editable = true;
      f.caret = edit != nullptr ? characters_in(f.text.substr(0, static_cast<std::size_t>(caret_of(*edit)))) : 0;
      f.labelled_by = a11y::prompt_of(model_, id);
      if (f.labelled_by) f.name = caption_utf8(model_.control(*f.labelled_by).text.view(), false);
      break;
    }
    case ControlKind::label:
      f.text = caption_utf8(s.text.view(), s.design->word_wrap);
      f.name = f.text;
      f.multi_line = s.design->word_wrap;
      f.label_for = a11y::prompted_by(model_, id);
      break;
    case ControlKind::button: f.name = caption_utf8(s.text.view(), false); break;
    default: break;
  }
  return f;
}

a11y::Box AccessibleWindow::character_box(int id, int offset) const {
  Fl_Widget* w = widget(id);
  if (w == nullptr || offset < 0) return {};
  switch (model_.control(id).design->kind) {
    case ControlKind::label: {
      const auto* label = static_cast<const Label*>(w);
      return screen_box(label->character_box(byte_of(label->caption(), offset)), window_);
    }
    case ControlKind::edit_box: {
      const auto* edit = static_cast<const EditBox*>(w);
      return screen_box(edit->character_box(byte_of(edit->value(), offset)), window_);
    }
    default: return {};
  }
}

const a11y::DialogFacts* AccessibleWindow::dialog() const {
  const MessageDialog* d = MessageDialog::open();
  if (d == nullptr) return nullptr;
  dialog_ = {};
  dialog_.title = d->caption();
  dialog_.text = d->text();
  const Origin o = origin_of(*d);
  dialog_.box = {o.x, o.y, d->w(), d->h()};
  dialog_.text_box = box_of(*d->body(), *d);
  dialog_.focused = 0;  // the default button, which Enter presses
  for (std::size_t i = 0; i < d->buttons().size(); ++i) {
    const Fl_Button* b = d->buttons()[i];
    dialog_.buttons.emplace_back(b->label());
    dialog_.button_boxes.push_back(box_of(*b, *d));
    if (Fl::focus() == b) dialog_.focused = static_cast<int>(i);
  }
  return &dialog_;
}

void AccessibleWindow::click(int id) { model_.press(id); }

void AccessibleWindow::focus(int id) { model_.move_focus(id); }

void AccessibleWindow::click_dialog_button(int index) {
  const MessageDialog* d = MessageDialog::open();
  if (d != nullptr && index >= 0 && index < static_cast<int>(d->buttons().size())) {
    d->buttons()[static_cast<std::size_t>(index)]->do_callback();
  }
}

namespace {

// The key's number in a PC keyboard's standard keymap (evdev's, as X and
// Wayland number keys), for a key FLTK names: FLTK gives a Wayland client's
// keys no number. A screen reader's key grabs match by number, and some of
// them hold 0 for a key they cannot place: a key sent as 0 matches those, and
// the reader swallows every key. The keys of this program and the reader's
// commands are here; any other is given a number no key has.
unsigned pc_keycode(unsigned key) {
  static constexpr std::string_view DIGITS = "1234567890", ROW1 = "qwertyuiop", ROW2 = "asdfghjkl", ROW3 = "zxcvbnm";
  static constexpr std::pair<unsigned, unsigned> SPECIAL[] = {
      {FL_Escape, 1},      {FL_BackSpace, 14},  {FL_Tab, 15},         {FL_Enter, 28},      {FL_Control_L, 29},
      {FL_Shift_L, 42},    {FL_Shift_R, 54},    {FL_KP + '*', 55},    {FL_Alt_L, 56},      {' ', 57},
      {FL_Caps_Lock, 58},  {FL_KP + '7', 71},   {FL_KP + '8', 72},    {FL_KP + '9', 73},   {FL_KP + '-', 74},
      {FL_KP + '4', 75},   {FL_KP + '5', 76},   {FL_KP + '6', 77},    {FL_KP + '+', 78},   {FL_KP + '1', 79},
      {FL_KP + '2', 80},   {FL_KP + '3', 81},   {FL_KP + '0', 82},    {FL_KP + '.', 83},   {FL_KP_Enter, 96},
      {FL_Control_R, 97},  {FL_KP + '/', 98},   {FL_Alt_R, 100},      {FL_Home, 102},      {FL_Up, 103},
      {FL_Page_Up, 104},   {FL_Left, 105},      {FL_Right, 106},      {FL_End, 107},       {FL_Down, 108},
      {FL_Page_Down, 109}, {FL_Insert, 110},    {FL_Delete, 111},     {'-', 12},           {'=', 13}};
  constexpr unsigned X_OFFSET = 8, NO_KEY = 255;  // X numbers are evdev's plus 8
  const auto in = [key](std::string_view row, unsigned first) -> unsigned {
    const std::size_t at = key < 128 ? row.find(static_cast<char>(key)) : std::string_view::npos;
    return at == std::string_view::npos ? 0 : first + static_cast<unsigned>(at);
  };
  unsigned evdev = in(DIGITS, 2);
  if (evdev == 0) evdev = in(ROW1, 16);
  if (evdev == 0) evdev = in(ROW2, 30);
  if (evdev == 0) evdev = in(ROW3, 44);
  for (const auto& [k, code] : SPECIAL) {
    if (evdev == 0 && k == key) evdev = code;
  }
  return evdev == 0 ? NO_KEY : evdev + X_OFFSET;
}

// FLTK's modifier bits as X's modifier mask.
unsigned x_state(int fl_state) {
  unsigned state = 0;
  if (fl_state & FL_SHIFT) state |= ShiftMask;
  if (fl_state & FL_CAPS_LOCK) state |= LockMask;
  if (fl_state & FL_CTRL) state |= ControlMask;
  if (fl_state & FL_ALT) state |= Mod1Mask;
  if (fl_state & FL_NUM_LOCK) state |= Mod2Mask;
  if (fl_state & FL_META) state |= Mod4Mask;
  return state;
}

}  // namespace

a11y::KeyEvent key_event_now(bool press) {
  a11y::KeyEvent key;
  key.press = press;
  if (fl_xevent == nullptr || (fl_xevent->type != KeyPress && fl_xevent->type != KeyRelease)) {
    key.keysym = static_cast<unsigned>(Fl::event_key());
    key.keycode = pc_keycode(key.keysym);
    key.state = x_state(Fl::event_state());
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // not <chrono>: this file is compiled for the GBK execution set
    key.time_ms = static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
    key.text = press ? std::string(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())) : std::string();
    return key;
  }
  XKeyEvent x = fl_xevent->xkey;
  char typed[32];
  KeySym sym = 0;
  const int n = XLookupString(&x, typed, sizeof typed, &sym, nullptr);
  key.state = x.state;
  key.keysym = static_cast<unsigned>(sym);
  key.keycode = x.keycode;
  key.time_ms = static_cast<unsigned>(x.time);
  key.text = latin1_to_utf8(typed, n);
  return key;
}

}  // namespace quillora::fltk_ui
