#pragma once
// The toolkit on raw Win32 with the Unicode (W) functions: native controls
// mirror the window model; user input goes to the model. Texts are converted
// from and to code page 936 explicitly, whatever the system's code page.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/picture.h"
#include "ui/scale.h"
#include "ui/tick_phase.h"
#include "ui/win32/label_painter.h"
#include "ui/win32/scaled_fonts.h"
#include "ui/window_model.h"

namespace quillora {

class Win32Backend final : public Backend {
 public:
  explicit Win32Backend(HINSTANCE instance);
  ~Win32Backend() override;

  void prepare(const WindowDesign& design) override;
  void screen_size(int& width, int& height) override;
  bool create_window(WindowModel& model) override;
  void show_window() override;
  void run_loop() override;
  void destroy_window() override;
  void property_changed(int id, std::int32_t property) override;
  void focus_changed(int id) override;
  void start_timer(int id, int period_ms) override;
  void stop_timer(int id) override;
  std::int32_t message_box(std::string_view text, std::int32_t flags, std::string_view caption) override;
  void open_url(std::string_view url) override;
  int text_height(int char_height_px) override;
  // The model counts in design pixels at every scale; the backend maps them.
  int screen_dpi() override { return DESIGN_DPI; }
  int edge_height() override;

  static void show_fatal(std::string_view box_text, std::string_view caption);

  // Window procedures reach the backend through these.
  LRESULT window_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT picture_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT edit_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT label_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  HWND make_control(int id, HWND parent);
  // A timer's WM_TIMER: tick when its aim is reached, and aim again.
  void timer_fired(int id);
  // Sets timer id's WM_TIMER for plan.wait_ms: SetTimer again, which replaces a running one.
  void arm_timer(int id, const TickPlan& plan);
  void tick_all_now();
  // Everything that depends on the scale: fonts, pictures, icons, places and
  // sizes. Made at start-up and again when the window moves to a monitor of
  // another DPI (suggested: the window rectangle the system proposes, or nullptr).
  void make_picture(int id);
  void set_icons();
  void apply_scale(UINT dpi, const RECT* suggested);
  SIZE window_size() const;
  void place(int id);
  int id_of(HWND hwnd) const;
  LRESULT colour_static(HDC dc, HWND control);
  LRESULT command(WPARAM wp, LPARAM lp);
  bool typing_allowed(int id, wchar_t c) const;
  void paste_within_limit(int id, HWND edit);
  std::string change_over_selection(int id, HWND edit, std::string_view cp936, bool pasted) const;
  // The edit box's font at the size the model gives it.
  void set_edit_font(int id, HWND edit);
  bool pre_translate(const MSG& msg);
  void paint_picture(HWND hwnd);
  void paint_label(HWND hwnd);
  void set_text(int id, HWND h, const std::wstring& text);
  HFONT font_of(const ControlDesign& d) const { return d.font == FontKind::pixel24 ? fonts_.big : fonts_.gui; }

  HINSTANCE instance_;
  WindowModel* model_ = nullptr;
  Scale scale_;
  std::wstring face_;  // the Chinese face where the system's own fonts have none
  HWND window_ = nullptr;
  std::map<int, HWND> controls_;
  TickTimers timers_;
  std::map<int, Image> blended_;  // pictures blended with their box's background, BGRA
  std::map<int, HBRUSH> brushes_;
  ScaledFonts fonts_;
  LabelPainter labels_;
  HICON big_icon_ = nullptr, small_icon_ = nullptr;
  WNDPROC edit_proc_ = nullptr;
  WNDPROC label_proc_ = nullptr;
};

}  // namespace quillora
