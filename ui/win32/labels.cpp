#include <utility>

#include "ui/caption_log.h"
#include "ui/win32/backend_internal.h"
#include "ui/win32/win32_backend.h"

namespace quillora {

// Wrapped captions are laid out one character height per line, whatever the
// face's own line height.
void LabelPainter::paint(HWND hwnd, int id, const Look& look, std::wstring_view text) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HDC mem = buffer_of(id, dc, rc);
  // Only what needs painting is drawn: a tick's band, not the whole label.
  HRGN clip = CreateRectRgnIndirect(&ps.rcPaint);
  SelectClipRgn(mem, clip);
  DeleteObject(clip);
  FillRect(mem, &ps.rcPaint, look.background);
  SetTextColor(mem, look.text_colour);
  HGDIOBJ old_font = SelectObject(mem, look.font);
  if (look.word_wrap) {
    draw_wrapped(mem, text, lines_of(id, mem, text, rc.right));
  } else {
    const UINT align = look.centred ? DT_CENTER : DT_LEFT;
    DrawTextW(mem, text.data(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
  }
  SelectObject(mem, old_font);
  SelectClipRgn(mem, nullptr);
  BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
         mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  EndPaint(hwnd, &ps);
}

// One buffer per label and scale: labels never change size.
HDC LabelPainter::buffer_of(int id, HDC screen, const RECT& client) {
  Buffer& buffer = buffers_[id];
  if (buffer.dc == nullptr) {
    buffer.dc = CreateCompatibleDC(screen);
    buffer.bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    buffer.old_bitmap = SelectObject(buffer.dc, buffer.bitmap);
    SetBkMode(buffer.dc, TRANSPARENT);
  }
  return buffer.dc;
}

RECT LabelPainter::changed_band(HWND hwnd, int id, HFONT font, std::wstring_view old_text, std::wstring_view new_text) {
  RECT band;
  GetClientRect(hwnd, &band);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old_font = SelectObject(dc, font);
  std::vector<CaptionLine> lines = wrap(dc, new_text, band.right);
  const auto [top, bottom] =
      changed_rows(changed_lines<wchar_t>(old_text, lines_of(id, dc, old_text, band.right), new_text, lines),
                   line_pitch(dc), static_cast<int>(band.bottom));
  lines_[id] = std::move(lines);
  SelectObject(dc, old_font);
  ReleaseDC(hwnd, dc);
  band.top = top;
  band.bottom = bottom;
  return band;
}

int LabelPainter::changed_column(HWND hwnd, HFONT font, std::wstring_view old_text, std::wstring_view new_text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old_font = SelectObject(dc, font);
  const int left = changed_left<wchar_t>(old_text, new_text, line_pitch(dc), [dc](std::wstring_view piece) {
    SIZE size{};
    GetTextExtentPoint32W(dc, piece.data(), static_cast<int>(piece.size()), &size);
    return size.cx;
  });
  SelectObject(dc, old_font);
  ReleaseDC(hwnd, dc);
  return left;
}

void LabelPainter::forget() {
  for (auto& [id, buffer] : buffers_) {
    SelectObject(buffer.dc, buffer.old_bitmap);
    DeleteObject(buffer.bitmap);
    DeleteDC(buffer.dc);
  }
  buffers_.clear();
  lines_.clear();
}

std::vector<CaptionLine> LabelPainter::wrap(HDC dc, std::wstring_view text, int width) {
  return break_caption(text, [dc, width](std::wstring_view piece) {
    SIZE size{};
    GetTextExtentPoint32W(dc, piece.data(), static_cast<int>(piece.size()), &size);
    return size.cx <= width;
  });
}

// One character height: the cell without the internal leading above the characters.
int LabelPainter::line_pitch(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight - tm.tmInternalLeading;
}

// The layout of a wrapped label's text, made once per text (dc has the label's font).
const std::vector<CaptionLine>& LabelPainter::lines_of(int id, HDC dc, std::wstring_view text, int width) {
  auto it = lines_.find(id);
  if (it == lines_.end()) it = lines_.emplace(id, wrap(dc, text, width)).first;
  return it->second;
}

// Line i has its characters' top at i character heights: the internal leading
// above them goes above the line.
void LabelPainter::draw_wrapped(HDC dc, std::wstring_view text, const std::vector<CaptionLine>& lines) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int pitch = line_pitch(dc);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].length == 0) continue;
    TextOutW(dc, 0, static_cast<int>(i) * pitch - tm.tmInternalLeading, text.data() + lines[i].begin,
             static_cast<int>(lines[i].length));
  }
}

void Win32Backend::paint_label(HWND hwnd) {
  const int id = id_of(hwnd);
  const ControlDesign& d = *model_->control(id).design;
  note_paint(d.name);
  const std::wstring text = window_text(hwnd);
  if (caption_log_on()) note_caption_paint(utf8(wide(d.name)), utf8(text));
  labels_.paint(hwnd, id, {font_of(d), brushes_[id], colorref(d.text_colour), d.word_wrap, d.align == Align::centre},
                text);
}

LRESULT Win32Backend::label_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const int id = id_of(hwnd);
  if (id < 0) return CallWindowProcW(label_proc_, hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint_label(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    // The text is kept by the window; the repaint is ours (property_changed),
    // not the static control's immediate one.
    case WM_SETTEXT: return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN:
      if (model_->control(id).design->on_event == nullptr) break;
      model_->press(id);
      return 0;
    // Only a label with a handler takes the mouse; the others let it through.
    case WM_NCHITTEST:
      if (model_->control(id).design->on_event == nullptr) return HTTRANSPARENT;
      break;
    default: break;
  }
  return CallWindowProcW(label_proc_, hwnd, msg, wp, lp);
}

// Only the control repaints, only when its text changed: for a wrapped label
// the band of lines that differ, for a left-aligned line what follows its
// unchanged start.
void Win32Backend::set_text(int id, HWND h, const std::wstring& text) {
  const std::wstring old = window_text(h);
  if (old == text) return;
  const ControlDesign& d = *model_->control(id).design;
  if (d.kind != ControlKind::label) {
    SetWindowTextW(h, text.c_str());
    return;
  }
  RECT band;
  if (d.word_wrap) {
    band = labels_.changed_band(h, id, font_of(d), old, text);
  } else {
    GetClientRect(h, &band);
    if (d.align == Align::left) band.left = LabelPainter::changed_column(h, font_of(d), old, text);
  }
  SetWindowTextW(h, text.c_str());
  if (band.bottom > band.top) InvalidateRect(h, &band, FALSE);
}

}  // namespace quillora
