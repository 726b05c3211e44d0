/*
 * Holds the state of one designed window apart from any platform: a control list built from the
 * design, positions, texts, timers, focus and modality, with a Backend told of each change through
 * property_changed, focus_changed and the timer calls. The global free functions at the end form
 * the toolkit interface that event handlers call. They reach the single model made by
 * prepare_toolkit, and most of them go through loaded_model, so they need load_window to have run
 * first. User input comes back from the backend through press, click, type, paste, the key methods
 * and timer_tick. These are ignored while a message box is open or after close. Handlers run
 * through raise, which stays silent while the window is being built.
 */
#include "ui/window_model.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "text/codepage.h"
#include "text/fatal_error.h"
#include "text/number_text.h"
#include "ui/paint_log.h"
#include "ui/toolkit.h"

namespace quillora {

namespace {

// Set by install_backend and used by prepare_toolkit; the model keeps its own reference to the
// same backend.
Backend* g_backend = nullptr;
std::unique_ptr<WindowModel> g_model;

// 信息：
constexpr std::string_view DEFAULT_CAPTION = "信息：";

bool is_digit_or_minus(std::uint32_t code) { return code == '-' || (code >= '0' && code <= '9'); }

// For example, clamp_int(40000, 0, PAGE_CLAMP) gives PAGE_CLAMP, and clamp_int(-5, 0, PAGE_CLAMP)
// gives 0.
int clamp_int(std::int32_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int32_t>(v, lo, hi)); }

Rect intersect(Rect a, Rect b) {
  // Disjoint rectangles give right <= left or bottom <= top, which Rect::empty reports.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool contains(Rect r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// ControlState keeps pointers into design.controls and design_ is a reference, so the design must
// outlive the model.
WindowModel::WindowModel(const WindowDesign& design, Backend& backend) : design_(design), backend_(backend) {
  for (const ControlDesign& c : design.controls) {
    ControlState s{&c, -1, c.left, c.top, c.width, c.height, false, Text::from_bytes(c.text)};
    controls_.push_back(std::move(s));
  }
  // This runs as a second pass because a parent may come later in design order than its child, and
  // find searches the whole list. An unknown parent name leaves the control on the window (-1).
  for (ControlState& s : controls_) s.parent = s.design->parent.empty() ? -1 : find(s.design->parent).value_or(-1);
  window_width_ = design.width;
  window_height_ = design.height;
}

// Linear search; with duplicate names the earliest control wins.
std::optional<int> WindowModel::find(std::string_view name) const {
  for (int i = 0; i < count(); ++i) {
    if (controls_[static_cast<std::size_t>(i)].design->name == name) return i;
  }
  return std::nullopt;
}

int WindowModel::require(std::string_view control) const {
  const std::optional<int> id = find(control);
  if (!id) fatal_error(control);
  return *id;
}

// A null handler is skipped. After close no handler runs either.
void WindowModel::raise(Handler h) {
  // While the window is being built no event reaches a handler.
  if (h != nullptr && !building_ && !closed_) h();
}

void WindowModel::load(int screen_width, int screen_height) {
  building_ = true;
  // Centred by integer division rounding toward zero, also on small screens.
  window_left_ = (screen_width - window_width_) / 2;
  window_top_ = (screen_height - window_height_) / 2;
  // create_window sees the design's controls before visibility is set; visibility is then pushed
  // to the backend one control at a time.
  if (!backend_.create_window(*this)) fatal_error(WINDOW_LOAD_FAILED);
  // Timers never become visible.
  for (ControlState& s : controls_) s.visible = s.design->shown && s.design->kind != ControlKind::timer;
  for (int id = 0; id < count(); ++id) backend_.property_changed(id, PROP_VISIBLE);
  // building_ is cleared and loaded_ set before the created event, so that handler runs and can
  // use the free property functions through loaded_model.
  building_ = false;
  loaded_ = true;
  raise(design_.on_created);
  // The created handler may have closed the window; it is then neither shown nor focused.
  if (closed_) return;
  backend_.show_window();
  // Activation hands the focus to the first control of the Tab cycle.
  const std::vector<int> order = tab_order();
  if (!order.empty()) move_focus(order.front());
}

// Repeated calls do nothing. Only timers with a running period are stopped.
void WindowModel::close() {
  if (closed_) return;
  closed_ = true;
  for (int id = 0; id < count(); ++id) {
    if (controls_[static_cast<std::size_t>(id)].period > 0) backend_.stop_timer(id);
  }
  backend_.destroy_window();
}

Text WindowModel::get_text(std::string_view control) const {
  const ControlState& s = controls_[static_cast<std::size_t>(require(control))];
  // A timer's text is its period in milliseconds, written out as an integer.
  if (s.design->kind == ControlKind::timer) return integer_to_text(s.period);
  return s.text.absent() ? Text::empty_buffer() : s.text;
}

void WindowModel::set_number(std::string_view control, std::int32_t property, std::int32_t index,
                             std::int32_t value) {
  // The window's own name is checked first, so it takes precedence over a control of the same
  // name. Only width and height are stored for the window, yet the backend hears of every property
  // as id -1.
  if (control == design_.name) {
    if (property == PROP_WIDTH) window_width_ = clamp_int(value, 0, PAGE_CLAMP);
    if (property == PROP_HEIGHT) window_height_ = clamp_int(value, 0, PAGE_CLAMP);
    backend_.property_changed(-1, property);
    return;
  }
  const int id = require(control);
  ControlState& s = controls_[static_cast<std::size_t>(id)];
  switch (property) {
    // Positions may be negative, within plus or minus PAGE_CLAMP; sizes are held to 0..PAGE_CLAMP.
    case PROP_LEFT: s.left = clamp_int(value, -PAGE_CLAMP, PAGE_CLAMP); break;
    case PROP_TOP: s.top = clamp_int(value, -PAGE_CLAMP, PAGE_CLAMP); break;
    case PROP_WIDTH: s.width = clamp_int(value, 0, PAGE_CLAMP); break;
    case PROP_HEIGHT: s.height = clamp_int(value, 0, PAGE_CLAMP); break;
    case PROP_VISIBLE: s.visible = value != 0 && s.design->kind != ControlKind::timer; break;
    case PROP_TEXT:
      // Setting a timer's text sets its period, for example 0 stops it. Other controls receive the
      // number converted to text.
      if (s.design->kind == ControlKind::timer) return set_period(id, value);
      return set_text(control, property, integer_to_text(value));
    case PROP_FONT:
      // Only index 5 of the font property is handled; other indexes change nothing and notify
      // nothing.
      if (index == 5) set_font_size(id, value);
      return;
    // A negative limit is stored as 0, that is, no limit.
    case PROP_MAX_LENGTH: s.max_length = value < 0 ? 0 : value; break;
    case PROP_INPUT_MODE: s.input_mode = value; break;
    // Unknown properties return before the backend is notified.
    default: return;
  }
  backend_.property_changed(id, property);
}

void WindowModel::set_text(std::string_view control, std::int32_t property, std::string_view text) {
  // The control is looked up before the property is checked, so an unknown control is fatal even
  // for a non-text property.
  const int id = require(control);
  if (property != PROP_TEXT) return;
  ControlState& s = controls_[static_cast<std::size_t>(id)];
  if (s.design->kind == ControlKind::timer) return;
  s.text = Text::from_bytes(text);  // text set by the program is never cut
  backend_.property_changed(id, PROP_TEXT);
}

void WindowModel::set_period(int id, std::int32_t period) {
  ControlState& s = controls_[static_cast<std::size_t>(id)];
  // A negative period is treated as 0, which stops the timer.
  if (period < 0) period = 0;
  if (period == s.period) return;  // the same value keeps the rhythm
  // The old timer is stopped before a new one starts, so each id has at most one running timer.
  if (s.period > 0) backend_.stop_timer(id);
  s.period = period;
  if (period > 0) backend_.start_timer(id, period);
}

void WindowModel::set_font_size(int id, std::int32_t points) {
  ControlState& s = controls_[static_cast<std::size_t>(id)];
  s.font_points = points;
  // Character height -MulDiv(points, dpi, 72), rounded to nearest.
  const std::int64_t scaled = static_cast<std::int64_t>(points) * backend_.screen_dpi();
  // Worked example: 9 points at 96 dpi gives 864, then (864 + 36) / 72 = 12. For -9 points, (-864
  // - 36) / 72 truncates to -12 and becomes 12 below.
  s.font_height_px = static_cast<int>((scaled >= 0 ? scaled + 36 : scaled - 36) / 72);
  if (s.font_height_px < 0) s.font_height_px = -s.font_height_px;
  backend_.property_changed(id, PROP_FONT);
  if (s.design->kind == ControlKind::edit_box) {
    // A single-line edit box lower than its text plus two 3-D edges grows to fit.
    const int needed = backend_.text_height(s.font_height_px) + 2 * backend_.edge_height();
    // For example, a text height of 15 plus two edges of 2 needs 19, so a box 17 high grows to 19.
    // A taller box is never shrunk.
    if (s.height < needed) {
      s.height = needed;
      backend_.property_changed(id, PROP_HEIGHT);
    }
  }
}

void WindowModel::set_focus(std::string_view control) { move_focus(require(control)); }

void WindowModel::move_focus(int id) {
  // Moving to the already focused control raises no event.
  if (id == focus_) return;
  const int previous = focus_;
  // focus_ changes before the old edit box's event, so that handler already sees the new focus.
  focus_ = id;
  backend_.focus_changed(id);
  if (previous >= 0) {
    const ControlDesign& d = *controls_[static_cast<std::size_t>(previous)].design;
    if (d.kind == ControlKind::edit_box) raise(d.on_event);
  }
}

// Raises the focused edit box's event without clearing focus_, so returning to the window does not
// raise it again.
void WindowModel::focus_left_window() {
  if (focus_ >= 0 && controls_[static_cast<std::size_t>(focus_)].design->kind == ControlKind::edit_box) {
    raise(controls_[static_cast<std::size_t>(focus_)].design->on_event);
  }
}

std::int32_t WindowModel::message_box(std::string_view text, std::int32_t flags, std::string_view caption) {
  if (caption.empty()) caption = DEFAULT_CAPTION;
  if ((flags & MSGBOX_SYSTEM_MODAL) == 0) flags |= MSGBOX_TASK_MODAL;
  focus_left_window();  // the box deactivates the window
  // While modal_depth_ is above zero, modal() makes press, type, paste and the key methods ignore
  // input; the counter allows nested boxes.
  ++modal_depth_;
  const std::int32_t result = backend_.message_box(text, flags, caption);
  --modal_depth_;
  return result;
}

// Offsets add up along the parent chain. A child at (5, 5) inside a picture box at (10, 20) on the
// window lies at (15, 25) to (15 + width, 25 + height).
Rect WindowModel::client_rect(int id) const {
  const ControlState& s = controls_[static_cast<std::size_t>(id)];
  Rect r{s.left, s.top, s.left + s.width, s.top + s.height};
  if (s.parent >= 0) {
    const Rect p = client_rect(s.parent);
    r = {r.left + p.left, r.top + p.top, r.right + p.left, r.bottom + p.top};
  }
  return r;
}

Rect WindowModel::visible_rect(int id) const {
  // The client area is the window size less the frame: 3 pixels on each side, 26 on top and 3 at
  // the bottom.
  Rect r = intersect(client_rect(id), {0, 0, client_width(), client_height()});
  const ControlState& s = controls_[static_cast<std::size_t>(id)];
  // Each ancestor's visible part cuts the rectangle again, so a child outside its picture box has
  // an empty rectangle.
  if (s.parent >= 0) r = intersect(r, visible_rect(s.parent));
  return r;
}

std::optional<int> WindowModel::hit_test(int x, int y) const {
  // Siblings in design order, the earliest on top; a picture box's children lie above it.
  auto hit_in = [&](auto&& self, int parent) -> std::optional<int> {
    for (int id = 0; id < count(); ++id) {
      const ControlState& s = controls_[static_cast<std::size_t>(id)];
      // Children are only searched inside a visible, hit picture box, so a hidden picture box
      // hides its children from hit tests.
      if (s.parent != parent || !s.visible || !contains(visible_rect(id), x, y)) continue;
      if (s.design->kind == ControlKind::picture_box) {
        if (const std::optional<int> child = self(self, id)) return child;
      }
      // A picture box with no child under the point is itself the hit.
      return id;
    }
    return std::nullopt;
  };
  return hit_in(hit_in, -1);
}

void WindowModel::press(int id) {
  if (modal() || closed_) return;
  const ControlDesign& d = *controls_[static_cast<std::size_t>(id)].design;
  switch (d.kind) {
    case ControlKind::button:
      move_focus(id);  // the edit box's lost_focus comes before the click
      raise(d.on_event);
      break;
    case ControlKind::edit_box: move_focus(id); break;
    // A label raises its event without taking the focus; other kinds ignore the press.
    case ControlKind::label: raise(d.on_event); break;
    default: break;
  }
}

bool WindowModel::click(int id) {
  const Rect r = visible_rect(id);
  if (!controls_[static_cast<std::size_t>(id)].visible || r.empty()) return false;
  // For r = {10, 20, 110, 50} the point is (60, 35). The press goes to whatever lies on top there,
  // and true is returned even when nothing is hit.
  if (const std::optional<int> hit = hit_test((r.left + r.right) / 2, (r.top + r.bottom) / 2)) press(*hit);
  return true;
}

void WindowModel::type(std::string_view typed) {
  if (modal() || closed_ || focus_ < 0) return;
  if (controls_[static_cast<std::size_t>(focus_)].design->kind != ControlKind::edit_box) {
    if (typed == " ") key_space();  // a space presses a focused button
    return;
  }
  const std::string_view content = controls_[static_cast<std::size_t>(focus_)].text.view();
  // Typing always appends at the end: anchor and caret are both the content size, so no selection
  // is replaced.
  edit_changed(focus_, typing_change(focus_, content, content.size(), content.size(), typed).applied_to(content));
  backend_.property_changed(focus_, PROP_TEXT);
}

void WindowModel::paste(std::string_view pasted) {
  if (modal() || closed_ || focus_ < 0) return;
  if (controls_[static_cast<std::size_t>(focus_)].design->kind != ControlKind::edit_box) return;
  const std::string_view content = controls_[static_cast<std::size_t>(focus_)].text.view();
  edit_changed(focus_, pasting_change(focus_, content, content.size(), content.size(), pasted).applied_to(content));
  backend_.property_changed(focus_, PROP_TEXT);
}

std::vector<int> WindowModel::tab_order() const {
  // Equal tab positions: reverse design order. Out-of-sight controls take part.
  std::vector<int> order;
  // Walking from the last id gives reverse design order; hidden and non-focusable controls are
  // left out.
  for (int id = count() - 1; id >= 0; --id) {
    const ControlState& s = controls_[static_cast<std::size_t>(id)];
    if (s.design->focusable && s.visible) order.push_back(id);
  }
  return order;
}

void WindowModel::key_tab(bool backwards) {
  if (modal() || closed_) return;
  const std::vector<int> order = tab_order();
  if (order.empty()) return;
  const auto n = static_cast<int>(order.size());
  const auto it = std::find(order.begin(), order.end(), focus_);
  // With no focused control in the cycle, the start index is chosen so that the step below lands
  // on index 0 going forward or on n - 1 going backward.
  int i = it == order.end() ? (backwards ? 0 : n - 1) : static_cast<int>(it - order.begin());
  // With n = 3 and the focus at index 2, forward gives (2 + 1) % 3 = 0 and backward gives (2 + 2)
  // % 3 = 1.
  i = backwards ? (i + n - 1) % n : (i + 1) % n;
  move_focus(order[static_cast<std::size_t>(i)]);
}

void WindowModel::key_space() {
  if (modal() || closed_ || focus_ < 0) return;
  const ControlDesign& d = *controls_[static_cast<std::size_t>(focus_)].design;
  if (d.kind == ControlKind::button) raise(d.on_event);
}

void WindowModel::timer_tick(int id) {
  const ControlState& s = controls_[static_cast<std::size_t>(id)];
  // A tick that arrives after the period was set to 0 is ignored.
  if (s.period <= 0) return;
  // The control name is converted from code page 936 to UTF-8 for the tick log.
  if (tick_log_on()) note_tick_utf8(utf8_from_cp936(s.design->name));
  raise(s.design->on_event);
}

bool WindowModel::typed_character_passes(std::uint32_t code, std::int32_t input_mode) {
  // Any mode other than digits lets everything through, and codes below 32 always pass.
  if (input_mode != INPUT_MODE_DIGITS || code < 32) return true;
  return is_digit_or_minus(code);
}

std::string EditChange::applied_to(std::string_view content) const {
  // Bounds beyond the content are clamped, and an end below begin counts as begin. For "abcd" with
  // begin 1, end 3 and "X" inserted, the result is "aXd".
  std::string out(content.substr(0, std::min(begin, content.size())));
  out += inserted;
  out += content.substr(std::min(std::max(begin, end), content.size()));
  return out;
}

namespace {

// The selection anchor..caret as [begin, end) inside content. A bound inside
// a double-byte character moves out of it: a selection takes in the whole
// character, a caret goes to its start.
EditChange selection_of(std::string_view content, std::size_t anchor, std::size_t caret) {
  const std::size_t lo = std::min({anchor, caret, content.size()});
  const std::size_t hi = std::min(std::max(anchor, caret), content.size());
  std::size_t start = 0, i = 0;  // start: the last character start at or before lo
  // The walk starts at byte 0 so that each character's lead byte is known. For "a" followed by a
  // two-byte character at bytes 1 and 2, a caret at 2 moves back to 1, while a selection from 0 to
  // 2 widens to 0..3.
  while (i < hi) {
    if (i <= lo) start = i;
    i += cp936_character_length(content, i);
  }
  if (i <= lo) start = i;
  return {start, lo == hi ? start : i, {}};
}

// Bytes that still fit the length limit beside what stays of the content.
std::size_t room_beside(const EditChange& change, std::size_t content_size, std::int32_t max_length) {
  if (max_length == 0) return SIZE_MAX;  // no limit
  // For a limit of 10, a content of 8 and a 3-byte selection, 5 bytes are kept and 5 are free.
  // Content already at or over the limit, for example text set by the program, leaves 0.
  const std::size_t kept = content_size - (change.end - change.begin);
  const auto limit = static_cast<std::size_t>(max_length);
  return kept >= limit ? 0 : limit - kept;
}

}  // namespace

EditChange WindowModel::typing_change(int id, std::string_view content, std::size_t anchor, std::size_t caret,
                                      std::string_view typed) const {
  const ControlState& s = controls_[static_cast<std::size_t>(id)];
  EditChange change = selection_of(content, anchor, caret);
  std::size_t room = room_beside(change, content.size(), s.max_length);
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t n = cp936_character_length(typed, i);
    // Every double-byte character is given code 0x80, so the digits mode rejects it.
    const std::uint32_t code = n == 1 ? static_cast<unsigned char>(typed[i]) : 0x80;
    // A character that does not fit is skipped, but a later shorter one can still go in. With 1
    // byte free, a double-byte character followed by "5" inserts only "5".
    if (typed_character_passes(code, s.input_mode) && n <= room) {
      change.inserted.append(typed.substr(i, n));
      room -= n;
    }
    i += n;
  }
  return change;
}

EditChange WindowModel::pasting_change(int id, std::string_view content, std::size_t anchor, std::size_t caret,
                                       std::string_view pasted) const {
  const ControlState& s = controls_[static_cast<std::size_t>(id)];
  EditChange change = selection_of(content, anchor, caret);
  const std::size_t room = room_beside(change, content.size(), s.max_length);
  change.inserted = pasted.substr(0, cp936_prefix_within(pasted, room));
  return change;
}

// Stores the new content without notifying the backend or applying the filter; type and paste send
// the notification themselves.
void WindowModel::edit_changed(int id, std::string_view content) {
  controls_[static_cast<std::size_t>(id)].text = Text::from_bytes(content);
}

// The free functions of the toolkit interface.

void install_backend(Backend* backend) { g_backend = backend; }
WindowModel* installed_window_model() { return g_model.get(); }
void reset_toolkit() { g_model.reset(); }

namespace {

// Reports the control name through fatal_error when no window is prepared or loaded; message_box
// and open_url pass an empty name.
WindowModel& loaded_model(std::string_view control) {
  if (!g_model || !g_model->loaded()) fatal_error(control);
  return *g_model;
}

}  // namespace

}  // namespace quillora

