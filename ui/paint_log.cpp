/*
 * Keeps two append-only debug logs, each opened from its environment variable on first use and
 * held for the whole run. note writes one line and flushes it at once.
 */
#include "ui/paint_log.h"

#include <cstdio>

#include "ui/log_file.h"

namespace quillora {

namespace {

std::FILE* paint_file() {
  // The function-local static opens the file only once, on first call; a null result stays null.
  static std::FILE* const log = open_log_file("QUILLORA_PAINT_LOG");
  return log;
}

std::FILE* tick_file() {
  static std::FILE* const log = open_log_file("QUILLORA_TICK_LOG");
  return log;
}

void note(std::FILE* log, std::string_view line) {
  if (log == nullptr) return;
  std::fprintf(log, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(log);
}

}  // namespace

bool paint_log_on() { return paint_file() != nullptr; }

void note_paint_utf8(std::string_view name_utf8) { note(paint_file(), name_utf8); }

bool tick_log_on() { return tick_file() != nullptr; }
void note_tick_utf8(std::string_view name_utf8) { note(tick_file(), name_utf8); }

}  // namespace quillora
