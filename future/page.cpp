/*
 * Builds the two HTML pages of the future service, one std::string each: an error page for a
 * refused birth input, and a page of birthdays, milestones, weeks and a timeline for an accepted
 * one. Every helper appends one piece to a shared Appender, either through its << operator or by
 * writing characters into room(n) and handing the end pointer back to keep. render_future_page
 * computes FutureFacts once and gives the same facts to each section in the page's reading order.
 * The header that append_band opens is closed by append_birth, or by the error page's own heading,
 * which also opens <main>. append_tail closes <main>, and flush runs before the string is
 * returned.
 */
#include "future/page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "future/appender.h"
#include "future/calendar.h"
#include "future/escape.h"
#include "future/facts.h"
#include "future/weeks.h"

namespace quillora {

namespace {

// The report's line names, top line first, as the desktop shows them.

// "00:00:01"
char* put_clock(char* p, const CalendarFields& f) {
  // Each put_two writes its field as two digits, so the clock is always eight characters.
  p = Appender::put(Appender::put_two(p, f.hour), ':');
  p = Appender::put(Appender::put_two(p, f.minute), ':');
  return Appender::put_two(p, f.second);
}

// "2027-01-21T00:00:01"; the page writes some forty of these.
char* put_iso(char* p, const CalendarFields& f) {
  // The year goes out as two two-digit halves, 2027 as 20 then 27, so year 100 reads 0100 and the
  // stamp keeps its fixed width.
  p = Appender::put_two(Appender::put_two(p, f.year / 100), f.year % 100);
  p = Appender::put(Appender::put_two(Appender::put(p, '-'), f.month), '-');
  p = Appender::put(Appender::put_two(p, f.day), 'T');
  return put_clock(p, f);
}

// date stops after the date in words; date_and_clock adds a space and the eight-character clock.
enum class Shown { date, date_and_clock };

// What a milestone's <time> element carries for the script: its number and unit.
struct TimeData {
  std::int64_t count;
  std::size_t unit;
};

// The report's unit words as attribute values, escaped once (on first use:
// the words themselves are made when their own file starts).
std::string_view unit_attribute(std::size_t unit) {
  // unit must be below 7, the size of both arrays.
  static const std::array<std::string, 7> words = [] {
    std::array<std::string, 7> escaped;
    for (std::size_t i = 0; i < escaped.size(); ++i) append_escaped(escaped[i], UNIT_NAMES[i]);
    return escaped;
  }();
  return words[unit];
}

// A <time> element for the fields, its text the date in words, with the time
// of day after it when asked. Our own words; ICU's weekday names escaped.
void append_time(Appender& out, const CalendarFields& f, Shown shown, const TimeData* data = nullptr) {
  // room(40) covers the 16 characters of the opening tag text, the 19 of the ISO stamp and the
  // closing quote, 36 in all.
  out.keep(Appender::put(put_iso(Appender::put(out.room(40), "<time datetime=\""), f), '"'));
  // Only milestone times carry their count and unit as attributes.
  if (data) out << " data-count=\"" << data->count << "\" data-unit=\"" << unit_attribute(data->unit) << '"';
  out << '>';
  append_gregorian_markup(out, f);
  // room(16) fits the space, the eight-character clock and the seven characters of the closing tag
  // exactly.
  char* p = out.room(16);
  if (shown == Shown::date_and_clock) p = put_clock(Appender::put(p, ' '), f);
  out.keep(Appender::put(p, "</time>"));
}

// The same for v. A birth on the first or last day lies a second outside the
// range; the desktop counts from the clamped instant, and so does the page.
void append_time(Appender& out, DateTime v, Shown shown) {
  // When the clamped instant has no calendar fields, nothing is written, not even an empty
  // element.
  if (const auto f = datetime_to_fields(clamp_datetime(v))) append_time(out, *f, shown);
}

void append_countdown(Appender& out, std::int64_t seconds) {
  // A moment already past shows as zeros rather than negative numbers; 90061 seconds, for example,
  // reads 1天 1时 1分 1秒.
  if (seconds < 0) seconds = 0;
  out << seconds / SECONDS_PER_DAY << "天 " << seconds / 3600 % 24 << "时 " << seconds / 60 % 60 << "分 "
      << seconds % 60 << "秒";
}

// 1100000000 -> "11亿", 13000 -> "1.3万"; nothing when no short reading helps.
void append_chinese_reading(Appender& out, std::int64_t n) {
  constexpr std::int64_t YI = 100000000, WAN = 10000;
  const auto reading = [&out](std::int64_t whole, std::int64_t tenth, std::string_view unit) {
    out << " <span class=\"reading\">（" << whole;
    if (tenth >= 0) out << '.' << tenth;
    out << unit << "）</span>";
  };
  // Whole units are tried before tenths, so 20000 reads 2万 rather than 2.0万; 150000000 gives 1.5亿,
  // and 12345 matches no case and adds nothing.
  if (n >= YI && n % YI == 0) return reading(n / YI, -1, "亿");
  if (n >= YI && n % (YI / 10) == 0) return reading(n / YI, n / (YI / 10) % 10, "亿");
  // The 万 readings stop below one 亿, where the 亿 cases above take over.
  if (n >= WAN && n < YI && n % WAN == 0) return reading(n / WAN, -1, "万");
  if (n >= WAN && n < YI && n % (WAN / 10) == 0) return reading(n / WAN, n / (WAN / 10) % 10, "万");
}

void append_head(Appender& out, std::string_view title) {
  out <<
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n<title>";
  // The title is escaped like every other text placed between tags.
  append_escaped(out, title);
  out <<
      "</title>\n<link rel=\"icon\" type=\"image/png\" href=\"/quillora/clock.png\">\n"
      "<link rel=\"stylesheet\" href=\"/quillora/future.css\">\n"
      "<script src=\"/quillora/future.js\" defer></script>\n</head>\n<body>\n";
}

void append_band(Appender& out) {
  out <<
      "<header class=\"band\">\n<img class=\"clock\" src=\"/quillora/clock.png\" alt=\"\" width=\"120\" "
      "height=\"120\">\n<div class=\"band-text\">\n";
}

void append_form(Appender& out, std::string_view value) {
  out <<
      "<section class=\"try\" aria-labelledby=\"try-heading\">\n<h2 id=\"try-heading\">换一个日期</h2>\n"
      "<form id=\"try\" action=\"/quillora/future.php\" method=\"get\">\n"
      "<label for=\"date_time\">出生日期，8 位数字，如 19860121</label>\n"
      "<div class=\"row\"><input id=\"date_time\" name=\"date_time\" type=\"text\" inputmode=\"numeric\" "
      "maxlength=\"8\" autocomplete=\"off\" value=\"";
  // The value goes inside a quoted attribute and is escaped for that.
  append_escaped(out, value);
  out << "\">\n<button type=\"submit\">开始计算</button></div>\n</form>\n</section>\n";
}

void append_tail(Appender& out) { out << "</main>\n</body>\n</html>\n"; }

void append_birth(Appender& out, const BirthInput& in, const LunarDate& lunar) {
  out << "<section id=\"birth\">\n<p class=\"caption\">你的出生日期</p>\n<h1>";
  // birth must hold a value here, as value() is called on it.
  append_time(out, in.birth.value(), Shown::date);
  out << "</h1>\n<p class=\"lunar\">农历 ";
  append_escaped(out, lunar.text);
  if (!lunar.zodiac.empty()) {
    out << " · 属";
    append_escaped(out, lunar.zodiac);
  }
  // Closes the text block and header that append_band opened and opens <main>, which append_tail
  // closes, so this call must come between those two.
  out << "</p>\n</section>\n</div>\n</header>\n<main>\n";
}

// Whose clock the counts and countdowns below were read from. The script
// asks for the page again at the visitor's own clock and puts this in too.
void append_present_note(Appender& out, const PagePresent& present) {
  const DateTime at = present.at;
  out << "<p class=\"caption\" id=\"present-note\" data-clock=\"";
  // data-clock tells the script whose clock the counts were read from.
  out << (present.visitor ? "visitor" : "server");
  out << "\">";
  if (present.visitor) {
    out << "此刻的计数和倒计时按你电脑上的时间 ";
    append_time(out, at, Shown::date_and_clock);
    out << " 算，和桌面程序那一刻在你电脑上显示的一样。";
  } else {
    out << "此刻的计数和倒计时按服务器所在时区（";
    append_escaped(out, present.zone);
    out << "）的时间 ";
    append_time(out, at, Shown::date_and_clock);
    out << " 算；你那里的时间不同时，桌面程序此刻显示的数也会不同。";
  }
  out << "</p>\n";
}

void append_next_birthday(Appender& out, const std::optional<BirthdayFact>& birthday, DateTime present) {
  out << "<section id=\"next-birthday\" aria-labelledby=\"birthday-heading\">\n<h2 id=\"birthday-heading\">下一个生日</h2>\n";
  // A birthday that cannot be found is reported as lying beyond 9999, and the section is still
  // closed.
  if (!birthday) {
    out << "<p>9999 年以后的生日，这里算不了。</p>\n</section>\n";
    return;
  }
  out << "<p>";
  append_time(out, birthday->at, Shown::date);
  out << "，你满 " << birthday->age << " 岁。";
  if (birthday->in_march) out << "（那一年没有 2 月 29 日，生日算在 3 月 1 日。）";
  out << "</p>\n<p class=\"caption\">还有</p>\n<p class=\"countdown\" id=\"birthday-countdown\">";
  // The countdown is the whole-second gap between the birthday's first second and the present's.
  append_countdown(out, second_of(birthday->at) - second_of(present));
  out << "</p>\n</section>\n";
}

void append_lunar_birthday(Appender& out, const FutureFacts& facts) {
  out << "<section id=\"lunar-birthday\" aria-labelledby=\"lunar-heading\">\n<h2 id=\"lunar-heading\">下一个农历生日</h2>\n";
  if (!facts.lunar_birthday) {
    out << "<p>9999 年以后的农历生日，这里算不了。</p>\n</section>\n";
    return;
  }
  out << "<p>农历 ";
  append_escaped(out, facts.lunar_birthday->date.text);
  out << "，公历 ";
  append_time(out, facts.lunar_birthday->at, Shown::date);
  out << "。</p>\n";
  const LunarDate& lunar = facts.birth_lunar;
  // Both notes appear together for a birth on the thirtieth of a leap month.
  if (lunar.leap_month) {
    out << "<p class=\"caption\">你生在闰月：有这个闰月的年份过闰月，没有的年份过同一个月份数的平月。</p>\n";
  }
  if (lunar.day == 30) {
    out << "<p class=\"caption\">你生在三十：只有二十九天的月份，生日算在这个月的最后一天（二十九）。</p>\n";
  }
  out << "</section>\n";
}

void append_milestones(Appender& out, const FutureFacts& facts, const PagePresent& page_present) {
  const DateTime present = page_present.at;
  out << "<section id=\"milestones\" aria-labelledby=\"milestones-heading\">\n<h2 id=\"milestones-heading\">里程碑</h2>\n";
  const auto& list = facts.milestones;
  // The nearest countdown appears only when the facts name a nearest milestone; otherwise only the
  // lists per unit follow.
  if (const auto& nearest = facts.nearest) {
    out << "<p class=\"caption\">离最近的里程碑 <span id=\"nearest-milestone\">";
    out << nearest->count << ' ' << UNIT_NAMES[nearest->unit];
    out << "</span> 还有</p>\n<p class=\"countdown\" id=\"milestone-countdown\">";
    append_countdown(out, nearest->second - second_of(present));
    out << "</p>\n";
  }
  const bool started = facts.started;
  // Before the birth on the page's clock there are no counts, so the line of counts for each unit
  // is left out and this sentence says why.
  if (!started) {
    out << (page_present.visitor ? "<p class=\"caption\">按你电脑上的时间你还没出生，所以这里不显示此刻的计数。</p>\n"
                                : "<p class=\"caption\">按服务器所在时区的时间你还没出生，所以这里不显示此刻的计数。</p>\n");
  }
  // One index runs through the whole list across all units, so facts.milestones must be grouped by
  // unit in ascending unit order; the inner loop stops at the first entry of another unit.
  std::size_t i = 0;
  for (std::size_t unit = 0; unit < UNIT_NAMES.size(); ++unit) {
    const std::string_view name = UNIT_NAMES[unit];
    out << "<h3>" << name << "</h3>\n";
    if (started) out << "<p class=\"caption\">此刻 " << static_cast<std::int64_t>(facts.counts[unit]) << ' ' << name << "</p>\n";
    out << "<ul>\n";
    bool any = false;
    for (; i < list.size() && list[i].unit == unit; ++i) {
      const Milestone& m = list[i];
      out << (m.celebrated ? "<li class=\"celebrated\">" : "<li>") << "<span class=\"count\">" << m.count << ' ' << name
          << "</span>";
      append_chinese_reading(out, m.count);
      out << ' ';
      const TimeData data{m.count, unit};
      append_time(out, fields_of_second(m.second), Shown::date_and_clock, &data);
      out << "</li>\n";
      any = true;
    }
    // A unit with nothing left to reach before the end of 9999 still gets its list, with one line
    // saying so.
    if (!any) out << "<li>9999 年以前不会再到整数。</li>\n";
    out << "</ul>\n";
  }
  out << "</section>\n";
}

void append_weeks(Appender& out, const BirthInput& in, const FutureFacts& facts, DateTime present) {
  out << "<section id=\"weeks\" aria-labelledby=\"weeks-heading\">\n<h2 id=\"weeks-heading\">一生的周</h2>\n";
  std::vector<std::int64_t> seconds;
  // Room for both lists, so the seconds of passed and upcoming milestones fit without growing the
  // vector.
  seconds.reserve(facts.passed.size() + facts.milestones.size());
  for (const Milestone& m : facts.passed) seconds.push_back(m.second);
  for (const Milestone& m : facts.milestones) seconds.push_back(m.second);
  append_weeks_figure(out.flushed(), life_in_weeks(in, present, seconds));
  out << "</section>\n";
}

// The milestones in time order, from the birth to the last one listed below:
// behind the present, the present itself, then those ahead, the next one named.
void append_timeline(Appender& out, const BirthInput& in, const FutureFacts& facts, const PagePresent& page_present) {
  out << "<section id=\"timeline\" aria-labelledby=\"timeline-heading\">\n<h2 id=\"timeline-heading\">时间线</h2>\n"
         "<ol class=\"timeline\">\n";
  // The present's line goes either before or after the birth, depending on whether the birth has
  // begun on this clock.
  auto now_item = [&out, &page_present] {
    out << "<li class=\"now\"><span class=\"what\">此刻</span> ";
    append_time(out, page_present.at, Shown::date_and_clock);
    out << "</li>\n";
  };
  // A birth still ahead on this clock (a visitor east of the server) comes after the present.
  if (!facts.started) now_item();
  out << (facts.started ? "<li class=\"past\">" : "<li class=\"ahead\">");
  out << "<span class=\"what\">出生</span> ";
  append_time(out, in.birth.value(), Shown::date_and_clock);
  out << "</li>\n";
  auto item = [&out](const Milestone& m, std::string_view cls, std::string_view tag) {
    out << "<li class=\"" << cls << "\"><span class=\"what\">" << m.count << ' ' << UNIT_NAMES[m.unit] << "</span>";
    if (!tag.empty()) out << " <span class=\"tag\">" << tag << "</span>";
    out << ' ';
    append_time(out, fields_of_second(m.second), Shown::date_and_clock);
    out << "</li>\n";
  };
  for (const Milestone& m : facts.passed) item(m, "past", "已过");
  if (facts.started) now_item();
  // A copy is sorted because facts.milestones is grouped by unit; the stable sort keeps the unit
  // order among milestones of the same second.
  std::vector<Milestone> ahead = facts.milestones;
  std::stable_sort(ahead.begin(), ahead.end(), earlier);
  // ahead.front() is read only inside this loop, so the vector is never empty when it is read.
  for (const Milestone& m : ahead) {
    const bool next = m.second == ahead.front().second;  // numbers reached in the same second are all next
    item(m, next ? "next" : "ahead", next ? "下一个" : "");
  }
  out << "</ol>\n</section>\n";
}

// The link to the calendar file: the same birth; the script adds the visitor's zone and clock.
void append_calendar_link(Appender& out, const BirthInput& in) {
  constexpr std::string_view HEX = "0123456789ABCDEF";
  out << "<section id=\"calendar\" aria-labelledby=\"calendar-heading\">\n<h2 id=\"calendar-heading\">放进日历</h2>\n"
         "<p><a id=\"calendar-link\" href=\"/quillora/future.ics?date_time=";
  // Every byte other than an ASCII letter or digit is percent-encoded in upper-case hex, so '-'
  // becomes %2D, and each byte of a multi-byte UTF-8 character is encoded on its own.
  for (const char c : in.box) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      out << c;
    } else {
      out << '%';
      out << HEX[b >> 4];
      out << HEX[b & 15];
    }
  }
  out << "\" download>下载日历文件（.ics）</a></p>\n"
         "<p class=\"caption\">文件里有还没到的里程碑和下一个生日、下一个农历生日，每个在桌面程序的报告第一次显示它的那一秒，"
         "提前一天提醒。重复导入不会多出事件。</p>\n</section>\n";
}