// The toolkit interface itself stays global, as the handlers call it.
using namespace quillora;

void prepare_toolkit(const WindowDesign& design) {
  if (g_backend == nullptr) fatal_error(DESIGN_LOAD_FAILED);
  // Every parent must be a picture box of the design.
  for (const ControlDesign& c : design.controls) {
    if (c.parent.empty()) continue;
    const auto parent = std::find_if(design.controls.begin(), design.controls.end(),
                                     [&](const ControlDesign& p) { return p.name == c.parent; });
    // The first control bearing the parent's name is checked; it must exist and be a picture box.
    if (parent == design.controls.end() || parent->kind != ControlKind::picture_box) fatal_error(DESIGN_LOAD_FAILED);
  }
  // The backend is prepared before the model is built, and the new model replaces any earlier one.
  g_backend->prepare(design);
  g_model = std::make_unique<WindowModel>(design, *g_backend);
}

void load_window(std::string_view window) {
  // The name must match the prepared design exactly.
  if (!g_model || window != g_model->design().name) fatal_error(WINDOW_LOAD_FAILED);
  int w = 0, h = 0;
  g_model->backend().screen_size(w, h);
  g_model->load(w, h);
}

void run_message_loop() {
  // No loop runs when the created handler already closed the window.
  if (g_model && !g_model->closed()) g_model->backend().run_loop();
}

Text get_property(std::string_view control, std::int32_t property) {
  WindowModel& m = loaded_model(control);
  // Only the text property can be read; any other property yields a default Text.
  if (property != PROP_TEXT) return Text();
  return m.get_text(control);
}

void set_property(std::string_view control, std::int32_t property, std::int32_t index, std::int32_t value) {
  loaded_model(control).set_number(control, property, index, value);
}

void set_property(std::string_view control, std::int32_t property, std::int32_t /*index*/, std::string_view text) {
  loaded_model(control).set_text(control, property, text);
}

void set_focus(std::string_view control) { loaded_model(control).set_focus(control); }

std::int32_t show_message_box(std::string_view text, std::int32_t flags, std::string_view caption) {
  return loaded_model({}).message_box(text, flags, caption);
}

void open_url(std::string_view url) { loaded_model({}).backend().open_url(url); }
