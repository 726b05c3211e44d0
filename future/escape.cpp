#include "future/escape.h"

namespace quillora {

namespace {

bool is_markup(char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; }

}  // namespace

void append_escaped(std::string& out, std::string_view utf8) {
  // Runs without a markup character are copied whole: most text has none.
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (!is_markup(c)) continue;
    out.append(utf8.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += "&#39;"; break;
    }
  }
  out.append(utf8.substr(run));
}

std::string escape_html(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 16);
  append_escaped(out, utf8);
  return out;
}

}  // namespace quillora
