/*
 * Finds a font face that can draw GB2312 text. choose_chinese_face tries a preferred list by name
 * and falls back to any GB2312 face, using the font enumeration in enumerate. ensure_chinese swaps
 * a font that lacks the charset for one in the chosen face.
 */
#include "ui/win32/chinese_fonts.h"

#include <cwchar>

namespace quillora {

namespace {

int CALLBACK note_face(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM found) {
  auto* face = reinterpret_cast<std::wstring*>(found);
  // The first face without a leading @ is recorded. Returning 0 stops the enumeration there;
  // returning 1 skips the vertical variant and goes on.
  if (lf->lfFaceName[0] != L'@') {  // "@" faces are the vertical variants
    *face = lf->lfFaceName;
    return 0;
  }
  return 1;
}

// The first GB2312 face the mapper enumerates under this name ("" for any).
std::wstring enumerate(const wchar_t* name) {
  LOGFONTW lf{};
  lf.lfCharSet = GB2312_CHARSET;
  // lf is zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays terminated
  // even when cut short.
  wcsncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
  std::wstring found;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, note_face, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

UINT charset_of(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const int charset = GetTextCharset(dc);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return static_cast<UINT>(charset);
}

}  // namespace

// Counts as installed only when the enumerated name matches the asked one, ignoring case.
bool chinese_face_installed(const wchar_t* face) { return _wcsicmp(enumerate(face).c_str(), face) == 0; }

std::wstring choose_chinese_face() {
  for (const wchar_t* face : CHINESE_FACES) {
    if (chinese_face_installed(face)) return face;
  }
  return enumerate(L"");
}

HFONT ensure_chinese(HFONT font, const std::wstring& face) {
  // A font that already selects GB2312, or an empty face with nothing to switch to, is returned
  // unchanged.
  if (charset_of(font) == GB2312_CHARSET || face.empty()) return font;
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  lf.lfCharSet = GB2312_CHARSET;
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
  // The old font is freed only when it is a font object other than the default GUI stock font.
  if (GetObjectType(font) == OBJ_FONT && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
  return CreateFontIndirectW(&lf);
}

}  // namespace quillora
