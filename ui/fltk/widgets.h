#pragma once
// Inside the FLTK backend: the widget classes and what they share. Each kind
// lives in a file named for it; fltk_backend.cpp puts them together.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>  // the X11 side; with FLTK 1.4 also its Wayland side

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fltk_a11y/accessibility.h"
#include "ui/caption_layout.h"
#include "ui/design.h"
#include "ui/scale.h"
#include "ui/toolkit.h"
#include "ui/window_model.h"

namespace quillora::fltk_ui {

constexpr Fl_Font CJK_FONT = FL_FREE_FONT;

// FLTK 1.3 (X11 only) and 1.4 (Wayland first, X11 where there is no Wayland
// display): what differs between them is named here and in main_window.cpp.
#if FL_API_VERSION >= 10400
#define QUILLORA_FLTK_1_4 1
#endif
// The caret's byte offset in an input (position() is deprecated from 1.4 on).
inline int caret_of(const Fl_Input_& input) {
#ifdef QUILLORA_FLTK_1_4
  return input.insert_position();
#else
  return input.position();
#endif
}
// Whether the display is open, and whether it is a Wayland one (never on 1.3).
bool display_open();
bool on_wayland();
// Device pixels to one of the window's pixels: the output's whole scale on
// Wayland, where FLTK draws at it; 1 on X11.
int drawing_factor(Fl_Window& window);

// The desktop's view of the windows (desktop_session.cpp). set_app_id names
// every window after the desktop file (the X11 class, the Wayland app_id),
// before the first shows; pass_on_activation hands the launcher's token
// (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID) to the desktop once the window
// shows; show_configured_decoration commits the window after a configure
// from the compositor (Wayland), whose new title bar libdecor drew without.
void set_app_id(std::string_view app_id);
void pass_on_activation(Fl_Window& window);
void show_configured_decoration(Fl_Window& window);

// The window's scale: every place, size and font goes through it.
extern Scale g_scale;
inline int px(int design) { return g_scale.px(design); }

// The model of the one window, set while the backend has one.
WindowModel& model();
// What the widgets tell a screen reader's side (nothing while it is off).
a11y::Accessibility& accessibility();

Fl_Color fl_colour(Colour c);
Colour colour_value(Colour c);  // the system colour as its RGB value
int font_px(const ControlDesign& d);
// Captions as FLTK draws them: UTF-8, CR dropped; one-line captions lose LF too.
std::string caption_utf8(std::string_view cp936, bool word_wrap);
// Logs the paint of the control or window of this design name (ui/paint_log.h).
void note_paint(std::string_view cp936_name);

// Fonts (fonts.cpp): every face drawn with is a CJK one; the desktop's scale.
void setup_fonts();
// Call with the display open: FLTK 1.4 scales windows by itself as well, and
// only one of the two scalings may apply (see main_window.cpp).
Scale desktop_scale(int client_width, int client_height);
// The one output's size in the compositor's logical pixels (wayland_output.cpp);
// nullopt off Wayland, with several outputs, or where the compositor has no xdg-output.
struct LogicalSize {
  int width, height;
};
std::optional<LogicalSize> wayland_output_size();

class Label final : public Fl_Widget {
 public:
  Label(int id, const ControlDesign& d, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), id_(id), design_(d) {}
  ~Label() override;
  // Takes a new caption and repaints only what changed: for a wrapped caption
  // the band of lines that differ (a tick changes the seconds line, now and
  // then the minutes), for a left-aligned line what follows its unchanged
  // start (the last digits of the age). Nothing when nothing changed.
  void set_caption(std::string_view cp936);
  const std::string& caption() const { return caption_; }  // UTF-8, as drawn
  // Where the character at byte offset of the caption is drawn, in window
  // coordinates; a line's end is a one-pixel box after its last character.
  Rect character_box(std::size_t offset) const;

 protected:
  void draw() override;
  int handle(int event) override;

