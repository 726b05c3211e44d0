#pragma once
// The one escaping helper: every text that reaches the page goes through it,
// whether element text or a quoted attribute value.
#include <string>
#include <string_view>

#include "future/appender.h"

namespace quillora {

// Appends utf8 to out with & < > " ' as character references. The input must
// already be valid UTF-8 (the page converts every request byte through ICU first).
void append_escaped(std::string& out, std::string_view utf8);
void append_escaped(Appender& out, std::string_view utf8);
// Escapes in place what out holds from `from` on: text written straight into
// the page, our own words, which are seldom anything but plain.
void escape_from(std::string& out, std::size_t from);
// Whether text holds a character escaping would change.
bool has_markup(std::string_view text) noexcept;
std::string escape_html(std::string_view utf8);

}  // namespace quillora
