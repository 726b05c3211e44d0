#include "future/weeks.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/rules/report.h"
#include "future/appender.h"

namespace quillora {

namespace {

std::int64_t weeks_at(DateTime birth, DateTime at) {
  return static_cast<std::int64_t>(报告单项(birth, at, 周行));
}

// Picture units: a cell is 10 across, the grid starts right of the age labels.
constexpr int CELL = 10;
constexpr int LEFT = 40;
constexpr int TOP = 10;
// A year of age holds 52 or 53 weeks of the calendar; by the report's count,
// whose week also turns with the weekday of the birth, 51 to 54.
constexpr int COLUMNS = 54;

// 4696 -> "4,696"
void append_grouped(Appender& out, std::int64_t n) {
  char digits[24];
  const auto size = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0 && (size - i) % 3 == 0 && digits[i - 1] != '-') out << ',';
    out << digits[i];
  }
}

// "M40 10h530v10h-530z": the cells [from, to) of one row as one rectangle,
// some two hundred a page.
void append_row_rect(Appender& out, std::int64_t row, std::int64_t from, std::int64_t to) {
  const std::int64_t width = (to - from) * CELL;
  char* p = out.room(4 * 20 + 10);
  p = Appender::put(Appender::put(p, 'M'), LEFT + from * CELL);
  p = Appender::put(Appender::put(p, ' '), TOP + row * CELL);
  p = Appender::put(Appender::put(p, 'h'), width);
  p = Appender::put(Appender::put(p, "v10h-"), width);
  out.keep(Appender::put(p, 'z'));
}

// The rows' cells before the lived count, or from it on, as one <path>;
// nothing when there are none.
void append_part_path(Appender& out, const LifeInWeeks& w, std::int64_t lived, bool ahead) {
  const std::size_t opened = out.size();
  out << (ahead ? "<path class=\"weeks-ahead\" fill=\"url(#week-ahead)\" d=\""
                : "<path class=\"weeks-lived\" fill=\"url(#week-lived)\" d=\"");
  const std::size_t empty = out.size();
  for (std::int64_t row = 0; row < LIFE_YEARS; ++row) {
    const std::int64_t begin = w.row_start[static_cast<std::size_t>(row)];
    const std::int64_t end = w.row_start[static_cast<std::size_t>(row) + 1];
    const std::int64_t split = std::clamp(lived, begin, end);
    if (!ahead && split > begin) append_row_rect(out, row, 0, split - begin);
    if (ahead && end > split) append_row_rect(out, row, split - begin, end - begin);
  }
  if (out.size() == empty) {
    out.truncate(opened);
  } else {
    out << "\"/>\n";
  }
}

// Row and column of a cell.
std::pair<std::int64_t, std::int64_t> place(const LifeInWeeks& w, std::int64_t cell) {
  const auto next = std::upper_bound(w.row_start.begin(), w.row_start.end(), cell);
  const auto row = static_cast<std::int64_t>(next - w.row_start.begin()) - 1;
  return {row, cell - w.row_start[static_cast<std::size_t>(row)]};
}

// A ring on each milestone's week: "M cx cy m-3.5 0 a3.5 3.5 0 1 0 7 0 ...".
void append_marks(Appender& out, const LifeInWeeks& w) {
  if (w.marked.empty()) return;
  out << "<path class=\"week-marks\" d=\"";
  for (const std::int64_t cell : w.marked) {
    const auto [row, column] = place(w, cell);
    out << 'M' << LEFT + column * CELL + CELL / 2 << ' ' << TOP + row * CELL + CELL / 2
        << "m-3.5 0a3.5 3.5 0 1 0 7 0a3.5 3.5 0 1 0-7 0";
  }
  out << "\"/>\n";
}

// The picture's text alternative and its legend.
void append_caption(Appender& out, const LifeInWeeks& w, std::int64_t total, std::int64_t lived) {
  out << "<p id=\"weeks-alt\">你已经活了 ";
  append_grouped(out, w.lived);
  if (w.lived >= total) {
    out << " 周，超过了图里 " << LIFE_YEARS << " 年的 ";
    append_grouped(out, total);
    out << " 周：格子全部填满。";
  } else {
    // The share to a tenth of a percent, rounded down so a life never shows 100% early.
    const std::int64_t permille = total > 0 ? lived * 1000 / total : 0;
    out << " 周；按 " << LIFE_YEARS << " 年算，一生有 ";
    append_grouped(out, total);
    out << " 周，已经过了 " << permille / 10 << '.' << permille % 10 << "%。";
  }
  out << "</p>\n<p class=\"caption\">每行是一岁（从一个生日到下一个），每格是一周，和桌面程序的报告一样数周。"
         "<span class=\"key key-lived\"></span>已过的周，<span class=\"key key-ahead\"></span>还没到的周，"
         "<span class=\"key key-now\"></span>这一周，<span class=\"key key-mark\"></span>有里程碑的周。"
         "画 "
      << LIFE_YEARS << " 年，是因为按周画一生的图大多画 90 年：比多数人的寿命长，一眼又看得完。</p>\n";
}

// Where a birthday falls in its year: days after 1 January, and the second of its day.
struct BirthdayPlace {
  std::int64_t days;
  std::int32_t second;
};

