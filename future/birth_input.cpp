#include "future/birth_input.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdio>

#include "app/rules/report.h"
#include "text/codepage.h"

namespace quillora {

namespace {

icu::UnicodeString from_utf8(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

// Controls would vanish or act on the page: C0 controls and DEL show as their
// Unicode pictures (NUL as U+2400), other invisible or direction-changing
// characters as [U+XXXX].
void append_visible(std::string& out, UChar32 c) {
  if (c >= 0x20 && c < 0x7F) {  // printable ASCII, a date's digits among it: itself
    out += static_cast<char>(c);
    return;
  }
  icu::UnicodeString one;
  if (c < 0x20) {
    one.append(static_cast<UChar32>(0x2400 + c));
  } else if (c == 0x7F) {
    one.append(static_cast<UChar32>(0x2421));
  } else if (u_charType(c) == U_CONTROL_CHAR || u_charType(c) == U_FORMAT_CHAR || u_charType(c) == U_LINE_SEPARATOR ||
             u_charType(c) == U_PARAGRAPH_SEPARATOR) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "[U+%04X]", static_cast<unsigned>(c));
    out += buf;
    return;
  } else {
    one.append(c);
  }
  one.toUTF8String(out);
}

std::string shown_text(const icu::UnicodeString& s) {
  std::string out;
  std::size_t count = 0;
  for (std::int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    if (count++ == SHOWN_CHARACTERS) {
      out += "…";
      break;
    }
    append_visible(out, s.char32At(i));
  }
  return out;
}

Verdict character_problem(const icu::UnicodeString& s) {
  bool minus = false, space = false, letter = false, fullwidth = false, han = false, other = false;
  for (std::int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    const UChar32 c = s.char32At(i);
    if (c >= '0' && c <= '9') continue;
    if (c == '-' || c == 0xFF0D || c == 0x2212) {
      minus = true;
    } else if (u_isUWhiteSpace(c)) {
      space = true;
    } else if (c >= 0xFF10 && c <= 0xFF19) {
      fullwidth = true;
    } else if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) {
      han = true;
    } else if (u_isalpha(c)) {
      letter = true;
    } else {
      other = true;
    }
  }
  if (minus) return Verdict::minus;
  if (space) return Verdict::space;
  if (letter) return Verdict::letter;
  if (fullwidth) return Verdict::fullwidth_digit;
  if (han) return Verdict::chinese;
  if (other) return Verdict::other_character;
  return Verdict::accepted;  // digits only
}

std::int32_t number_of(std::string_view digits) {
  std::int32_t n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

// Why eight ASCII digits were refused, or accepted when they name a real day.
Verdict eight_digit_problem(BirthInput& in) {
  in.year = number_of(in.box.substr(0, 4));
  in.month = number_of(in.box.substr(4, 2));
  in.day = number_of(in.box.substr(6, 2));
  if (in.year < 100) return Verdict::year_too_early;
  if (in.month < 1 || in.month > 12) return Verdict::no_such_month;
  if (in.day < 1 || in.day > days_in_month(in.year, in.month)) return Verdict::no_such_day;
  return Verdict::accepted;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
  return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_ARGUMENT_ERROR;
}

BirthInput read_birth_input(const DateQuery& query, DateTime present) {
  BirthInput in;
  const bool utf8 = is_utf8(query.value);
  // Bytes that are no code page 936 character show as U+FFFD.
  const icu::UnicodeString text = from_utf8(utf8 ? query.value : utf8_from_cp936(query.value));
  in.shown = shown_text(text);
  // A character the box cannot hold as it is (U+FEFF, U+200B, U+202E and other
  // invisible ones among them) makes a text that is never the box's text.
  const Converted box = utf8 ? convert_to_cp936(query.value) : Converted{std::string(query.value), 0};
  in.box = box.text;
  const bool box_holds_text = box.exact();
  for (const char c : in.box) in.digits += (c >= '0' && c <= '9') ? 1 : 0;

  switch (query.problem) {
    case QueryProblem::missing: in.verdict = Verdict::missing; return in;
    case QueryProblem::repeated: in.verdict = Verdict::repeated; return in;
    case QueryProblem::bad_escape: in.verdict = Verdict::bad_escape; return in;
    case QueryProblem::nul: in.verdict = Verdict::nul; return in;
    case QueryProblem::too_long: in.verdict = Verdict::too_long; return in;
    case QueryProblem::none: break;
  }
  if (query.value.empty()) {
    in.verdict = Verdict::empty;
    return in;
  }
  const bool digits_only = in.digits == static_cast<std::int32_t>(in.box.size());
  // Eight digits also give the year, month and day the page names.
  const Verdict eight_digits = digits_only && in.box.size() == 8 ? eight_digit_problem(in) : Verdict::accepted;
  if (box_holds_text && in.box.size() <= 框长度上限 && 日期被接受(in.box)) {
    in.birth = 出生时刻(in.box);
    in.verdict = day_of(*in.birth) > day_of(present) + 1 ? Verdict::in_future : Verdict::accepted;
    return in;
  }
  // Refused: name the first thing a person would have to change.
  in.verdict = character_problem(text);
  if (in.verdict != Verdict::accepted) return in;
  if (!box_holds_text) {
    in.verdict = Verdict::other_character;
    return in;
  }
  if (in.box.size() < 8) {
    in.verdict = Verdict::too_few_digits;
  } else if (in.box.size() > 框长度上限) {
    in.verdict = Verdict::too_many_digits;
  } else {
    // Digits only, eight of them: the desktop refused them even where they name a day.
    in.verdict = eight_digits == Verdict::accepted ? Verdict::no_such_day : eight_digits;
  }
  return in;
}

}  // namespace quillora
