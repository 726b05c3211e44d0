// Reads the window of class "Quillora" back, beside the program under Wine.
//   window_probe            "left top width height" of its outer rectangle
//   window_probe captions   every child control's caption (WM_GETTEXT), one a
//                           line in UTF-8, CR LF inside a caption written as \n
//   window_probe msaa       every child control as a screen reader reads it
//                           (MSAA, across processes): "ROLE NAME" a line,
//                           the role's number, the name as captions are written
//   window_probe dpi N      tells the window it is now on a monitor of N dpi,
//                           as Windows does when it is moved to one (WM_DPICHANGED)
//   window_probe settime FILE TEXT
//                           sets the clock as a program does on Windows: from
//                           0.3 s into a second, writes TEXT to FILE (the
//                           offset libfaketime reads), tells the window
//                           (WM_TIMECHANGE), then prints the instant of the write
//                           as "SECONDS.MICROSECONDS" since 1970 on the real clock
// Prints "none" and exits 1 when there is no such window.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

std::string one_line(const std::wstring& text) {
  std::string line;
  for (char c : utf8(text)) {
    if (c == '\r') continue;
    if (c == '\n') line += "\\n"; else line += c;
  }
  return line;
}

BOOL CALLBACK print_caption(HWND child, LPARAM) {
  const LRESULT length = SendMessageW(child, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(SendMessageW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  const std::string line = one_line(text);
  if (!line.empty()) std::printf("%s\n", line.c_str());
  return TRUE;
}

BOOL CALLBACK print_accessible(HWND child, LPARAM) {
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(child, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acc))) || acc == nullptr) {
    std::puts("none");
    return TRUE;
  }
  VARIANT self, role;
  VariantInit(&self);
  VariantInit(&role);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  acc->get_accName(self, &name);
  acc->get_accRole(self, &role);
  std::printf("%ld %s\n", role.vt == VT_I4 ? role.lVal : 0L, one_line(name != nullptr ? name : L"").c_str());
  SysFreeString(name);
  VariantClear(&role);
  acc->Release();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // Rectangles in the screen's pixels, as the program sees its own: Wine 10
  // (Debian 13), like Windows, scales them down for a process unaware of DPI.
  SetProcessDPIAware();
  HWND w = FindWindowW(L"Quillora", nullptr);
  RECT r;
  if (w == nullptr || !GetWindowRect(w, &r)) {
    std::puts("none");
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "captions") == 0) {
    EnumChildWindows(w, print_caption, 0);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "msaa") == 0) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EnumChildWindows(w, print_accessible, 0);
    CoUninitialize();
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[1], "dpi") == 0) {
    const auto dpi = static_cast<WORD>(std::atoi(argv[2]));
    SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);  // no suggested rectangle: the window keeps its place
    return 0;
  }
  if (argc > 3 && std::strcmp(argv[1], "settime") == 0) {
    auto now_us = [] {
      FILETIME t;
      GetSystemTimePreciseAsFileTime(&t);
      return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10) -
             11644473600LL * 1000000;
    };
    while (now_us() % 1000000 < 300000 || now_us() % 1000000 >= 500000) Sleep(5);
    const long long written = now_us();
    FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr) return 1;
    std::fputs(argv[3], f);
    std::fclose(f);
    SendMessageW(w, WM_TIMECHANGE, 0, 0);
    std::printf("%lld.%06lld\n", written / 1000000, written % 1000000);
    return 0;
  }
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}
