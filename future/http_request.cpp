#include "future/http_request.h"

namespace quillora {

namespace {

constexpr std::size_t MAX_CONTENT_LENGTH_DIGITS = 18;  // fits std::uint64_t with room

HeadParse refuse(int status) {
  HeadParse p;
  p.state = HeadState::refused;
  p.status = status;
  return p;
}

bool is_tchar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!is_tchar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Visible ASCII and any byte of 0x80 and above (a raw UTF-8 address); no
// space, control character or DEL.
bool is_target(std::string_view s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return !s.empty();
}

bool is_field_value(std::string_view s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\t') || u == 0x7F) return false;
  }
  return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ci(std::string_view a, std::string_view lowercase) {
  if (a.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lowercase[i]) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

enum class LineEnd { none, crlf, bad, too_long };

// The line starting at pos, which with its CRLF may take `room` bytes: it ends
// in CRLF at `end` (the LF), or is still arriving, or is bad (a CR not before
// the LF, or a bare LF: such a line would be read differently elsewhere), or
// too long. The verdict is the one its bytes would get one at a time, so it
// never depends on how they were cut into reads.
LineEnd find_line(std::string_view bytes, std::size_t pos, std::size_t room, std::size_t& end) {
  const std::string_view w = bytes.substr(pos, room + 1);
  const std::size_t lf = w.find('\n');
  // The usual cases first: a whole line with room to spare, or the start of one.
  if (lf != std::string_view::npos) {
    if (lf > 0 && w[lf - 1] == '\r' && lf + 1 <= room && w.substr(0, lf - 1).find('\r') == std::string_view::npos) {
      end = pos + lf;
      return LineEnd::crlf;
    }
  } else if (w.size() + 2 <= room && w.find('\r') == std::string_view::npos) {
    return LineEnd::none;
  }
  for (std::size_t i = 0; i < w.size(); ++i) {
    const char c = w[i];
    const bool after_cr = i > 0 && w[i - 1] == '\r';
    if ((c == '\n') != after_cr) return LineEnd::bad;
    // Room for this byte and for what must still follow it: the CR and the LF.
    if (i + (c == '\n' ? 1 : c == '\r' ? 2 : 3) > room) return LineEnd::too_long;
    if (c == '\n') {
      end = pos + i;
      return LineEnd::crlf;
    }
  }
  return LineEnd::none;
}

// "GET /path?query HTTP/1.1" into head; 0 when it is sound, else the status.
int read_request_line(std::string_view line, RequestHead& head) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return 400;
  head.method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!is_token(head.method)) return 400;
  if (target.size() > MAX_TARGET_BYTES) return 414;
  if (!is_target(target)) return 400;
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
      version[5] > '9' || version[7] < '0' || version[7] > '9') {
    return 400;
  }
  if (version[5] != '1') return 505;
  head.http10 = version[7] == '0';
  // The absolute form ("http://host/path"), which a server must take too. The
  // host ends at the first "/", "?" or "#": what follows a "?" is the query of
  // the path "/", and a fragment is no part of a request.
  const std::size_t scheme = target.find("://");
  if (target.front() != '/' && scheme != std::string_view::npos &&
      (same_ci(target.substr(0, scheme), "http") || same_ci(target.substr(0, scheme), "https"))) {
    const std::size_t host_end = target.find_first_of("/?#", scheme + 3);
    if (host_end == std::string_view::npos || target[host_end] != '/') {
      head.path = "/";
      head.query = host_end != std::string_view::npos && target[host_end] == '?' ? target.substr(host_end + 1)
                                                                                   : std::string_view{};
      return 0;
    }
    target = target.substr(host_end);
  }
  if (target.front() != '/') return 400;
  const std::size_t question = target.find('?');
  head.path = target.substr(0, question);
  head.query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  return 0;
}

// What the header fields say about framing and the connection.
struct Fields {
  int hosts = 0;
  bool length_seen = false;
  bool transfer_encoding = false;
  bool close = false;
  bool keep_alive = false;
};

