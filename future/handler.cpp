#include "future/handler.h"

#include "future/birth_input.h"
#include "future/page.h"
#include "future/query.h"
#include "future/static_files.h"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

Response with_safety(int status, std::string_view content_type, std::string_view cache, std::string body) {
  Response r;
  r.status = status;
  r.headers = safety_headers();
  r.headers.emplace_back("Content-Type", content_type);
  r.headers.emplace_back("Cache-Control", cache);
  r.body = std::move(body);
  return r;
}

Response plain(int status, std::string_view text) {
  return with_safety(status, "text/plain; charset=utf-8", "no-store", std::string(text) + "\n");
}

}  // namespace

const Headers& safety_headers() {
  static const Headers headers = {
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; form-action 'self'; "
       "base-uri 'none'; frame-ancestors 'none'"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Content-Type-Options", "nosniff"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  };
  return headers;
}

Response handle_request(std::string_view method, std::string_view path, std::string_view raw_query,
                        DateTime present) {
  const bool page = path == PAGE_PATH;
  const StaticFile* file = page ? nullptr : find_static_file(path);
  if (!page && !file) return plain(404, "404 没有这个页面 Not Found");
  if (method != "GET" && method != "HEAD") {
    Response r = plain(405, "405 只能用 GET 或 HEAD Method Not Allowed");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  if (file) {
    return with_safety(200, file->content_type, "public, max-age=86400",
                       std::string(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size()));
  }
  const BirthInput input = read_birth_input(read_date_query(raw_query), present);
  std::string body =
      input.verdict == Verdict::accepted ? render_future_page(input, present) : render_error_page(input);
  return with_safety(200, "text/html; charset=utf-8", "no-store", std::move(body));
}
