/*
 * Runs the backend's side of the window: prepare picks DPI awareness, face and fonts;
 * create_window registers the classes, makes the window and each control, reparents, stacks and
 * labels them; run_loop pumps messages. The free window procedures hand every message to the one
 * backend in g_backend, and window_message turns clicks, focus, edits, timers, clock, power and
 * DPI changes into calls on the model. The model answers through property_changed and
 * focus_changed, which update the native controls, so create_window must have set model_ before
 * any of these run.
 */
#include "ui/win32/win32_backend.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "text/fatal_error.h"
#include "ui/paint_log.h"
#include "ui/program_folder.h"
#include "ui/stacking.h"
#include "ui/toolkit.h"
#include "ui/win32/accessible.h"
#include "ui/win32/backend_internal.h"
#include "ui/win32/chinese_fonts.h"
#include "ui/win32/dpi.h"

namespace quillora {

namespace {

// The single backend the free window procedures forward to: set by the constructor, and cleared by
// the destructor only while it still points to that backend.
Win32Backend* g_backend = nullptr;

// Posted, not handled at once, so the focus check runs after the current kill-focus notification
// has been fully handled.
constexpr UINT WM_APP_CHECK_FOCUS = WM_APP + 1;

// The toolkit's message-box flags and answers are Windows' own: passed through.
static_assert(MSGBOX_OK == MB_OK && MSGBOX_OK_CANCEL == MB_OKCANCEL && MSGBOX_YES_NO == MB_YESNO &&
              MSGBOX_BUTTONS == MB_TYPEMASK && MSGBOX_ICON_ERROR == MB_ICONERROR && MSGBOX_ICONS == MB_ICONMASK &&
              MSGBOX_SYSTEM_MODAL == MB_SYSTEMMODAL && MSGBOX_TASK_MODAL == MB_TASKMODAL);
// Answers are one below Windows' IDs, which message_box undoes by subtracting one.
static_assert(PRESSED_OK == IDOK - 1 && PRESSED_CANCEL == IDCANCEL - 1 && PRESSED_YES == IDYES - 1 &&
              PRESSED_NO == IDNO - 1);

// Messages arriving while no backend exists get the default handling.
LRESULT CALLBACK main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return g_backend ? g_backend->window_message(h, m, w, l) : DefWindowProcW(h, m, w, l);
}
LRESULT CALLBACK picture_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return g_backend ? g_backend->picture_message(h, m, w, l) : DefWindowProcW(h, m, w, l);
}
// These are installed only by make_control, through a backend that is then set.
LRESULT CALLBACK edit_subclass(HWND h, UINT m, WPARAM w, LPARAM l) { return g_backend->edit_message(h, m, w, l); }
LRESULT CALLBACK label_subclass(HWND h, UINT m, WPARAM w, LPARAM l) { return g_backend->label_message(h, m, w, l); }

// The system's buttons and edit boxes paint themselves: each paint is logged on its way.
LRESULT CALLBACK paint_noting_subclass(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR design) {
  // The reference data is the ControlDesign address given when subclassing, so that design must
  // live as long as the control.
  if (m == WM_PAINT) note_paint(reinterpret_cast<const ControlDesign*>(design)->name);
  // WM_NCDESTROY is a window's last message: the subclass removes itself before passing it on.
  if (m == WM_NCDESTROY) RemoveWindowSubclass(h, paint_noting_subclass, 0);
  return DefSubclassProc(h, m, w, l);
}

}  // namespace

// Colour packs 0xRRGGBB while a COLORREF keeps red in its low byte: 0x336699 becomes RGB(0x33,
// 0x66, 0x99). SYSTEM_BUTTON_FACE is read from the current system colours instead.
COLORREF colorref(Colour c) {
  if (c == SYSTEM_BUTTON_FACE) return GetSysColor(COLOR_BTNFACE);
  return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// The reverse packing: red 0x33, green 0x66, blue 0x99 give 0x336699; a system colour comes back
// as plain RGB, never as SYSTEM_BUTTON_FACE.
Colour colour_of(COLORREF c) { return static_cast<Colour>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); }

// The code page 936 name is widened, then made UTF-8, only while the paint log is on.
void note_paint(std::string_view cp936_name) {
  if (paint_log_on()) note_paint_utf8(utf8(wide(cp936_name)));
}

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) { g_backend = this; }

