// Reads a shortcut (.lnk) back as the shell reads it (IShellLinkW), beside the
// installer's tests under Wine. Prints, one a line in UTF-8:
//   target=PATH  arguments=TEXT  folder=PATH  icon=PATH,INDEX
// Exits 1 when the file cannot be read as a shortcut.
// Usage: shortcut_probe FILE.lnk (a Windows path)
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

int print_shortcut(const wchar_t* file) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) return 1;
  IPersistFile* persist = nullptr;
  int status = 1;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    wchar_t text[MAX_PATH * 2] = L"";
    int icon = 0;
    if (SUCCEEDED(persist->Load(file, STGM_READ)) &&
        SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) {
      std::printf("target=%s\n", utf8(text).c_str());
      text[0] = L'\0';
      link->GetArguments(text, MAX_PATH * 2);
      std::printf("arguments=%s\n", utf8(text).c_str());
      text[0] = L'\0';
      link->GetWorkingDirectory(text, MAX_PATH * 2);
      std::printf("folder=%s\n", utf8(text).c_str());
      text[0] = L'\0';
      link->GetIconLocation(text, MAX_PATH * 2, &icon);
      std::printf("icon=%s,%d\n", utf8(text).c_str(), icon);
      status = 0;
    }
    persist->Release();
  }
  link->Release();
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: shortcut_probe FILE.lnk\n", stderr);
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  const int status = print_shortcut(argv[1]);
  CoUninitialize();
  return status;
}
