/*
 * Builds and runs a small modal message box sized to its text. The constructor wraps the text in
 * the CJK font to a set width, then lays out the text, an optional error mark and the flagged
 * buttons beneath it. run() shows the box over the first window and spins the event loop until a
 * button callback records its result and hides the box. open_ exposes the box to accessibility
 * while it runs.
 */
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>

#include "text/codepage.h"
#include "ui/fltk/caption_font.h"
#include "ui/fltk/widgets.h"

namespace quillora::fltk_ui {

namespace {

const std::string OK_LABEL = utf8_from_cp936("确定");
const std::string CANCEL_LABEL = utf8_from_cp936("取消");
const std::string YES_LABEL = utf8_from_cp936("是");
const std::string NO_LABEL = utf8_from_cp936("否");

}  // namespace

// Each run() saves this and restores it on return, so a box opened from inside another's loop
// hands back to the outer one.
MessageDialog* MessageDialog::open_ = nullptr;

MessageDialog::MessageDialog(const std::string& text, const std::string& caption, std::int32_t flags)
    : Fl_Window(100, 100, caption.c_str()) {
  // Fl_Window::label keeps only the pointer, so it must point into a member that lives as long as
  // the window.
  caption_ = caption;
  label(caption_.c_str());
  text_ = text;
  const bool icon = (flags & MSGBOX_ICONS) == MSGBOX_ICON_ERROR;
  fl_font(CJK_FONT, px(GUI_FONT_PX));
  int tw = px(360), th = 0;
  // With a nonzero starting width, fl_measure wraps to it and returns the wrapped height in th.
  fl_measure(text_.c_str(), tw, th, 0);
  tw = std::max(tw, px(160));
  const int left = px(icon ? 70 : 20);
  const int body_height = std::max(th, icon ? px(40) : 0);
  // E.g. at scale 1, no icon, text 300 wide and 40 high: 20+300+30 = 350 by 40+80 = 120.
  const int width = left + tw + px(30), height = body_height + px(80);
  size(width, height);
  auto* body = new Fl_Box(left, px(20), tw, body_height, text_.c_str());
  body_ = body;
  body->labelfont(CJK_FONT);
  body->labelsize(px(GUI_FONT_PX));
  body->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  if (icon) {
    auto* mark = new Fl_Box(px(20), px(20), px(36), px(36), "X");
    mark->box(FL_OVAL_BOX);
    mark->color(FL_RED);
    mark->labelcolor(FL_WHITE);
    mark->labelfont(FL_HELVETICA_BOLD);
    mark->labelsize(px(20));
  }
  add_buttons(flags & MSGBOX_BUTTONS, width, height);
  end();
  set_modal();
}

std::int32_t MessageDialog::run() {
  if (Fl_Window* main = Fl::first_window()) position(main->x() + (main->w() - w()) / 2, main->y() + (main->h() - h()) / 2);
  show();
  MessageDialog* outer = open_;
  open_ = this;
  accessibility().dialog_opened();
  while (shown()) Fl::wait();  // timers go on in this loop
  open_ = outer;
  accessibility().dialog_closed();
  return result_;
}

void MessageDialog::add_buttons(int type, int width, int height) {
  std::vector<std::pair<const std::string*, std::int32_t>> buttons;
  if (type == MSGBOX_OK_CANCEL) buttons = {{&OK_LABEL, PRESSED_OK}, {&CANCEL_LABEL, PRESSED_CANCEL}};
  else if (type == MSGBOX_YES_NO) buttons = {{&YES_LABEL, PRESSED_YES}, {&NO_LABEL, PRESSED_NO}};
  else buttons = {{&OK_LABEL, PRESSED_OK}};
  result_ = buttons.back().second;  // closing the box counts as its last button
  const int bw = px(80), gap = px(10), top = height - px(45), bh = px(28);
  // Centres the row: two buttons in 350 start at (350-180+10)/2 = 90, then 180.
  int x = (width - static_cast<int>(buttons.size()) * (bw + gap) + gap) / 2;
  for (std::size_t n = 0; n < buttons.size(); ++n, x += bw + gap) {
    // The first button answers the Enter key.
    Fl_Button* b = n == 0 ? new Fl_Return_Button(x, top, bw, bh) : new Fl_Button(x, top, bw, bh);
    buttons_.push_back(b);
    b->copy_label(buttons[n].first->c_str());
    b->labelfont(CJK_FONT);
    b->labelsize(px(GUI_FONT_PX));
    b->callback([](Fl_Widget* w, void* data) {
      auto* dlg = static_cast<MessageDialog*>(w->window());
      // The button's result rides in the callback's data pointer.
      dlg->result_ = static_cast<std::int32_t>(reinterpret_cast<intptr_t>(data));
      dlg->hide();
    }, reinterpret_cast<void*>(static_cast<intptr_t>(buttons[n].second)));
  }
}

}  // namespace quillora::fltk_ui