Win32Backend::~Win32Backend() {
  for (auto& [id, brush] : brushes_) DeleteObject(brush);
  free_fonts(fonts_);
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
  if (g_backend == this) g_backend = nullptr;
}

// DPI awareness comes before anything below reads a DPI; face_ must be chosen before make_fonts,
// which takes it.
void Win32Backend::prepare(const WindowDesign& design) {
  become_dpi_aware();
  enter_program_folder();
  // The pictures are decoded when their box is made, at the scale it shows;
  // what cannot be a picture is refused now, as design data that cannot be read.
  if (!design_pictures_readable(design)) fatal_error(DESIGN_LOAD_FAILED);
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&icc);
  face_ = choose_chinese_face();
  // The primary monitor's DPI is only a first guess; create_window rescales if the window opens
  // elsewhere.
  scale_ = Scale{drawing_dpi(primary_dpi())};
  fonts_ = make_fonts(scale_, face_);
}

void Win32Backend::place(int id) {
  // Coordinates are relative to the control's parent, so a control inside a picture box is placed
  // within the box.
  const Rect r = device_rect_in_parent(*model_, id, scale_);
  // No copied bits: a control coming in from out of sight must paint itself anew.
  SetWindowPos(controls_.at(id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

// Builds one native control for model control id at its scaled place; timers get no window and
// return nullptr.
HWND Win32Backend::make_control(int id, HWND parent) {
  const ControlState& s = model_->control(id);
  const ControlDesign& d = *s.design;
  const std::wstring text = wide(s.text.view());
  const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
  const Rect r = device_rect_in_parent(*model_, id, scale_);
  const int left = r.left, top = r.top, width = r.right - r.left, height = r.bottom - r.top;
  HWND hwnd = nullptr;
  switch (d.kind) {
    case ControlKind::label: {
      // SS_NOTIFY lets a label report clicks; without word wrap the text is centred vertically,
      // and a left-aligned label also stops wrapping.
      DWORD style = child | SS_NOTIFY | SS_NOPREFIX | (d.align == Align::centre ? SS_CENTER : SS_LEFT);
      if (!d.word_wrap) style |= SS_CENTERIMAGE | (d.align == Align::left ? SS_LEFTNOWORDWRAP : 0);
      hwnd = CreateWindowExW(0, L"STATIC", text.c_str(), style, left, top, width, height, parent, nullptr,
                             instance_, nullptr);
      // One brush per coloured control, returned by colour_static and deleted by the destructor.
      brushes_[id] = CreateSolidBrush(colorref(d.background));
      // label_proc_ keeps the procedure SetWindowLongPtrW returns, overwritten by each label made.
      label_proc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(label_subclass)));
      break;
    }
    case ControlKind::button:
      hwnd = CreateWindowExW(0, L"BUTTON", text.c_str(),
                             child | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY | BS_MULTILINE | BS_CENTER | BS_VCENTER,
                             left, top, width, height, parent, nullptr, instance_, nullptr);
      SetWindowSubclass(hwnd, paint_noting_subclass, 0, reinterpret_cast<DWORD_PTR>(&d));
      break;
    case ControlKind::edit_box:
      hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text.c_str(), child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                             left, top, width, height, parent, nullptr, instance_, nullptr);
      brushes_[id] = CreateSolidBrush(colorref(d.background));
      edit_proc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_subclass)));
      SetWindowSubclass(hwnd, paint_noting_subclass, 0, reinterpret_cast<DWORD_PTR>(&d));
      break;
    case ControlKind::picture_box: {
      hwnd = CreateWindowExW(0, WINDOW_CLASS_PICTURE, L"", child | WS_CLIPCHILDREN, left, top, width, height,
                             parent, nullptr, instance_, nullptr);
      brushes_[id] = CreateSolidBrush(colorref(d.background));
      make_picture(id);
      break;
    }
    case ControlKind::timer: return nullptr;
  }
  if (hwnd) {
    // Child ID 1000 + id, e.g. 1003 for control 3; command still finds the control by its handle.
    SetWindowLongPtrW(hwnd, GWLP_ID, 1000 + id);
    // FALSE: no redraw, since nothing is shown yet.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_of(d)), FALSE);
  }
  return hwnd;
}