// Row n starts at the week cell of the n-th birthday. The birthday by the age
// line's rule (29 February falls on 1 March in a common year) has the same
// month, day and time in every year of a kind: asked of the rule once for a
// leap year and once for a common one, placed in that year, then counted on
// from each 1 January.
void fill_rows(LifeInWeeks& w, const BirthInput& in) {
  const DateTime birth = in.birth.value();
  const std::int32_t birth_year = datetime_year(birth);
  std::optional<BirthdayPlace> in_kind[2];  // [0] common year, [1] leap year
  for (std::int32_t year = birth_year + 1; year <= birth_year + 8 && year <= 9999; ++year) {
    const bool leap = is_leap_year(year);
    if (in_kind[leap]) continue;
    const auto y = static_cast<std::uint16_t>(year);
    const auto january = datetime_from_fields(y, 1, 1, 0, 0, 0);
    const auto f = january ? datetime_to_fields(今年生日(in.box, *january)) : std::nullopt;
    if (!f) continue;
    // The month and day of the rule's answer, in this year: for a year of
    // fewer than four digits the rule's text names another year.
    const auto month = static_cast<std::uint16_t>(f->month);
    const auto day = datetime_from_fields(y, month, static_cast<std::uint16_t>(f->day), 0, 0, 0);
    if (!day) continue;
    in_kind[leap] = BirthdayPlace{day_of(*day) - day_of(*january), f->hour * 3600 + f->minute * 60 + f->second};
  }
  w.row_start[0] = 0;
  // 1 January of the row's year; a row past 9999 has no birthday and does not read it.
  const auto first = datetime_from_fields(static_cast<std::uint16_t>(birth_year + 1), 1, 1, 0, 0, 0);
  std::int64_t january = day_of(first.value_or(DATETIME_MAX));
  for (std::int32_t age = 1; age <= LIFE_YEARS; ++age) {
    const std::int32_t year = birth_year + age;
    const bool leap = year <= 9999 && is_leap_year(year);
    const auto& place = in_kind[leap];
    const std::int64_t before = w.row_start[static_cast<std::size_t>(age) - 1];
    std::int64_t start = before + 52;
    if (place && year <= 9999) {
      start = std::max(weeks_at(birth, datetime_of_day(january + place->days, place->second)), before + 1);
    }
    w.row_start[static_cast<std::size_t>(age)] = start;
    january += leap ? 366 : 365;
  }
}

}  // namespace

std::int64_t week_cell(DateTime birth, std::int64_t second) {
  return std::max(weeks_at(birth, datetime_of_second(second)), weeks_at(birth, datetime_of_second(second - 1)));
}

LifeInWeeks life_in_weeks(const BirthInput& in, DateTime present, const std::vector<std::int64_t>& milestone_seconds) {
  LifeInWeeks w;
  const DateTime birth = in.birth.value();
  fill_rows(w, in);
  w.lived = present >= birth ? std::max<std::int64_t>(0, weeks_at(birth, present)) : 0;
  w.marked.reserve(milestone_seconds.size());
  for (const std::int64_t s : milestone_seconds) {
    const std::int64_t cell = week_cell(birth, s);
    if (cell >= 0 && cell < w.total()) w.marked.push_back(cell);
  }
  std::sort(w.marked.begin(), w.marked.end());
  w.marked.erase(std::unique(w.marked.begin(), w.marked.end()), w.marked.end());
  return w;
}

void append_weeks_figure(std::string& page, const LifeInWeeks& w) {
  Appender out(page);
  const std::int64_t total = w.total();
  const std::int64_t lived = std::min(w.lived, total);
  out << "<figure class=\"weeks\">\n<svg id=\"weeks-picture\" role=\"img\" aria-labelledby=\"weeks-alt\" viewBox=\"0 0 "
      << LEFT + COLUMNS * CELL + 2 << ' ' << TOP + LIFE_YEARS * CELL + 2
      << "\" preserveAspectRatio=\"xMinYMin meet\">\n";
  // One cell drawn once; the rows are rectangles filled with it.
  out << "<defs><pattern id=\"week-lived\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
         "<rect class=\"cell-lived\" x=\"1\" y=\"1\" width=\"8\" height=\"8\"/></pattern>"
         "<pattern id=\"week-ahead\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
         "<rect class=\"cell-ahead\" x=\"1.5\" y=\"1.5\" width=\"7\" height=\"7\"/></pattern></defs>\n";
  append_part_path(out, w, lived, true);
  append_part_path(out, w, lived, false);
  append_marks(out, w);
  if (w.lived < total) {
    const auto [row, column] = place(w, w.lived);
    out << "<rect class=\"week-now\" x=\"" << LEFT + column * CELL << "\" y=\"" << TOP + row * CELL
        << "\" width=\"10\" height=\"10\"/>\n";
  }
  out << "<g class=\"week-ages\" aria-hidden=\"true\">";
  for (int age = 0; age < LIFE_YEARS; age += 10) {
    out << "<text x=\"" << LEFT - 4 << "\" y=\"" << TOP + age * CELL + 10 << "\">" << age;
    if (age == 0) out << "岁";
    out << "</text>";
  }
  out << "</g>\n</svg>\n<figcaption>\n";
  append_caption(out, w, total, lived);
  out << "</figcaption>\n</figure>\n";
}

}  // namespace quillora
