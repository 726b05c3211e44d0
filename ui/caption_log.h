#pragma once
// A debug hook for the tests, the same on both desktops: with
// QUILLORA_CAPTION_LOG=FILE every paint of a label appends one line to FILE,
//   SECONDS.MICROSECONDS<TAB>NAME<TAB>CAPTION
// the wall clock (since 1970-01-01 UTC) when the paint began, the label's
// design name and the caption it drew, UTF-8, CR dropped and LF written as \n.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora {

// The line for one paint, without its end of line.
std::string caption_log_line(std::int64_t wall_us, std::string_view name_utf8, std::string_view caption_utf8);
// Whether QUILLORA_CAPTION_LOG names a file that could be opened: callers ask
// first, so a paint converts no text for a log nobody keeps.
bool caption_log_on();
// Appends the line for a paint now; nothing when the log is off.
void note_caption_paint(std::string_view name_utf8, std::string_view caption_utf8);

}  // namespace quillora