 private:
  void mark(int left, int top, int right, int bottom);
  std::vector<CaptionLine> layout(std::string_view caption) const;
  void draw_lines(int top, int bottom) const;

  int id_;
  const ControlDesign& design_;
  std::string caption_;
  std::vector<CaptionLine> lines_;  // of a wrapped caption
  static constexpr Rect NO_BAND = {INT_MAX, INT_MAX, 0, 0};
  Rect band_ = NO_BAND;  // what the next paint redraws, when only a part changed
  Fl_Offscreen offscreen_ = 0;
};

class Button final : public Fl_Button {
 public:
  Button(int id, int x, int y, int w, int h);

 protected:
  int handle(int event) override;
  void draw() override;

 private:
  int id_;
};

class EditBox final : public Fl_Input {
 public:
  EditBox(int id, int x, int y, int w, int h);
  Rect character_box(std::size_t offset) const;  // byte offset of value(), window coordinates

 protected:
  int handle(int event) override;
  void draw() override;

 private:
  std::string change_over_selection(const std::string& cp936, bool pasted) const;
  int insert(const std::string& cp936);
  int id_;
};

// The picture is decoded when the box is first painted, not at start-up (the
// window maps sooner, and a page never shown never decodes its pictures). It
// is then kept once, at the box's size, as a pixmap in the X server.
class PictureBox final : public Fl_Group {
 public:
  PictureBox(const ControlDesign& d, int x, int y, int w, int h) : Fl_Group(x, y, w, h), design_(d) { end(); }
  ~PictureBox() override;

 protected:
  void draw() override;

 private:
  void make_picture();
  void make_image();

  const ControlDesign& design_;
  Fl_Offscreen picture_ = 0;
  std::unique_ptr<Fl_Image> image_;
};

// Single-buffered: a whole-window back buffer would be swapped in full on
// every tick. The labels, the only controls that change often, buffer themselves.
class MainWindow final : public Fl_Window {
 public:
  MainWindow(int w, int h, const char* title);
  void resize(int x, int y, int w, int h) override;

 protected:
  int handle(int event) override;
  void draw() override;

 private:
  bool drawn_ = false;
};

// A small modal dialog: the text, optionally an error icon, and the buttons of the flags.
class MessageDialog final : public Fl_Window {
 public:
  MessageDialog(const std::string& text, const std::string& caption, std::int32_t flags);
  std::int32_t run();
  // The box open now, or nullptr.
  static const MessageDialog* open() { return open_; }
  const std::string& caption() const { return caption_; }
  const std::string& text() const { return text_; }
  const Fl_Widget* body() const { return body_; }
  const std::vector<Fl_Button*>& buttons() const { return buttons_; }

 private:
  void add_buttons(int type, int width, int height);
  std::string caption_, text_;
  Fl_Widget* body_ = nullptr;
  std::vector<Fl_Button*> buttons_;
  std::int32_t result_ = PRESSED_OK;
  static MessageDialog* open_;
};

// What a screen reader's side asks of the window, answered from the model
// and the widgets (accessible_window.cpp).
class AccessibleWindow final : public a11y::Host {
 public:
  AccessibleWindow(WindowModel& model, Fl_Window& window, const std::map<int, Fl_Widget*>& widgets)
      : model_(model), window_(window), widgets_(widgets) {}
  std::string title() const override;
  a11y::Box window_box() const override;
  std::vector<int> controls() const override;
  a11y::ControlFacts control(int id) const override;
  a11y::Box character_box(int id, int offset) const override;
  const a11y::DialogFacts* dialog() const override;
  void click(int id) override;
  void focus(int id) override;
  void click_dialog_button(int index) override;

 private:
  Fl_Widget* widget(int id) const;
  WindowModel& model_;
  Fl_Window& window_;
  const std::map<int, Fl_Widget*>& widgets_;
  mutable a11y::DialogFacts dialog_;
};

// A key as a reader's key listeners get it, from the X event being handled.
a11y::KeyEvent key_event_now(bool press);

}  // namespace quillora::fltk_ui
