#include <algorithm>

#include "ui/win32/backend_internal.h"
#include "ui/win32/win32_backend.h"

namespace quillora {

// What the model lets in over the edit box's selection (the box's positions
// are UTF-16 units, the model's code page 936 byte offsets).
std::string Win32Backend::change_over_selection(int id, HWND edit, std::string_view cp936, bool pasted) const {
  const std::wstring w = window_text(edit);
  DWORD anchor = 0, caret = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&anchor), reinterpret_cast<LPARAM>(&caret));
  const auto offset = [&w](DWORD units) {
    return narrow(std::wstring_view(w).substr(0, std::min<std::size_t>(units, w.size()))).size();
  };
  const std::string content = narrow(w);
  const EditChange change = pasted ? model_->pasting_change(id, content, offset(anchor), offset(caret), cp936)
                                   : model_->typing_change(id, content, offset(anchor), offset(caret), cp936);
  return change.inserted;
}

bool Win32Backend::typing_allowed(int id, wchar_t c) const {
  if (c < 32) return true;  // control keys: backspace, the clipboard's shortcuts
  return !change_over_selection(id, controls_.at(id), narrow(std::wstring(1, c)), false).empty();
}

void Win32Backend::paste_within_limit(int id, HWND edit) {
  // Pasting is not filtered; what does not fit the limit is cut at a character.
  if (!OpenClipboard(edit)) return;
  std::wstring pasted;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      pasted = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  const std::string inserted = change_over_selection(id, edit, narrow(pasted), true);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide(inserted).c_str()));
}

LRESULT Win32Backend::edit_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const int id = id_of(hwnd);
  if (id >= 0) {
    if (msg == WM_CHAR && !typing_allowed(id, static_cast<wchar_t>(wp))) return 0;
    if (msg == WM_PASTE) {
      paste_within_limit(id, hwnd);
      return 0;
    }
  }
  return CallWindowProcW(edit_proc_, hwnd, msg, wp, lp);
}

// The box keeps its font until it gets the next one.
void Win32Backend::set_edit_font(int id, HWND edit) {
  HFONT font = gui_font_at(fonts_.gui, scale_.px(model_->control(id).font_height_px));
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (const auto it = fonts_.edit.find(id); it != fonts_.edit.end()) DeleteObject(it->second);
  fonts_.edit[id] = font;
}

}  // namespace quillora
