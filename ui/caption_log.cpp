/*
 * Keeps the caption-paint log. The file is opened once from QUILLORA_CAPTION_LOG; caption_log_line
 * formats a paint; note_caption_paint stamps it, writes it and flushes.
 */
#include "ui/caption_log.h"

#include <cinttypes>
#include <cstdio>

#include "ui/log_file.h"
#include "ui/tick_phase.h"

namespace quillora {

namespace {

FILE* caption_file() {
  // Opened on the first call only; a failed open stays null, so the log stays off for the run.
  static FILE* const log = open_log_file("QUILLORA_CAPTION_LOG");
  return log;
}

}  // namespace

bool caption_log_on() { return caption_file() != nullptr; }

std::string caption_log_line(std::int64_t wall_us, std::string_view name_utf8, std::string_view caption_utf8) {
  // Seconds and microseconds apart, so an instant before 1970 reads as it should.
  std::int64_t seconds = wall_us / 1000000, micros = wall_us % 1000000;
  // Division truncates toward zero: -1500000 gives -1 and -500000, adjusted here to -2 and 500000,
  // printed -2.500000.
  if (micros < 0) {
    --seconds;
    micros += 1000000;
  }
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%" PRId64 ".%06" PRId64, seconds, micros);
  std::string line = std::string(stamp) + '\t' + std::string(name_utf8) + '\t';
  for (char c : caption_utf8) {
    if (c == '\r') continue;
    if (c == '\n') line += "\\n"; else line += c;
  }
  return line;
}

void note_caption_paint(std::string_view name_utf8, std::string_view caption_utf8) {
  FILE* const log = caption_file();
  if (log == nullptr) return;
  const std::string line = caption_log_line(wall_clock_us(), name_utf8, caption_utf8);
  std::fprintf(log, "%s\n", line.c_str());
  // Flushed per line so the file holds each paint even if the program stops abruptly.
  std::fflush(log);
}

}  // namespace quillora
