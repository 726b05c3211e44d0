#pragma once
// The HTML of the page: the birth date's future, or the sentence that says
// what is wrong with the input. Every text from the request reaches the
// markup through escape_html.
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "future/birth_input.h"

namespace quillora {

// The present a page counts at, and whose clock it was read from.
struct PagePresent {
  DateTime at;                     // wall-clock time
  std::string_view zone;           // the server's zone, named when `at` is the server's
  bool visitor = false;            // `at` is the visitor's own clock, sent by the page's script
};

std::string render_future_page(const BirthInput& input, const PagePresent& present);
// occurrences: how many date_time keys the query had, for a repeated one.
std::string render_error_page(const BirthInput& input, std::size_t occurrences);

}  // namespace quillora
