// The code page conversion cases on the Win32 API's converter, as the Windows
// program converts: prints each failed case and "N failed" last.
#include <cstdio>
#include <string>

#include "tests/text/codepage_cases.h"
#include "text/codepage.h"

using namespace quillora;

namespace {

std::string hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (const unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

int check(const char* direction, const CodepageCase& c, const Converted& got) {
  if (got.text == c.want && got.unconverted == c.unconverted) return 0;
  std::printf("not ok - %s: %s: got %s (%zu unconverted), want %s (%zu)\n", direction, c.why, hex(got.text).c_str(),
              got.unconverted, hex(c.want).c_str(), c.unconverted);
  return 1;
}

}  // namespace

int main() {
  int failed = 0;
  for (const CodepageCase& c : TO_UTF8_CASES) failed += check("to UTF-8", c, convert_to_utf8(c.in));
  for (const CodepageCase& c : TO_CP936_CASES) failed += check("to code page 936", c, convert_to_cp936(c.in));
  // The Win32 API's own UTF-16 on the way: a cut character still shows as one mark.
  if (utf16_from_cp936("\xD6\xD0\xD6") != std::wstring(L"\u4E2D\uFFFD")) {
    std::printf("not ok - UTF-16 of a cut character\n");
    ++failed;
  }
  if (cp936_from_utf16(std::wstring(L"1\uFEFF2")) != "1?2") {
    std::printf("not ok - U+FEFF from UTF-16 is dropped\n");
    ++failed;
  }
  std::printf("%d failed\n", failed);
  return failed == 0 ? 0 : 1;
}
