#include "ui/fltk/fltk_backend.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <spawn.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "text/fatal_error.h"
#include "ui/assets.h"
#include "text/codepage.h"
#include "ui/fltk/caption_font.h"
#include "ui/fltk/input_method.h"
#include "ui/fltk/widgets.h"
#include "ui/picture.h"
#include "ui/program_folder.h"
#include "ui/tick_phase.h"
#include "ui/toolkit.h"

extern char** environ;

namespace quillora {

using namespace fltk_ui;

namespace {

FltkBackend* g_backend = nullptr;

void tick(void* data) { g_backend->timer_fired(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

// Every key goes first to a screen reader that listens, which may take it as
// a command of its own; without one, straight on as before.
int dispatch(int event, Fl_Window* window) {
  if ((event == FL_KEYBOARD || event == FL_KEYUP) && g_backend != nullptr && g_backend->accessibility().on() &&
      g_backend->accessibility().key_event(key_event_now(event == FL_KEYBOARD))) {
    return 1;
  }
  return Fl::handle_(event, window);
}

#ifndef QUILLORA_FLTK_1_4
void ignore_warning(const char*, ...) {}

// As FLTK's own: a failed request is reported and the program goes on; a lost
// connection ends it.
int on_x_error(Display* display, XErrorEvent* e) {
  char request[64], name[128], message[128];
  std::snprintf(request, sizeof request, "XRequest.%d", e->request_code);
  XGetErrorDatabaseText(display, "", request, request, name, sizeof name);
  XGetErrorText(display, e->error_code, message, sizeof message);
  Fl::warning("%s: %s 0x%lx", name, message, e->resourceid);
  return 0;
}

int on_x_io_error(Display*) {
  Fl::fatal("X I/O error");
  return 0;
}

// The atoms FLTK 1.3 interns when it opens the display, one round trip each:
// asked for here in one go, they come from Xlib's atom cache to FLTK.
const char* const FLTK_ATOMS[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
    "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
    "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING",
    "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW"};
#endif

// FLTK 1.3's own opening of the display, with two costs of the start left out.
// Without an input method server it opens Xlib's own input method, which reads
// the whole compose table (half a megabyte of text, a fifth of the start's CPU)
// only to compose accents that the date box refuses anyway: modifiers naming a
// server nobody runs make XOpenIM answer "none" after one request, at the start
// and when FLTK tries once more on the first events, and keys come through
// XLookupString. A server the user names is opened as before. And its atoms
// are interned in one round trip instead of thirty-eight.
void open_display() {
#ifndef QUILLORA_FLTK_1_4
  std::setlocale(LC_CTYPE, "");
  const char* user = std::getenv("XMODIFIERS");
  const bool server = names_input_method_server(user != nullptr ? user : "");
  XSetLocaleModifiers(server ? "" : "@im=quillora-none");
  XSetIOErrorHandler(on_x_io_error);
  XSetErrorHandler(on_x_error);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Fl::fatal("Can't open display: %s", XDisplayName(nullptr));
  Atom atoms[std::size(FLTK_ATOMS)];
  XInternAtoms(display, const_cast<char**>(FLTK_ATOMS), static_cast<int>(std::size(FLTK_ATOMS)), False, atoms);
  const auto warning = Fl::warning;
  if (!server) Fl::warning = ignore_warning;  // FLTK would print "XOpenIM() failed"
  fl_open_display(display);
  Fl::warning = warning;
#else
  fl_open_display();
#endif
}

}  // namespace

WindowModel& fltk_ui::model() { return *g_backend->model(); }

a11y::Accessibility& fltk_ui::accessibility() {
  static a11y::Accessibility off;  // the fatal-error box may come before any backend
  return g_backend != nullptr ? g_backend->accessibility() : off;
}

FltkBackend::FltkBackend() {
  g_backend = this;
  std::signal(SIGCHLD, SIG_IGN);  // xdg-open children are reaped without waiting
  setup_fonts();
}

FltkBackend::~FltkBackend() {
  Fl::event_dispatch(nullptr);
  for (int id : timers_.ids()) Fl::remove_timeout(tick, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  widgets_.clear();
  window_.reset();
  if (g_backend == this) g_backend = nullptr;
}

void FltkBackend::prepare(const WindowDesign& design) {
  enter_program_folder();
  Fl_RGB_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
  // The pictures are decoded when first shown; what cannot be a picture is
  // refused now, as design data that cannot be read.
  if (!design_pictures_readable(design)) fatal_error(DESIGN_LOAD_FAILED);
  open_display();
  g_scale = desktop_scale(WindowModel::client_width_of(design.width), WindowModel::client_height_of(design.height));
  FL_NORMAL_SIZE = px(GUI_FONT_PX);
}

// In design pixels, as the model centres the window in them.
void FltkBackend::screen_size(int& width, int& height) {
  int x, y;
  Fl::screen_xywh(x, y, width, height, 0);
  width = g_scale.design_floor(width);
  height = g_scale.design_floor(height);
}

Fl_Widget* FltkBackend::make_control(int id) {
  const ControlState& s = model_->control(id);
  const ControlDesign& d = *s.design;
  const Rect r = g_scale.rect(model_->client_rect(id));
  const int w = r.right - r.left, h = r.bottom - r.top;
  switch (d.kind) {
    case ControlKind::label: {
      auto* label = new Label(id, d, r.left, r.top, w, h);
      label->set_caption(s.text.view());
      return label;
    }
    case ControlKind::button: {
      auto* button = new Button(id, r.left, r.top, w, h);
      button->copy_label(caption_utf8(s.text.view(), false).c_str());
      button->labelfont(CJK_FONT);
      button->labelsize(px(GUI_FONT_PX));
      button->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER | FL_ALIGN_WRAP);
      return button;
    }
    case ControlKind::edit_box: {
      auto* edit = new EditBox(id, r.left, r.top, w, h);
      edit->box(FL_DOWN_BOX);
      edit->textfont(CJK_FONT);
      edit->textsize(px(GUI_FONT_PX));
      edit->color(fl_colour(d.background));
      edit->textcolor(fl_colour(d.text_colour));
      edit->value(utf8_from_cp936(s.text.view()).c_str());
      return edit;
    }
    case ControlKind::picture_box: return new PictureBox(d, r.left, r.top, w, h);
    case ControlKind::timer: return nullptr;
  }
  return nullptr;
}

bool FltkBackend::create_window(WindowModel& model) {
  model_ = &model;
  const std::string title = utf8_from_cp936(model.design().title);
  const int width = px(model.client_width()), height = px(model.client_height());
  set_app_id(QUILLORA_APP_ID);  // before any window: the dialogs' too
  window_ = std::make_unique<MainWindow>(width, height, nullptr);
  window_->copy_label(title.c_str());
  window_->color(fl_colour(model.design().background));
  window_->position(px(model.window_left() + WindowModel::FRAME_X), px(model.window_top() + WindowModel::FRAME_TOP));
  window_->size_range(width, height, width, height);
  // The square icons drawn for small sizes, not the 256-pixel one: the window
  // manager shows 16 to 48 pixels (scaled), and FLTK keeps its own copies.
  std::vector<Image> pixels;
  std::vector<std::unique_ptr<Fl_RGB_Image>> icons;
  for (int size : {16, 32, 48}) {
    if (auto icon = decode_png(theme_icon_png(drawing_for(THEME_ICON_SIZES, px(size))))) pixels.push_back(std::move(*icon));
  }
  std::vector<const Fl_RGB_Image*> list;
  for (Image& icon : pixels) {
    icons.push_back(std::make_unique<Fl_RGB_Image>(icon.rgba.data(), icon.width, icon.height, 4));
    list.push_back(icons.back().get());
  }
  window_->icons(list.data(), static_cast<int>(list.size()));
  // Reverse design order: FLTK stacks later children on top.
  for (int id = model.count() - 1; id >= 0; --id) {
    Fl_Widget* w = make_control(id);
    if (w == nullptr) continue;
    w->hide();
    widgets_[id] = w;
  }
  window_->end();
  // Controls with a parent move into its picture box.
  for (int id = model.count() - 1; id >= 0; --id) {
    const int parent = model.control(id).parent;
    if (parent < 0 || !widgets_.count(id)) continue;
    static_cast<Fl_Group*>(widgets_[parent])->add(widgets_[id]);
    place(id);
  }
  return true;
}

void FltkBackend::show_window() {
  window_->show();
  pass_on_activation(*window_);
  accessible_ = std::make_unique<AccessibleWindow>(*model_, *window_, widgets_);
  Fl::event_dispatch(dispatch);
  accessibility_.start(*accessible_);
}

void FltkBackend::run_loop() {
  while (window_ && window_->shown() && !model_->closed()) Fl::wait();
}

void FltkBackend::destroy_window() {
  if (window_) window_->hide();
}

void FltkBackend::place(int id) {
  const auto it = widgets_.find(id);
  if (it == widgets_.end()) return;
  const Rect r = g_scale.rect(model_->client_rect(id));
  it->second->resize(r.left, r.top, r.right - r.left, r.bottom - r.top);
  for (int child = 0; child < model_->count(); ++child) {
    if (model_->control(child).parent == id) place(child);
  }
}

void FltkBackend::property_changed(int id, std::int32_t property) {
  if (id < 0) {
    const int width = px(model_->client_width()), height = px(model_->client_height());
    if (window_ && (window_->w() != width || window_->h() != height)) window_->size(width, height);
    return;
  }
  const auto it = widgets_.find(id);
  if (it == widgets_.end()) return;
  Fl_Widget* w = it->second;
  const ControlState& s = model_->control(id);
  switch (property) {
    case PROP_LEFT:
    case PROP_TOP:
    case PROP_WIDTH:
    case PROP_HEIGHT:
      // A move uncovers what lay under the old place: the page switches repaint the window.
      place(id);
      if (window_) window_->redraw();
      accessibility_.layout_changed();
      break;
    case PROP_VISIBLE:
      s.visible ? w->show() : w->hide();  // both repaint what they cover
      accessibility_.layout_changed();
      break;
    case PROP_TEXT:
      // Only the control itself repaints, and only when what it shows changed.
      if (s.design->kind == ControlKind::label) static_cast<Label*>(w)->set_caption(s.text.view());
      if (s.design->kind == ControlKind::edit_box) static_cast<EditBox*>(w)->value(utf8_from_cp936(s.text.view()).c_str());
      accessibility_.text_changed(id);
      break;
    case PROP_FONT:
      if (s.design->kind == ControlKind::edit_box) {
        static_cast<EditBox*>(w)->textsize(px(s.font_height_px));
        w->redraw();
      }
      break;
    default: break;
  }
}

void FltkBackend::focus_changed(int id) {
  const auto it = widgets_.find(id);
  if (it != widgets_.end() && Fl::focus() != it->second) it->second->take_focus();
  accessibility_.focus_changed(id);
}

// A one-shot timeout aimed anew at every tick (ui/tick_phase.h): a repeating
// one would keep the phase of the click, and a tick near the turn of the
// second would skip and repeat seconds.
void FltkBackend::start_timer(int id, int period_ms) {
  const TickPlan plan = timers_.start(id, period_ms, wall_clock_us());
  Fl::remove_timeout(tick, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  Fl::add_timeout(plan.wait_ms / 1000.0, tick, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

void FltkBackend::timer_fired(int id) {
  const std::int64_t now = wall_clock_us();
  // Inside a timeout's callback FLTK 1.3 takes a new timeout's time from the
  // expiry just missed, not from now: as much sooner as this call came late.
  // That lateness is added back. FLTK 1.4 counts from now, as asked.
#ifdef QUILLORA_FLTK_1_4
  const std::int64_t late = 0;
#else
  const std::int64_t late = timers_.late_us(id, now);
#endif
  const std::optional<TickPlan> plan = timers_.fired(id, now);
  if (!plan) return;
  // Armed before the handler runs, which may stop or restart the timer.
  Fl::add_timeout(static_cast<double>(plan->wait_ms * std::int64_t{1000} + late) / 1e6, tick,
                  reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  if (plan->tick_now) model_->timer_tick(id);
}

void FltkBackend::stop_timer(int id) {
  timers_.stop(id);
  Fl::remove_timeout(tick, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

std::int32_t FltkBackend::message_box(std::string_view text, std::int32_t flags, std::string_view caption) {
  MessageDialog dialog(caption_utf8(text, true), utf8_from_cp936(caption), flags);
  return dialog.run();
}

void FltkBackend::open_url(std::string_view url) {
  // No shell: xdg-open gets the address as one argument; its outcome is not examined.
  const std::string address(url);
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(address.c_str()), nullptr};
  pid_t pid;
  posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
}

// Measured at the device size, answered in design pixels.
int FltkBackend::text_height(int char_height_px) {
  fl_font(CJK_FONT, px(char_height_px));
  return g_scale.design_ceil(fl_height());
}

const char* FltkBackend::no_display() {
#ifdef QUILLORA_FLTK_1_4
  if (std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("DISPLAY") == nullptr) {
    return "DISPLAY is not set, nor WAYLAND_DISPLAY";
  }
#else
  if (std::getenv("DISPLAY") == nullptr) return "DISPLAY is not set";
#endif
  return nullptr;
}

void FltkBackend::show_fatal(std::string_view box_text, std::string_view caption) {
  if (!display_open()) {
    std::fprintf(stderr, "%s\n", utf8_from_cp936(std::string(caption) + ": " + std::string(box_text)).c_str());
    return;
  }
  MessageDialog dialog(caption_utf8(box_text, true), utf8_from_cp936(caption), MSGBOX_ICON_ERROR);
  dialog.run();
}

}  // namespace quillora