void read_connection_tokens(std::string_view value, Fields& f) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view token = trim(value.substr(0, comma));
    if (same_ci(token, "close")) f.close = true;
    if (same_ci(token, "keep-alive")) f.keep_alive = true;
    value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
  }
}

// One "Name: value" line; 0 when it is sound, else the status.
int read_field(std::string_view line, Fields& f, RequestHead& head) {
  // A line starting with white space would continue the one before: obsolete, and refused.
  if (line.front() == ' ' || line.front() == '\t') return 400;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return 400;
  const std::string_view name = line.substr(0, colon);  // "Name :" fails here: a space is no token character
  const std::string_view value = trim(line.substr(colon + 1));
  if (!is_token(name) || !is_field_value(value)) return 400;
  if (same_ci(name, "host")) {
    ++f.hosts;
  } else if (same_ci(name, "content-length")) {
    // One length, in digits only: a list, a sign or a second header could be
    // read another way by a proxy, and the body's end with it.
    if (f.length_seen || value.empty() || value.size() > MAX_CONTENT_LENGTH_DIGITS) return 400;
    f.length_seen = true;
    for (const char c : value) {
      if (c < '0' || c > '9') return 400;
      head.content_length = head.content_length * 10 + static_cast<std::uint64_t>(c - '0');
    }
  } else if (same_ci(name, "transfer-encoding")) {
    f.transfer_encoding = true;
  } else if (same_ci(name, "connection")) {
    read_connection_tokens(value, f);
  }
  return 0;
}

int check_fields(const Fields& f, RequestHead& head) {
  // HTTP/1.1 needs exactly one Host; two could name two sites.
  if (f.hosts > 1 || (f.hosts == 0 && !head.http10)) return 400;
  // A body sent in chunks is not read here: its length must be known up front.
  if (f.transfer_encoding) return f.length_seen ? 400 : 411;
  if (head.content_length > MAX_BODY_BYTES) return 413;
  head.keep_alive = head.http10 ? f.keep_alive && !f.close : !f.close;
  return 0;
}

}  // namespace

HeadParse parse_request_head(std::string_view bytes) {
  std::size_t pos = 0;
  // A client may send an empty line before the request; it is skipped.
  while (bytes.substr(pos, 2) == "\r\n" && pos < MAX_HEAD_BYTES) pos += 2;
  std::size_t end = 0;
  // The request line within its own limit and the head's; the nearer one names the status.
  const std::size_t head_room = MAX_HEAD_BYTES - pos;
  const bool line_nearer = MAX_REQUEST_LINE + 2 <= head_room;
  switch (find_line(bytes, pos, line_nearer ? MAX_REQUEST_LINE + 2 : head_room, end)) {
    case LineEnd::bad: return refuse(400);
    case LineEnd::too_long: return refuse(line_nearer ? 414 : 431);
    case LineEnd::none: return HeadParse{};
    case LineEnd::crlf: break;
  }
  HeadParse p;
  if (const int status = read_request_line(bytes.substr(pos, end - 1 - pos), p.head)) return refuse(status);
  pos = end + 1;
  Fields fields;
  for (std::size_t count = 0;; ++count) {
    switch (find_line(bytes, pos, MAX_HEAD_BYTES - pos, end)) {
      case LineEnd::bad: return refuse(400);
      case LineEnd::too_long: return refuse(431);
      case LineEnd::none: return HeadParse{};
      case LineEnd::crlf: break;
    }
    const std::string_view line = bytes.substr(pos, end - 1 - pos);
    pos = end + 1;
    if (line.empty()) break;
    if (count == MAX_HEADERS) return refuse(431);
    if (const int status = read_field(line, fields, p.head)) return refuse(status);
  }
  if (const int status = check_fields(fields, p.head)) return refuse(status);
  p.state = HeadState::complete;
  p.size = pos;
  return p;
}

}  // namespace quillora
