/*
 * Picture boxes of the Win32 backend: make_picture prepares each box's image once per scale and
 * keeps it in blended_ by control id. paint_picture fills the box with its brush and stretches
 * that image over the whole client area; a box without one shows only its background.
 */
#include "ui/win32/backend_internal.h"
#include "ui/win32/win32_backend.h"

namespace quillora {

// The picture drawn for this scale or the next larger one, blended and turned
// into the DIB's BGRA order once, not on every paint.
void Win32Backend::make_picture(int id) {
  const ControlDesign& d = *model_->control(id).design;
  const std::optional<Image> image = picture_for_dpi(d.picture, scale_.dpi);
  // No image at this scale: the entry is dropped, so an image made for an earlier scale is not
  // painted.
  if (!image) {
    blended_.erase(id);
    return;
  }
  blended_[id] = blend_with_background(*image, colour_of(colorref(d.background)), ChannelOrder::bgra);
}

void Win32Backend::paint_picture(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const int id = id_of(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (id >= 0) {
    note_paint(model_->control(id).design->name);
    FillRect(dc, &rc, brushes_[id]);
  }
  const auto it = blended_.find(id);
  if (it != blended_.end()) {
    const Image& img = it->second;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = img.width;
    bi.bmiHeader.biHeight = -img.height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // HALFTONE smooths the stretch on deeper colour displays, and needs the brush origin set after
    // it.
    SetStretchBltMode(dc, GetDeviceCaps(dc, BITSPIXEL) > 16 ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, rc.right, rc.bottom, 0, 0, img.width, img.height, img.rgba.data(), &bi, DIB_RGB_COLORS,
                  SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

LRESULT Win32Backend::picture_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: paint_picture(hwnd); return 0;
    // Paint fills the background itself, so a separate erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_CTLCOLORSTATIC: return colour_static(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_COMMAND: return command(wp, lp);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace quillora
