#include "ui/win32/scaled_fonts.h"

#include <cstdlib>
#include <utility>

#include "ui/win32/chinese_fonts.h"
#include "ui/win32/backend_internal.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_backend.h"

namespace quillora {

// Height -24 (scaled): 24-pixel characters; an empty face name lets the system
// choose, which on a Chinese Windows is SimSun. Where the system's choice
// cannot draw Chinese, a Chinese face takes its place (the same for the GUI font).
ScaledFonts make_fonts(const Scale& scale, const std::wstring& face) {
  ScaledFonts fonts;
  fonts.big = ensure_chinese(CreateFontW(-scale.px(24), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, L""),
                             face);
  // The stock GUI font is made for the system's DPI: the window's own scale
  // gets the same font at its design size, scaled.
  HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  GetObjectW(gui, sizeof lf, &lf);
  const int design_px = MulDiv(std::abs(lf.lfHeight), DESIGN_DPI, static_cast<int>(system_dpi()));
  const int height = (lf.lfHeight < 0 ? -1 : 1) * scale.px(design_px);
  if (height != lf.lfHeight) {
    lf.lfHeight = height;
    lf.lfWidth = 0;
    gui = CreateFontIndirectW(&lf);
  }
  fonts.gui = ensure_chinese(gui, face);
  return fonts;
}

void free_fonts(ScaledFonts& fonts) {
  for (auto& [id, font] : fonts.edit) DeleteObject(font);
  fonts.edit.clear();
  if (fonts.big) DeleteObject(fonts.big);
  if (fonts.gui && fonts.gui != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(fonts.gui);
  fonts.big = fonts.gui = nullptr;
}

HFONT gui_font_at(HFONT gui, int char_height_px) {
  LOGFONTW lf{};
  GetObjectW(gui, sizeof lf, &lf);
  lf.lfHeight = -char_height_px;
  lf.lfWidth = 0;
  return CreateFontIndirectW(&lf);
}

// Measured at the device size, answered in design pixels.
int Win32Backend::text_height(int char_height_px) {
  HFONT font = gui_font_at(fonts_.gui, scale_.px(char_height_px));
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"\u5434", 1, &size);  // 吴
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return scale_.design_ceil(size.cy);
}

// At the design's scale the window has the design's outer size, as always;
// scaled, its client area is the design's client area scaled, in the frame the
// system draws at that DPI.
SIZE Win32Backend::window_size() const {
  if (scale_.identity()) return {model_->window_width(), model_->window_height()};
  return outer_size(scale_.px(model_->client_width()), scale_.px(model_->client_height()), WINDOW_STYLE & ~WS_CLIPCHILDREN,
                    0, static_cast<UINT>(scale_.dpi));
}

// In design pixels, as the model centres the window in them.
void Win32Backend::screen_size(int& width, int& height) {
  width = scale_.design_floor(GetSystemMetrics(SM_CXSCREEN));
  height = scale_.design_floor(GetSystemMetrics(SM_CYSCREEN));
}

// The program icon at the sizes of this DPI, reduced from its large image.
void Win32Backend::set_icons() {
  const UINT dpi = static_cast<UINT>(scale_.dpi);
  auto load = [this, dpi](int cx, int cy) {
    return static_cast<HICON>(LoadImageW(instance_, L"DEFAULT_ICON", IMAGE_ICON, system_metric(cx, dpi),
                                         system_metric(cy, dpi), 0));
  };
  HICON big = load(SM_CXICON, SM_CYICON), small = load(SM_CXSMICON, SM_CYSMICON);
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
  big_icon_ = big;
  small_icon_ = small;
}

// The window moved to a monitor of another DPI: fonts, pictures, icons, the
// window and every control are made again at the new scale. The old fonts go
// only after the controls have the new ones.
void Win32Backend::apply_scale(UINT dpi, const RECT* suggested) {
  scale_ = Scale{drawing_dpi(dpi)};
  ScaledFonts old_fonts = std::exchange(fonts_, make_fonts(scale_, face_));
  labels_.forget();
  for (const auto& [id, h] : controls_) {
    const ControlState& s = model_->control(id);
    if (s.font_points != 0) {
      set_edit_font(id, h);
    } else {
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_of(*s.design)), FALSE);
    }
    if (s.design->kind == ControlKind::picture_box) make_picture(id);
  }
  free_fonts(old_fonts);
  RECT r;
  GetWindowRect(window_, &r);
  const SIZE size = window_size();
  if (suggested != nullptr) r = *suggested;
  SetWindowPos(window_, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  for (const auto& [id, h] : controls_) place(id);
  set_icons();
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace quillora
