// The platform's converter on Windows: the Win32 API, through UTF-16.
#include <windows.h>

#include <climits>

#include "text/codepage.h"

namespace quillora {

namespace {

constexpr UINT CP936 = 936;

bool to_utf16(UINT code_page, std::string_view in, std::wstring& out, DWORD flags) {
  out.clear();
  if (in.empty()) return true;
  if (in.size() > INT_MAX) return false;
  const int size = static_cast<int>(in.size());
  const int n = MultiByteToWideChar(code_page, flags, in.data(), size, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(code_page, flags, in.data(), size, out.data(), n) == n;
}

// Code page 936 reports a character it has not (no best fit to a look-alike);
// UTF-8 reports a lone surrogate when flags ask for it.
bool from_utf16(UINT code_page, std::wstring_view in, std::string& out, DWORD flags) {
  out.clear();
  if (in.empty()) return true;
  if (in.size() > INT_MAX) return false;
  const int size = static_cast<int>(in.size());
  BOOL used_default = FALSE;
  BOOL* used = code_page == CP_UTF8 ? nullptr : &used_default;
  const int n = WideCharToMultiByte(code_page, flags, in.data(), size, nullptr, 0, nullptr, used);
  if (n <= 0 || used_default) return false;
  out.resize(static_cast<std::size_t>(n));
  return WideCharToMultiByte(code_page, flags, in.data(), size, out.data(), n, nullptr, used) == n && !used_default;
}

}  // namespace

bool codepage_detail::convert_all(Direction direction, std::string_view in, std::string& out) {
  const bool to_utf8 = direction == Direction::to_utf8;
  std::wstring wide;
  return to_utf16(to_utf8 ? CP936 : CP_UTF8, in, wide, MB_ERR_INVALID_CHARS) &&
         from_utf16(to_utf8 ? CP_UTF8 : CP936, wide, out, to_utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS);
}

std::wstring utf16_from_utf8(std::string_view utf8) {
  std::wstring w;
  // Without MB_ERR_INVALID_CHARS malformed bytes become U+FFFD, never dropped.
  to_utf16(CP_UTF8, utf8, w, 0);
  return w;
}

std::string utf8_from_utf16(std::wstring_view utf16) {
  std::string s;
  from_utf16(CP_UTF8, utf16, s, 0);  // a lone surrogate becomes U+FFFD
  return s;
}

std::wstring utf16_from_cp936(std::string_view cp936) { return utf16_from_utf8(utf8_from_cp936(cp936)); }
std::string cp936_from_utf16(std::wstring_view utf16) { return cp936_from_utf8(utf8_from_utf16(utf16)); }

}  // namespace quillora