// Returns false if either class cannot be registered or the window cannot be made.
bool Win32Backend::create_window(WindowModel& model) {
  model_ = &model;
  HICON icon = LoadIconW(instance_, L"DEFAULT_ICON");
  HICON small_icon = static_cast<HICON>(LoadImageW(instance_, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
  const std::wstring class_name = wide(model.design().class_name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = main_proc;
  wc.hInstance = instance_;
  wc.hIcon = icon;
  wc.hIconSm = small_icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(colorref(model.design().background));
  wc.lpszClassName = class_name.c_str();
  if (!RegisterClassExW(&wc)) return false;
  WNDCLASSEXW pc{};
  pc.cbSize = sizeof pc;
  pc.lpfnWndProc = picture_proc;
  pc.hInstance = instance_;
  pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  pc.lpszClassName = WINDOW_CLASS_PICTURE;
  if (!RegisterClassExW(&pc)) return false;

  // window_size is in device pixels, while the position is design pixels scaled through scale_.px.
  const SIZE size = window_size();
  window_ = CreateWindowExW(0, class_name.c_str(), wide(model.design().title).c_str(), WINDOW_STYLE,
                            scale_.px(model.window_left()), scale_.px(model.window_top()), size.cx, size.cy, nullptr,
                            nullptr, instance_, nullptr);
  if (!window_) return false;
  // Reverse design order, all children of the window; then the four move into their picture box.
  for (int id = model.count() - 1; id >= 0; --id) {
    if (HWND h = make_control(id, window_)) controls_[id] = h;
  }
  // Reparenting waits until all controls exist; place runs again because the coordinates change to
  // the new parent's.
  for (int id = model.count() - 1; id >= 0; --id) {
    const int parent = model.control(id).parent;
    // Skips top-level controls (parent below zero) and controls with no window, such as timers.
    if (parent < 0 || !controls_.count(id)) continue;
    SetParent(controls_[id], controls_[parent]);
    place(id);
  }
  // Each one goes below those before it.
  for (int id : stacking_order(model.design())) {
    if (controls_.count(id)) SetWindowPos(controls_[id], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (const auto& [id, h] : controls_) {
    const std::optional<int> prompt = prompt_label(model.design(), id);
    // A control with a prompt label is passed that label's handle to describe it.
    make_accessible(h, {model.control(id).design, prompt ? controls_.at(*prompt) : nullptr});
  }
  if (!scale_.identity()) set_icons();
  // The window may have opened on a monitor of another DPI than the primary one.
  if (const UINT dpi = window_dpi(window_); drawing_dpi(dpi) != scale_.dpi) apply_scale(dpi, nullptr);
  return true;
}

void Win32Backend::show_window() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
}

// Only key-downs for the window or its descendants; Tab, Escape and Enter are swallowed here, so
// no control ever receives them. GetKeyState is negative while Shift is held.
bool Win32Backend::pre_translate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !window_ || (msg.hwnd != window_ && !IsChild(window_, msg.hwnd))) return false;
  switch (msg.wParam) {
    case VK_TAB: model_->key_tab(GetKeyState(VK_SHIFT) < 0); return true;
    case VK_ESCAPE: model_->key_escape(); return true;
    case VK_RETURN: return true;  // no default button: Enter does nothing
    default: return false;
  }
}

void Win32Backend::run_loop() {
  MSG msg;
  // GetMessageW gives 0 on WM_QUIT and -1 on error; either ends the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (pre_translate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Backend::destroy_window() {
  if (window_) DestroyWindow(window_);
}

// Linear search; -1 for any handle not ours, including the nullptr GetFocus gives when no window
// has focus.
int Win32Backend::id_of(HWND hwnd) const {
  for (const auto& [id, h] : controls_) {
    if (h == hwnd) return id;
  }
  return -1;
}

LRESULT Win32Backend::colour_static(HDC dc, HWND control) {
  const int id = id_of(control);
  if (id < 0) return 0;
  const ControlDesign& d = *model_->control(id).design;
  SetTextColor(dc, colorref(d.text_colour));
  SetBkColor(dc, colorref(d.background));
  // Text is drawn transparently over the control's own brush.
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(brushes_[id]);
}

LRESULT Win32Backend::command(WPARAM wp, LPARAM lp) {
  // The notifying control's handle is in lp and the notification code in the high word of wp.
  const int id = id_of(reinterpret_cast<HWND>(lp));
  if (id < 0) return 0;
  switch (HIWORD(wp)) {
    case BN_CLICKED: model_->press(id); break;
    case BN_SETFOCUS:
    case EN_SETFOCUS: model_->move_focus(id); break;
    case EN_KILLFOCUS: PostMessageW(window_, WM_APP_CHECK_FOCUS, 0, 0); break;
    // The edit box's text is read back and narrowed to code page 936 for the model.
    case EN_CHANGE: model_->edit_changed(id, narrow(window_text(reinterpret_cast<HWND>(lp)))); break;
    default: break;
  }
  return 0;
}

LRESULT Win32Backend::window_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: return command(wp, lp);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: return colour_static(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_TIMER:
      // Timer IDs are offset by TIMER_BASE; smaller IDs are not the model's and are ignored.
      if (wp >= TIMER_BASE) timer_fired(static_cast<int>(wp - TIMER_BASE));
      return 0;
    case WM_TIMECHANGE:
      // The clock was set: the page shows the new time now, not at the old aim.
      tick_all_now();
      return 0;
    case WM_POWERBROADCAST:
      if (wp == PBT_APMRESUMEAUTOMATIC) tick_all_now();  // awake again, after any length of sleep
      break;
    case WM_APP_CHECK_FOCUS:
      // The edit box lost the focus to no control of ours: the window was
      // deactivated or minimised.
      if (id_of(GetFocus()) < 0 && !model_->modal()) model_->focus_left_window();
      return 0;
    case WM_ACTIVATE:
      // Returning 0 keeps the default handling from giving focus to the window itself instead of
      // the model's focused control.
      if (LOWORD(wp) != WA_INACTIVE && model_->focus() >= 0 && controls_.count(model_->focus())) {
        SetFocus(controls_[model_->focus()]);
        return 0;
      }
      break;
    case WM_DPICHANGED:  // the new DPI in the low word
      apply_scale(LOWORD(wp), reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_PAINT:  // the window's own area, between its controls
      note_paint(model_->design().name);
      break;
    // Closing is the model's decision; DefWindowProcW is not reached, so the window stays until
    // destroy_window.
    case WM_CLOSE: model_->close(); return 0;
    case WM_DESTROY:
      // Cleared so that destroy_window, pre_translate and property_changed no longer touch the
      // destroyed window.
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Backend::property_changed(int id, std::int32_t property) {
  // A negative id stands for the window: only its size follows the model.
  if (id < 0) {
    if (window_) {
      const SIZE size = window_size();
      SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  const auto it = controls_.find(id);
  if (it == controls_.end()) return;
  HWND h = it->second;
  const ControlState& s = model_->control(id);
  switch (property) {
    case PROP_LEFT:
    case PROP_TOP:
    case PROP_WIDTH:
    case PROP_HEIGHT: place(id); break;
    // SW_SHOWNA shows the control without activating it.
    case PROP_VISIBLE: ShowWindow(h, s.visible ? SW_SHOWNA : SW_HIDE); break;
    case PROP_TEXT: set_text(id, h, wide(s.text.view())); break;
    case PROP_MAX_LENGTH: SendMessageW(h, EM_LIMITTEXT, static_cast<WPARAM>(s.max_length), 0); break;
    case PROP_FONT: set_edit_font(id, h); break;
    default: break;
  }
}

void Win32Backend::focus_changed(int id) {
  const auto it = controls_.find(id);
  if (it != controls_.end() && GetFocus() != it->second) SetFocus(it->second);
}

std::int32_t Win32Backend::message_box(std::string_view text, std::int32_t flags, std::string_view caption) {
  const int result =
      MessageBoxW(nullptr, wide(text).c_str(), wide(caption).c_str(), static_cast<UINT>(flags));
  // IDYES (6) becomes 5; a failed box (0) counts as PRESSED_OK.
  return result > 0 ? result - 1 : PRESSED_OK;  // IDOK 1 .. IDNO 7 as 0 .. 6
}

void Win32Backend::open_url(std::string_view url) {
  // The owner is any top-level window with this title, or none.
  HWND owner = FindWindowExW(nullptr, nullptr, nullptr, L"Microsoft Internet Explorer");
  ShellExecuteW(owner, L"open", wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Measured at DESIGN_DPI, because the model counts in design pixels.
int Win32Backend::edge_height() { return system_metric(SM_CYEDGE, DESIGN_DPI); }

// Static, so it works with no backend, e.g. before the window exists.
void Win32Backend::show_fatal(std::string_view box_text, std::string_view caption) {
  MessageBoxW(nullptr, wide(box_text).c_str(), wide(caption).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace quillora
