#pragma once
// What the parts of the Win32 backend share: text conversion, colours, the
// paint log and the system's optional functions.
#include <windows.h>

#include <string>
#include <string_view>

#include "text/codepage.h"
#include "ui/design.h"

namespace quillora {

// Short names for the conversions the backend makes at every call: code page
// 936 to UTF-16 and back, whatever the system's code page; UTF-16 to UTF-8 for the logs.
inline std::wstring wide(std::string_view cp936) { return utf16_from_cp936(cp936); }
inline std::string narrow(std::wstring_view w) { return cp936_from_utf16(w); }
inline std::string utf8(std::wstring_view w) { return utf8_from_utf16(w); }
std::wstring window_text(HWND hwnd);

COLORREF colorref(Colour c);
Colour colour_of(COLORREF c);

// Logs the paint of the control or window of this design name (ui/paint_log.h).
void note_paint(std::string_view cp936_name);

// A function of a system library, looked up when first needed: the program
// still starts where it is missing. nullptr when it is.
template <class F>
F system_function(const wchar_t* module, const char* name) {
  HMODULE m = GetModuleHandleW(module);
  if (m == nullptr) m = LoadLibraryW(module);
  return m == nullptr ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

inline constexpr wchar_t WINDOW_CLASS_PICTURE[] = L"QuilloraPicture";
inline constexpr UINT_PTR TIMER_BASE = 100;  // timer id + this = the window's timer
inline constexpr DWORD WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

}  // namespace quillora
