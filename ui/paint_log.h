#pragma once
// A debug hook for the tests, the same on both desktops: with
// QUILLORA_PAINT_LOG=FILE every paint of a control, and every paint of the
// window's own area, appends one line to FILE: the design name of what was
// painted, UTF-8. The tests count them: a tick repaints only the labels that changed.
#include <string_view>

namespace quillora {

// Whether the log is kept: callers ask first, so a paint converts no name for
// a log nobody keeps.
bool paint_log_on();
// Appends the line for a paint now; nothing when the log is off.
void note_paint_utf8(std::string_view name_utf8);

// With QUILLORA_TICK_LOG=FILE every tick a timer delivers to the program
// appends the timer's design name: ticks that paint nothing are seen too.
bool tick_log_on();
void note_tick_utf8(std::string_view name_utf8);

}  // namespace quillora
