#pragma once
// Writing an answer as HTTP/1.1 bytes: status line, the handler's headers,
// the framing headers only this layer knows, then the body.
#include <ctime>
#include <string>
#include <string_view>

#include "future/handler.h"

namespace quillora {

struct Framing {
  bool head_only = false;  // HEAD: the length of the body, not the body
  bool close = false;      // the connection ends after this answer
  bool http10 = false;     // an HTTP/1.0 client kept alive must be told so
};

void append_response(std::string& out, const Response& response, const Framing& framing, std::string_view date);
// The same up to the blank line: the body follows, or not for HEAD.
void append_response_head(std::string& out, const Response& response, const Framing& framing, std::string_view date);

// "Fri, 01 Mar 2024 02:00:00 GMT", the Date header's form.
std::string http_date(std::time_t t);

// "Not Found" for 404; "Unknown" for a status this server never sends.
std::string_view reason_phrase(int status);

}  // namespace quillora
