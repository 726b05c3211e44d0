#pragma once
// The HTML of the page: the birth date's future, or the sentence that says
// what is wrong with the input. Every text from the request reaches the
// markup through escape_html.
#include <string>

#include "datetime/datetime.h"
#include "future/birth_input.h"

std::string render_future_page(const BirthInput& input, DateTime present);
std::string render_error_page(const BirthInput& input);

// The Chinese sentence naming what is wrong with a refused input.
std::string problem_sentence(const BirthInput& input);

// "2027-01-21T00:00:01" for the datetime attribute.
std::string iso_text(DateTime v);
