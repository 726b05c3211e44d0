#pragma once
// Reading one HTTP/1.1 request head from the bytes a connection received: a
// strict reader of our own, since the page takes only GET and HEAD. Anything
// it cannot take for certain is refused with a status instead of guessed at,
// so a request's end is never read two ways (by a proxy and by us).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillora {

inline constexpr std::size_t MAX_TARGET_BYTES = 8192;  // a longer target is 414
// The request line without its CRLF: method and target can be long only by the target.
inline constexpr std::size_t MAX_REQUEST_LINE = MAX_TARGET_BYTES + 32;
inline constexpr std::size_t MAX_HEAD_BYTES = 16384;   // request line and headers; more is 431
inline constexpr std::size_t MAX_HEADERS = 64;         // more header lines are 431
inline constexpr std::uint64_t MAX_BODY_BYTES = 1024;  // the page reads no body; a larger one is 413

struct RequestHead {
  std::string_view method;  // as sent, case-sensitive
  std::string_view path;    // the target up to its first "?"
  std::string_view query;   // after the first "?", raw; empty without one
  bool http10 = false;      // HTTP/1.0: no Host needed, closed unless kept alive
  bool keep_alive = true;   // the client lets the connection stay open
  std::uint64_t content_length = 0;  // body bytes after the head, to be read and dropped
};

enum class HeadState { incomplete, complete, refused };

struct HeadParse {
  HeadState state = HeadState::incomplete;
  RequestHead head;       // views into the bytes given (complete only)
  std::size_t size = 0;   // bytes of the head with its blank line (complete only)
  int status = 0;         // the answer for a refused head: 400, 411, 413, 414, 431, 505
};

// The request head at the start of bytes. Incomplete while its blank line has
// not arrived and no limit is passed; refused as soon as a byte proves it bad.
HeadParse parse_request_head(std::string_view bytes);

}  // namespace quillora
