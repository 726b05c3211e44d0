// The platform's converter on Linux: glibc's iconv, no library to ship.
#include <iconv.h>

#include <cerrno>

#include "text/codepage.h"

namespace quillora {

namespace {

const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);

struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (cd != NO_CONVERTER) iconv_close(cd);
  }
};

// Opening costs more than converting a caption: one converter per direction
// and thread (a converter keeps state; the server converts on many threads).
iconv_t converter(codepage_detail::Direction d) {
  thread_local const Converter to_utf8("UTF-8", "CP936");
  thread_local const Converter to_cp936("CP936", "UTF-8");
  return d == codepage_detail::Direction::to_utf8 ? to_utf8.cd : to_cp936.cd;
}

}  // namespace

bool codepage_detail::convert_all(Direction direction, std::string_view in, std::string& out) {
  out.clear();
  const iconv_t cd = converter(direction);
  if (cd == NO_CONVERTER) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char buf[256];
  while (src_left > 0) {
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    // EILSEQ: no such character; EINVAL: a character cut at the end.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

}  // namespace quillora