void append_rules(Appender& out) {
  out <<
      "<section class=\"rules\" aria-labelledby=\"rules-heading\">\n<h2 id=\"rules-heading\">怎么算的</h2>\n<ul>\n"
      "<li>和桌面程序的结果页一样计数：从出生那天的 0 时 0 分 1 秒算起；年和月在日历换年、换月时加一，不等生日。"
      "每个时刻是桌面程序的报告第一次显示那个数的那一秒，是钟表上的时间，不分时区：桌面程序在哪台电脑上运行，"
      "就在那台电脑的时钟走到这一刻时第一次显示那个数。</li>\n"
      "<li>整数：比现在的数大、至少是 10、末尾是 0、最多两位有效数字的下一个数，例如 12313 天之后是 13000 天，"
      "1063879203 秒之后是 1100000000 秒。另列几个值得纪念的数：100 年、1000 月、1000 和 5000 周、"
      "1 万、2 万、3 万天、10 万和 50 万小时、1000 万到 3000 万分钟、10 亿到 30 亿秒。9999 年底以前到不了的数不列。</li>\n"
      "<li>2 月 29 日出生：平年的生日是 3 月 1 日，和桌面程序的年龄行一样。</li>\n"
      "<li>农历生日（ICU 的农历）：生在闰月的，有这个闰月的年份过闰月，没有的年份过同一月份数的平月；"
      "生在三十的，遇到只有二十九天的月份就过这个月的最后一天。</li>\n"
      "</ul>\n</section>\n";
}

