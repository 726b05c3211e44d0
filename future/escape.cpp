#include "future/escape.h"

#include <array>

namespace quillora {

namespace {

// The five markup characters, looked up by byte: every date on the page passes here.
constexpr auto MARKUP = [] {
  std::array<bool, 256> t{};
  for (const unsigned char c : {'&', '<', '>', '"', '\''}) t[c] = true;
  return t;
}();

bool is_markup(char c) { return MARKUP[static_cast<unsigned char>(c)]; }

// Runs without a markup character are copied whole: most text has none.
template <class Out>
void escape_into(Out& out, std::string_view utf8) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (!is_markup(c)) continue;
    out << utf8.substr(run, i - run);
    run = i + 1;
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '>': out << "&gt;"; break;
      case '"': out << "&quot;"; break;
      default: out << "&#39;"; break;
    }
  }
  out << utf8.substr(run);
}

// A string as escape_into's output.
struct StringOut {
  std::string& s;
  StringOut& operator<<(std::string_view piece) {
    s.append(piece);
    return *this;
  }
};

}  // namespace

void append_escaped(std::string& out, std::string_view utf8) {
  StringOut o{out};
  escape_into(o, utf8);
}

void append_escaped(Appender& out, std::string_view utf8) { escape_into(out, utf8); }

std::string escape_html(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 16);
  append_escaped(out, utf8);
  return out;
}

}  // namespace quillora
