#pragma once
// What the date_time value holds and whether the desktop would accept it.
// The value is the desktop's date box byte for byte: code page 936 from the
// desktop programs, UTF-8 from a browser's form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "future/query.h"

namespace quillora {

enum class Verdict {
  accepted,
  missing,
  repeated,
  bad_escape,
  nul,
  too_long,
  empty,
  minus,
  space,
  letter,
  fullwidth_digit,
  chinese,
  other_character,
  too_few_digits,
  too_many_digits,
  year_too_early,   // eight digits, year before 0100
  no_such_month,
  no_such_day,
  in_future,
};

struct BirthInput {
  Verdict verdict = Verdict::missing;
  std::string shown;           // the value as UTF-8 for the page: controls made visible, long values cut
  std::string box;             // the value as code page 936 bytes
  std::int32_t digits = 0;     // how many ASCII digits it holds
  std::int32_t year = 0, month = 0, day = 0;  // read from eight digits, whether or not the day exists
  std::optional<DateTime> birth;  // 出生时刻 of the box text, when accepted
};

// At most this many characters of the value are shown back.
inline constexpr std::size_t SHOWN_CHARACTERS = 40;

// The desktop's own check (日期被接受 on the code page 936 bytes, and at most
// the box's eight bytes), then a birth no later than the day after the present's
// day: a visitor in a zone ahead of the server's may already have reached it.
BirthInput read_birth_input(const DateQuery& query, DateTime present);

// Whether bytes are well-formed UTF-8 (a browser's form); else they are code page 936.
bool is_utf8(std::string_view bytes);

}  // namespace quillora
