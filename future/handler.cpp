/*
 * Answers one request: unknown paths get 404, methods other than GET and HEAD get 405, static
 * files are served as stored, and the page and calendar paths read the present and the birth from
 * the query before writing either a calendar file or an HTML page. Every answer, refusals
 * included, is built by with_safety, so it carries the safety headers, a content type and a cache
 * rule. A missing server present stops the page and calendar paths with 503, but never the static
 * files.
 */
#include "future/handler.h"

#include <cstdlib>

#include "future/milestones.h"

#include "future/birth_input.h"
#include "future/facts.h"
#include "future/ics.h"
#include "future/page.h"
#include "future/present.h"
#include "future/query.h"
#include "future/static_files.h"

namespace quillora {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The safety headers come first, then Content-Type and Cache-Control; callers may append more
// after them, such as Allow or Content-Disposition.
Response with_safety(int status, std::string_view content_type, std::string_view cache, std::string body) {
  Response r;
  r.status = status;
  r.headers.reserve(safety_headers().size() + 3);  // room for the ones added below and by the caller
  r.headers = safety_headers();
  r.headers.emplace_back("Content-Type", content_type);
  r.headers.emplace_back("Cache-Control", cache);
  r.body = std::move(body);
  return r;
}

Response plain(int status, std::string_view text) {
  return with_safety(status, "text/plain; charset=utf-8", "no-store", std::string(text) + "\n");
}

// Zones lie between 12 hours behind UTC and 14 ahead: two wall clocks of the
// same moment differ by 26 hours at most, and an hour more allows for a
// clock set a little wrong. A time farther off is no one's present.
constexpr std::int64_t MAX_CLOCK_GAP = 27 * 3600;

// Falls back to the server's present, with visitor false, when the now value has any problem,
// cannot be read as a wall clock, or lies too far off. For example, a server time of 12:00 and a
// now of the next day's 16:00 differ by 28 hours, over the 27 allowed, so the server's time stays.
PagePresent page_present(std::string_view raw_query, DateTime server_present, std::string_view zone) {
  PagePresent p{server_present, zone, false};
  const DateQuery now = read_query_value(raw_query, "now");
  if (now.problem != QueryProblem::none) return p;
  const auto visitor = parse_iso_wall_clock(now.value);
  if (!visitor || std::llabs(second_of(*visitor) - second_of(server_present)) > MAX_CLOCK_GAP) return p;
  p.at = *visitor;
  p.visitor = true;
  return p;
}

}  // namespace

// Any status not listed, such as 500, is answered as 400, with the 400 text and the 400 status.
Response refusal(int status) {
  switch (status) {
    case 408: return plain(status, "408 请求发得太慢 Request Timeout");
    case 411: return plain(status, "411 请求体要有长度 Length Required");
    case 413: return plain(status, "413 请求体太大 Content Too Large");
    case 414: return plain(status, "414 网址太长 URI Too Long");
    case 431: return plain(status, "431 请求头太多或太大 Request Header Fields Too Large");
    case 503: return plain(status, "503 暂时无法回答 Service Unavailable");
    case 505: return plain(status, "505 只支持 HTTP/1.x HTTP Version Not Supported");
    default: return plain(400, "400 请求有误 Bad Request");
  }
}

const Headers& safety_headers() {
  static const Headers headers = {
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
       "form-action 'self'; base-uri 'none'; frame-ancestors 'none'"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Content-Type-Options", "nosniff"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  };
  return headers;
}

Response handle_request(std::string_view method, std::string_view path, std::string_view raw_query,
                        std::optional<DateTime> server_present, std::string_view zone) {
  const bool page = path == PAGE_PATH;
  const bool calendar = path == CALENDAR_PATH;
  const StaticFile* file = page || calendar ? nullptr : find_static_file(path);
  // The path is checked before the method, so an unknown path answers 404 whatever the method.
  if (!page && !calendar && !file) return plain(404, "404 没有这个页面 Not Found");
  if (method != "GET" && method != "HEAD") {
    Response r = plain(405, "405 只能用 GET 或 HEAD Method Not Allowed");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  // Static files need no present or query, and they may be cached for a day.
  if (file) {
    return with_safety(200, file->content_type, "public, max-age=86400",
                       std::string(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size()));
  }
  if (!server_present) return refusal(503);
  const PagePresent now = page_present(raw_query, *server_present, zone);
  const DateQuery query = read_date_query(raw_query);
  const BirthInput input = read_birth_input(query, now.at);
  // A calendar request whose date is refused gets no calendar file; it falls through to the same
  // HTML error page as the page path.
  if (calendar && input.verdict == Verdict::accepted) {
    // The zone the script names, else the server's; an unknown one is never written back.
    const DateQuery tz = read_query_value(raw_query, "tz");
    const std::string_view calendar_zone = tz.problem == QueryProblem::none && known_zone(tz.value) ? tz.value : zone;
    Response r = with_safety(200, "text/calendar; charset=utf-8", "no-store",
                             render_calendar(input, future_facts(input, now.at), now.at, calendar_zone));
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + calendar_file_name(input) + "\"");
    return r;
  }
  // A refused date gets the page's own answer, the calendar file's link too.
  std::string body = input.verdict == Verdict::accepted ? render_future_page(input, now)
                                                        : render_error_page(input, query.occurrences);
  return with_safety(200, "text/html; charset=utf-8", "no-store", std::move(body));
}

}  // namespace quillora
