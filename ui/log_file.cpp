#include "ui/log_file.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillora {

std::FILE* open_log_file(const char* variable) {
#ifdef _WIN32
  // Read as UTF-16, so a path in any script opens whatever the system's code page.
  const std::wstring name(variable, variable + std::char_traits<char>::length(variable));  // ASCII
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(name.c_str(), path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? _wfopen(path, L"ab") : nullptr;
#else
  const char* path = std::getenv(variable);
  return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
#endif
}

}  // namespace quillora
