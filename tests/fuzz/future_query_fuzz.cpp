// libFuzzer target: any bytes as the raw query string of the page, as a
// path and method, and as the bytes of a request head. Besides memory safety it checks what must hold for every
// request: a defined status, well-formed UTF-8, nothing of the query in
// the markup unescaped, and a head read the same however its bytes were cut.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "future/birth_input.h"
#include "future/handler.h"
#include "future/http_request.h"

using namespace quillora;

namespace {

const DateTime PRESENT = *datetime_from_fields(2024, 3, 1, 10, 0, 0);

std::size_t count(std::string_view body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = body.find(what); at != std::string_view::npos; at = body.find(what, at + 1)) ++n;
  return n;
}

// The text between `open` and the next `close` holds no character that could
// end the element or the attribute it stands in.
void check_inert(std::string_view body, std::string_view open, std::string_view close) {
  const std::size_t start = body.find(open);
  if (start == std::string_view::npos) return;
  const std::size_t from = start + open.size();
  const std::string_view inside = body.substr(from, body.find(close, from) - from);
  if (inside.find_first_of("<>\"'") != std::string_view::npos) std::abort();
}

// The server reads a head again from its start whenever more of it arrives:
// any prefix must wait, or be settled exactly as the whole is.
void check_cuts(std::string_view head) {
  const HeadParse whole = parse_request_head(head);
  const auto same = [&](std::size_t cut) {
    const HeadParse part = parse_request_head(head.substr(0, cut));
    if (part.state == HeadState::incomplete) return;
    if (part.state != whole.state || part.status != whole.status || part.size != whole.size) std::abort();
  };
  if (head.size() <= 512) {
    for (std::size_t cut = 0; cut < head.size(); ++cut) same(cut);
    return;
  }
  // Longer: the cuts where a verdict can change, around line ends and the limits, and a spread of others.
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (head[at] == '\r' || head[at] == '\n') {
      for (std::size_t cut = at; cut <= at + 2 && cut < head.size(); ++cut) same(cut);
    }
  }
  for (const std::size_t limit : {MAX_REQUEST_LINE, MAX_HEAD_BYTES}) {
    for (std::size_t cut = limit - 2; cut <= limit + 4 && cut < head.size(); ++cut) same(cut);
  }
  for (std::size_t cut = 0; cut < head.size(); cut += 499) same(cut);
}

// The bytes with a run of 'a' in their middle, as long as their first two bytes say
// (up to a little past the head's limit): the fuzzer's short inputs reach the limits too.
std::string stretched(std::string_view bytes) {
  if (bytes.size() < 3) return std::string(bytes);
  const std::size_t run =
      (static_cast<std::size_t>(static_cast<unsigned char>(bytes[0])) << 8 | static_cast<unsigned char>(bytes[1])) %
      (MAX_HEAD_BYTES + 512);
  const std::string_view rest = bytes.substr(2);
  const std::size_t middle = rest.size() / 2;
  return std::string(rest.substr(0, middle)) + std::string(run, 'a') + std::string(rest.substr(middle));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Response page = handle_request("GET", PAGE_PATH, bytes, PRESENT, "Asia/Shanghai");
  if (page.status != 200 || !is_utf8(page.body)) std::abort();
  // The page's own elements, and only those.
  if (count(page.body, "<script") != 1 || count(page.body, "<img") != 1 || count(page.body, "<form") != 1) std::abort();
  check_inert(page.body, "<code id=\"input-echo\">", "</code>");
  check_inert(page.body, "value=\"", "\">");
  const bool error = page.body.find("id=\"error\"") != std::string::npos;
  const bool future = page.body.find("id=\"next-birthday\"") != std::string::npos;
  if (error == future) std::abort();

  // The same bytes as method and path: only the page's own paths answer.
  const std::size_t cut = bytes.find(' ');
  const Response other = handle_request(bytes.substr(0, cut), bytes.substr(cut == std::string_view::npos ? 0 : cut + 1),
                                        "", PRESENT, "Asia/Shanghai");
  if (other.status != 200 && other.status != 404 && other.status != 405) std::abort();

  // A head is read within the bytes, with views into them, or refused with one of its statuses.
  const HeadParse head = parse_request_head(bytes);
  if (head.state == HeadState::complete) {
    if (head.size == 0 || head.size > bytes.size() || head.size > MAX_HEAD_BYTES) std::abort();
    if (head.head.path.empty() || head.head.path.front() != '/') std::abort();
    if (head.head.content_length > MAX_BODY_BYTES) std::abort();
  } else if (head.state == HeadState::refused) {
    const int s = head.status;
    if (s != 400 && s != 411 && s != 413 && s != 414 && s != 431 && s != 505) std::abort();
  }
  check_cuts(bytes);
  check_cuts(stretched(bytes));
  return 0;
}
