#include "ui/paint_log.h"

#include <cstdio>

#include "ui/log_file.h"

namespace {

std::FILE* log_file() {
  static std::FILE* const log = open_log_file("QUILLORA_PAINT_LOG");
  return log;
}

}  // namespace

bool paint_log_on() { return log_file() != nullptr; }

void note_paint_utf8(std::string_view name_utf8) {
  std::FILE* const log = log_file();
  if (log == nullptr) return;
  std::fprintf(log, "%.*s\n", static_cast<int>(name_utf8.size()), name_utf8.data());
  std::fflush(log);
}