// The Chinese sentence naming what is wrong with a refused input.
std::string problem_sentence(const BirthInput& in, std::size_t occurrences) {
  const std::string example = "请输入 8 位数字的出生日期，例如 19860121。";
  // Each verdict maps to one sentence; an accepted input has none, and a value outside the listed
  // enumerators falls through to the empty string at the end.
  switch (in.verdict) {
    case Verdict::accepted: return {};
    case Verdict::missing: return "网址里没有出生日期（date_time）。" + example;
    case Verdict::repeated:
      return "网址里的出生日期（date_time）出现了 " + std::to_string(occurrences) + " 次，只能有一个。";
    case Verdict::bad_escape: return "网址里的日期编码残缺：“%” 后面应是两位十六进制数字。" + example;
    case Verdict::nul: return "日期里有空字符（%00），这不是日期。" + example;
    case Verdict::too_long: return "日期太长了：出生日期只有 8 位数字。" + example;
    case Verdict::empty: return "没有输入日期。" + example;
    case Verdict::minus: return "日期里有减号“-”：只要 8 位数字，不要分隔符，例如 19860121。";
    case Verdict::space: return "日期里有空格：只要 8 位数字，例如 19860121。";
    case Verdict::letter: return "日期里有字母：只要 8 位数字，例如 19860121。";
    case Verdict::fullwidth_digit: return "日期里有全角数字：请用半角数字 0-9，例如 19860121。";
    case Verdict::chinese: return "日期里有汉字：只要 8 位数字，例如 19860121。";
    case Verdict::other_character: return "日期里有数字以外的字符：只要 8 位数字，例如 19860121。";
    case Verdict::too_few_digits:
      return "日期只有 " + std::to_string(in.digits) + " 位数字：出生日期要 8 位，年 4 位、月 2 位、日 2 位，例如 19860121。";
    case Verdict::too_many_digits:
      return "日期有 " + std::to_string(in.digits) + " 位数字，多了：出生日期要 8 位，例如 19860121。";
    case Verdict::year_too_early: return "年份太早了：这里只算公元 100 年到 9999 年的日期。";
    case Verdict::no_such_month: return "没有 " + std::to_string(in.month) + " 月：月份是 01 到 12。";
    case Verdict::no_such_day:
      // The month's real length comes from days_in_month, so 20230230 reads that February 2023 has
      // only 28 days.
      return std::to_string(in.year) + " 年 " + std::to_string(in.month) + " 月没有 " + std::to_string(in.day) +
             " 日：这个月只有 " + std::to_string(days_in_month(in.year, in.month)) + " 天。";
    case Verdict::in_future: return "这个出生日期还没有到：请输入今天或以前的日期。";
  }
  return {};
}

}  // namespace

