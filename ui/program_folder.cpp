/*
 * Makes the program file's folder the current directory once the debug logs are open. If the
 * folder cannot be found or entered, the directory stays as it was.
 */
#include "ui/program_folder.h"

#include <string>

#include "ui/caption_log.h"
#include "ui/paint_log.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillora {

void enter_program_folder() {
  // Calling these opens each log through its function-static, while relative paths still name the
  // starting folder.
  caption_log_on();
  paint_log_on();
  tick_log_on();
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  std::wstring dir(path, n);
  // Keeps the trailing separator of the folder.
  dir.resize(dir.find_last_of(L"\\/") + 1);
  SetCurrentDirectoryW(dir.c_str());
#else
  const std::string dir = program_folder();
  if (dir.empty() || chdir(dir.c_str()) != 0) return;
#endif
}

#ifndef _WIN32
std::string program_folder() {
  char path[4096];
  // readlink writes no terminating NUL, so only its returned length is used.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string dir(path, static_cast<std::size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return dir;
}
#endif

}  // namespace quillora
