/*
 * Turns a handler's Response into HTTP/1.1 bytes appended to a caller's buffer. append_response
 * writes the head through append_response_head, then the body unless the framing is for HEAD. The
 * head holds the status line with its reason_phrase, a Date the caller passes in (http_date makes
 * one from a time_t), the handler's headers in their order, then Content-Length and any Connection
 * header, which only the Framing decides.
 */
#include "future/http_response.h"

#include <array>
#include <cstdio>
#include <utility>

namespace quillora {

std::string_view reason_phrase(int status) {
  // The array's size must match the number of entries listed, so a new status needs both changed.
  static constexpr std::array<std::pair<int, std::string_view>, 13> PHRASES = {{
      {200, "OK"},
      {400, "Bad Request"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {411, "Length Required"},
      {413, "Content Too Large"},
      {414, "URI Too Long"},
      {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {503, "Service Unavailable"},
      {505, "HTTP Version Not Supported"},
  }};
  for (const auto& [code, phrase] : PHRASES) {
    if (code == status) return phrase;
  }
  return "Unknown";
}

std::string http_date(std::time_t t) {
  // Written out, not strftime: the names must be English whatever the locale.
  static constexpr std::array<const char*, 7> DAYS = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  // The reentrant form fills this local tm rather than a shared static one; if it fails, tm stays
  // zeroed and the text reads "Sun, 00 Jan 1900 00:00:00 GMT".
  gmtime_r(&t, &tm);
  char buf[40];
  // The % 7 and % 12 keep both table indexes in range whatever tm holds; a four-digit year gives
  // 29 characters, well inside buf.
  const int n = std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[tm.tm_wday % 7], tm.tm_mday,
                              MONTHS[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // A negative snprintf result, an encoding error, gives an empty date.
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void append_response_head(std::string& out, const Response& response, const Framing& framing, std::string_view date) {
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += reason_phrase(response.status);
  out += "\r\nDate: ";
  out += date;
  out += "\r\n";
  for (const auto& [name, value] : response.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  // This always carries the body's size, for HEAD as well, where the body itself is left out; a
  // handler header of the same name would be sent twice.
  out += "Content-Length: ";
  out += std::to_string(response.body.size());
  // close takes precedence: an HTTP/1.0 client being closed gets close, one kept alive gets
  // keep-alive, and a kept-open HTTP/1.1 client gets neither, since persistence is its default.
  if (framing.close) {
    out += "\r\nConnection: close";
  } else if (framing.http10) {
    out += "\r\nConnection: keep-alive";
  }
  out += "\r\n\r\n";
}

void append_response(std::string& out, const Response& response, const Framing& framing, std::string_view date) {
  append_response_head(out, response, framing, date);
  if (!framing.head_only) out += response.body;
}

}  // namespace quillora