std::string render_error_page(const BirthInput& in, std::size_t occurrences) {
  std::string page;
  page.reserve(4096);
  Appender out(page);
  append_head(out, "生逢何时 · 日期有误");
  append_band(out);
  // With no birth to show, the page closes the band itself and opens <main> for append_tail to
  // close.
  out << "<p class=\"caption\">生逢何时</p>\n<h1>看看你的未来</h1>\n</div>\n</header>\n<main>\n";
  out << "<section class=\"problem\" aria-labelledby=\"problem-heading\">\n<h2 id=\"problem-heading\">日期有误</h2>\n";
  out << "<p id=\"error\" role=\"alert\">";
  append_escaped(out, problem_sentence(in, occurrences));
  out << "</p>\n<p class=\"caption\">你输入的是</p>\n<p><code id=\"input-echo\">";
  // The raw input is echoed escaped, and the form below starts empty.
  append_escaped(out, in.shown);
  out << "</code></p>\n</section>\n";
  append_form(out, "");
  append_tail(out);
  // flush must run before page is returned, or text still held by the Appender would be missing
  // from it.
  out.flush();
  return page;
}

std::string render_future_page(const BirthInput& in, const PagePresent& page_present) {
  // The facts are computed once against the page's present and shared by every section below.
  const FutureFacts facts = future_facts(in, page_present.at);
  std::string page;
  page.reserve(16384);
  Appender out(page);
  append_head(out, "生逢何时 · 未来");
  append_band(out);
  // The sections go out in reading order; append_birth must follow append_band, since it closes
  // the header that append_band opens.
  append_birth(out, in, facts.birth_lunar);
  append_present_note(out, page_present);
  append_next_birthday(out, facts.birthday, page_present.at);
  append_lunar_birthday(out, facts);
  append_weeks(out, in, facts, page_present.at);
  append_timeline(out, in, facts, page_present);
  append_milestones(out, facts, page_present);
  append_calendar_link(out, in);
  append_rules(out);
  // The form is prefilled with the input as shown, so the visitor can edit it.
  append_form(out, in.shown);
  append_tail(out);
  out.flush();
  return page;
}

}  // namespace quillora
