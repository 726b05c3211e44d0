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
std::string escape_html(std::string_view utf8);

}  // namespace quillora
