/*
 * Reads a window's text as UTF-16, sized by its length plus the terminating null.
 */
#include "ui/win32/backend_internal.h"

namespace quillora {

std::wstring window_text(HWND hwnd) {
  std::wstring w(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  w.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, w.data(), static_cast<int>(w.size()))));
  return w;
}

}  // namespace quillora
