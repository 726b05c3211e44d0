#pragma once
// How the Win32 backend paints its labels: each label's background and text go
// to an off-screen bitmap of its own that is copied to the screen in one step,
// so a caption renewed every second never shows an erased label. A wrapped
// label keeps the layout of its lines, made once per text.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/caption_layout.h"

namespace quillora {

class LabelPainter {
 public:
  struct Look {
    HFONT font;
    HBRUSH background;
    COLORREF text_colour;
    bool word_wrap;
    bool centred;
  };

  LabelPainter() = default;
  LabelPainter(const LabelPainter&) = delete;
  LabelPainter& operator=(const LabelPainter&) = delete;
  ~LabelPainter() { forget(); }

  // WM_PAINT of label id: only the invalid part is drawn.
  void paint(HWND hwnd, int id, const Look& look, std::wstring_view text);
  // The rows of a wrapped label that differ between its old and new text,
  // as a band of its client area; the new text's layout is kept.
  RECT changed_band(HWND hwnd, int id, HFONT font, std::wstring_view old_text, std::wstring_view new_text);
  // Where a left-aligned single-line label's text first differs, as the
  // column to repaint from (ui/caption_layout.h).
  static int changed_column(HWND hwnd, HFONT font, std::wstring_view old_text, std::wstring_view new_text);
  // Buffers and layouts belong to one scale: dropped when it changes.
  void forget();

 private:
  struct Buffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_bitmap = nullptr;
  };
  HDC buffer_of(int id, HDC screen, const RECT& client);
  const std::vector<CaptionLine>& lines_of(int id, HDC dc, std::wstring_view text, int width);
  static std::vector<CaptionLine> wrap(HDC dc, std::wstring_view text, int width);
  static int line_pitch(HDC dc);
  static void draw_wrapped(HDC dc, std::wstring_view text, const std::vector<CaptionLine>& lines);

  std::map<int, Buffer> buffers_;
  std::map<int, std::vector<CaptionLine>> lines_;
};

}  // namespace quillora
