// The web page's pure functions: query decoding, the date check with its
// encodings, the round-number rule, escaping, the calendar words and the
// handler's answers. UTF-8 literals; code page 936 bytes are written as escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "future/appender.h"
#include "future/birth_input.h"
#include "future/calendar.h"
#include "future/escape.h"
#include "future/facts.h"
#include "future/handler.h"
#include "future/ics.h"
#include "future/http_request.h"
#include "future/milestones.h"
#include "future/options.h"
#include "future/page.h"
#include "future/query.h"
#include "future/weeks.h"
#include "app/rules/report.h"
#include "tests/table_sample.h"

using namespace quillora;

namespace {

// Builds a DateTime from calendar fields and dereferences the optional unchecked, so every date a
// test passes must be one datetime_from_fields accepts.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *datetime_from_fields(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                               static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                               static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s));
}

// Whole day number of that date's midnight, the form lunar_date and gregorian_text take; the cast
// drops nothing because midnight has no fraction.
std::int64_t day(int y, int mo, int d) { return static_cast<std::int64_t>(at(y, mo, d)); }

// The server's fixed present for most cases, a Friday, 13919 whole days and ten hours less a
// second after the 1986-01-21 00:00:01 birth the tests use.
const DateTime PRESENT = at(2024, 3, 1, 10, 0, 0);
// Passed as the server's zone; the body names it only when counting at the server's clock, which
// the visitor-clock test relies on.
constexpr std::string_view ZONE = "Asia/Shanghai";

// read_date_query reads only date_time: other keys are skipped even with broken escapes, the key
// may itself be percent-encoded, + turns into a space, and a second date_time is refused even with
// an equal value. On bad_escape the value is the undecoded text.
TEST(QueryDecoding, OneKeyStrictEscapes) {
  const struct {
    const char* raw;
    QueryProblem problem;
    const char* value;
    const char* why;
  } cases[] = {
      {"date_time=19860121", QueryProblem::none, "19860121", "the desktop's own address"},
      {"a=1&date_time=19860121&b=%zz", QueryProblem::none, "19860121", "other keys, even broken, are ignored"},
      {"date%5Ftime=1986", QueryProblem::none, "1986", "an encoded key is the same key"},
      {"date_time=%D6%D0%CE%C4", QueryProblem::none, "\xD6\xD0\xCE\xC4", "code page 936 bytes pass as bytes"},
      {"date_time=1986+01", QueryProblem::none, "1986 01", "a form's + is a space"},
      {"date_time=", QueryProblem::none, "", "empty value"},
      {"date_time", QueryProblem::none, "", "key without ="},
      {"", QueryProblem::missing, "", "no query"},
      {"date=19860121", QueryProblem::missing, "", "another key"},
      {"date_time=1&date_time=2", QueryProblem::repeated, "1", "repeated, even with equal values"},
      {"date_time=1986%2", QueryProblem::bad_escape, "1986%2", "escape cut by the end"},
      {"date_time=%G01986", QueryProblem::bad_escape, "%G01986", "not hex"},
      {"date_time=1986%0001", QueryProblem::nul, std::string("1986\0" "01", 7).c_str(), "NUL inside"},
  };
  for (const auto& c : cases) {
    const DateQuery q = read_date_query(c.raw);
    EXPECT_EQ(q.problem, c.problem) << c.why;
    if (c.problem != QueryProblem::nul) {
      EXPECT_EQ(q.value, c.value) << c.why;
    }
  }
}

TEST(QueryDecoding, OverlongIsRefusedBeforeDecoding) {
  // Exactly MAX_VALUE_BYTES digits pass and one more is too_long; a query over MAX_QUERY_BYTES is
  // too_long even when date_time itself is short and comes last, so the length of the whole query
  // is judged, not only the value's.
  EXPECT_EQ(read_date_query("date_time=" + std::string(MAX_VALUE_BYTES, '1')).problem, QueryProblem::none);
  EXPECT_EQ(read_date_query("date_time=" + std::string(MAX_VALUE_BYTES + 1, '1')).problem, QueryProblem::too_long);
  EXPECT_EQ(read_date_query("x=" + std::string(MAX_QUERY_BYTES, 'x') + "&date_time=1").problem,
            QueryProblem::too_long);
}

// next_round_number gives the next number above the count written as two significant digits and
// zeros: 12313 → 13000, 100 → 110, 990 → 1000. A count already round moves on (13000 → 14000), and
// 9, 0 and -1 all give 10.
TEST(RoundNumber, TwoSignificantDigitsThenZeros) {
  const struct {
    std::int64_t count, next;
    const char* why;
  } cases[] = {
      {12313, 13000, "the usual case"},
      {1063879203, 1100000000, "seconds"},
      {12999, 13000, "just below"},
      {13000, 14000, "a round count moves on"},
      {99, 100, "two digits roll over to three"},
      {999, 1000, "three digits roll over to four"},
      {990, 1000, "two significant digits at the top"},
      {100, 110, "three digits: steps of ten"},
      {57, 60, "two digits: the next ten"},
      {10, 20, "ten itself"},
      {9, 10, "one digit: ten"},
      {0, 10, "a birth today"},
      {-1, 10, "a birth tomorrow counts below zero"},
      {2999999999, 3000000000, "past 32 bits"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_round_number(c.count), c.next) << c.why;
}

// At the end of the range the report stops counting (9999-12-31 00:00:00):
// what it cannot reach is left out, and what is shown is still exact.
TEST(Milestones, ClampedRangeEnd) {
  // A birth one month before the range's end: milestones past DATETIME_MAX cannot be listed, and
  // each one that is listed is checked at its exact second.
  const DateTime birth = at(9999, 12, 1, 0, 0, 1);
  const DateTime present = at(9999, 12, 30, 12, 0, 0);
  const auto list = milestones_ahead(birth, present);
  ASSERT_FALSE(list.empty());
  for (const Milestone& m : list) {
    EXPECT_LE(m.second, second_of(DATETIME_MAX));
    // The milestone second is the first showing its count: the report equals the count there and
    // is below it one second earlier.
    EXPECT_EQ(报告计数(birth, datetime_of_second(m.second))[m.unit], static_cast<double>(m.count));
    EXPECT_LT(报告计数(birth, datetime_of_second(m.second - 1))[m.unit], static_cast<double>(m.count));
    EXPECT_GE(m.unit, 3u) << "no year, month or week line reaches a round number in the last month";
  }
}

// The week count dips for the one second of midnight starting the birth's
// weekday (2018-01-25, a Thursday: 10 weeks at Sunday 2018-04-01 00:00:00, 9
// again at Thursday 2018-04-05 00:00:00, 10 from 00:00:01). A week's
// milestone is the first second showing it, not the second after a dip: no
// day's first two seconds in the week before show the number already.
TEST(Milestones, WeeksAtTheFirstSecondNotAfterTheDip) {
  // Most rows search from the birth itself, so every week milestone of the whole future is
  // examined.
  const struct {
    DateTime birth, present;
    const char* why;
  } rows[] = {
      {at(2018, 1, 25, 0, 0, 1), at(2018, 1, 25, 0, 0, 1), "born on a Thursday, counted from the birth"},
      {at(2018, 1, 28, 0, 0, 1), at(2018, 1, 28, 0, 0, 1), "born on a Sunday: no dip, the count turns at 00:00:01"},
      {at(1963, 2, 8, 0, 0, 1), at(1963, 2, 8, 0, 0, 1), "5000 weeks later, across 1989's change of scale"},
      {at(1986, 1, 21, 0, 0, 1), PRESENT, "the page's own example, ahead of a present"},
      {at(1899, 12, 26, 0, 0, 1), at(1899, 12, 26, 0, 0, 1), "before day 0, where the days count back"},
  };
  for (const auto& r : rows) {
    std::size_t weeks = 0;
    for (const Milestone& m : milestones_ahead(r.birth, r.present)) {
      if (m.unit != 周行) continue;
      ++weeks;
      // The report's week count at an absolute second, turned back into a DateTime by
      // datetime_of_second.
      auto count = [&](std::int64_t s) { return 报告单项(r.birth, datetime_of_second(s), 周行); };
      EXPECT_EQ(count(m.second), static_cast<double>(m.count)) << r.why;
      // Checks midnight and the second after it on each day from eight days before the milestone's
      // day up to it: if either already showed the count, an earlier second would have been the
      // milestone. Seconds at or before the present are not checked.
      for (std::int64_t d = m.second / SECONDS_PER_DAY - 8; d * SECONDS_PER_DAY < m.second; ++d) {
        for (const std::int64_t s : {d * SECONDS_PER_DAY, d * SECONDS_PER_DAY + 1}) {
          if (s < m.second && s > second_of(r.present)) {
            EXPECT_LT(count(s), static_cast<double>(m.count)) << r.why << ": " << m.count << " weeks shown at " << s
                                                              << " already, before " << m.second;
          }
        }
      }
    }
    // At least two week milestones per row, so the checks above cannot pass by finding none.
    EXPECT_GE(weeks, 2u) << r.why;
  }
}

TEST(Escaping, EveryMarkupCharacter) {
  // escape_html turns < > & " ' into entities, the apostrophe as &#39;, and leaves multi-byte
  // UTF-8 untouched.
  EXPECT_EQ(escape_html("<script>alert('x')</script>"), "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;");
  EXPECT_EQ(escape_html("a\"b&c"), "a&quot;b&amp;c");
  EXPECT_EQ(escape_html("乙丑年"), "乙丑年");
}

// The page's buffered writer: pieces and numbers cross its buffer's end, a
// piece outgrows it, and a return to an earlier place reaches back into what
// was already handed to the page; the result is the plain string's.
TEST(Escaping, AppenderWritesWhatAStringWould) {
  std::string page, want;
  {
    // page is compared only after this block ends the Appender's lifetime, so everything it still
    // buffers must have reached page by then.
    Appender out(page);
    const std::string long_piece(5000, 'x');
    for (int i = 0; i < 700; ++i) {
      // Every 7th number is negative (i = 0 gives 0) and every 50th piece is the 5000-byte one
      // that must outgrow the buffer; the others are a three-byte UTF-8 character.
      const std::int64_t n = i % 7 == 0 ? -i : std::int64_t{i} * 997;
      out << "<p>" << n << ' ' << (i % 50 == 0 ? std::string_view(long_piece) : std::string_view("周"));
      want += "<p>" + std::to_string(n) + ' ' + (i % 50 == 0 ? long_piece : std::string("周"));
    }
    // Both int64 extremes; the magnitude of INT64_MIN does not fit in int64, so its digits cannot
    // come from negating it first.
    out << INT64_MIN << INT64_MAX;
    want += std::to_string(INT64_MIN) + std::to_string(INT64_MAX);
    // The raw path: room sets aside space, put writes 1986 and returns the end, put_two adds 7 as
    // the two digits 07 (hence 198607), and keep commits the bytes up to p.
    char* p = Appender::put_two(Appender::put(out.room(30), std::int64_t{1986}), 7);
    out.keep(p);
    want += "198607";
    const std::size_t mark = out.size();
    out << std::string_view(long_piece) << "gone";
    // Three bytes before the mark: drops the long piece, gone and the 607 of 198607, reaching back
    // into bytes the long piece has already pushed out to page.
    out.truncate(mark - 3);
    want.resize(want.size() - 3);
    // append_escaped writes the same entities as escape_html straight into the Appender.
    append_escaped(out, "<b>&'\"");
    want += "&lt;b&gt;&amp;&#39;&quot;";
  }
  EXPECT_EQ(page, want);
}

// Decodes the query and runs the birth check at PRESENT unless another present is given.
BirthInput check(std::string_view raw_query, DateTime present = PRESENT) {
  return read_birth_input(read_date_query(raw_query), present);
}

// The box takes eight digits YYYYMMDD of a real Gregorian date from year 100 on; every other kind
// of input gets its own verdict, Chinese in UTF-8 and in code page 936 alike, and the query's own
// problems become verdicts of the same name.
TEST(BirthCheck, DesktopRuleInBothEncodings) {
  const struct {
    const char* raw;
    Verdict verdict;
    const char* why;
  } cases[] = {
      {"date_time=19860121", Verdict::accepted, "ordinary"},
      {"date_time=20000229", Verdict::accepted, "29 February of a leap century"},
      {"date_time=19000229", Verdict::no_such_day, "1900 was a common year"},
      {"date_time=19990230", Verdict::no_such_day, "30 February"},
      {"date_time=19991301", Verdict::no_such_month, "month 13"},
      {"date_time=00990101", Verdict::year_too_early, "the desktop counts from year 100"},
      {"date_time=01000101", Verdict::accepted, "year 100 itself"},
      {"date_time=1986012", Verdict::too_few_digits, "seven digits"},
      {"date_time=198601211", Verdict::too_many_digits, "nine digits: more than the box holds"},
      {"date_time=", Verdict::empty, "empty"},
      {"date_time=1986-1-2", Verdict::minus, "the box lets a minus through"},
      {"date_time=-19860121", Verdict::minus, "a leading minus"},
      {"date_time=1986+0121", Verdict::space, "a space"},
      {"date_time=1986abcd", Verdict::letter, "letters"},
      {"date_time=%3Cscript%3E", Verdict::letter, "markup"},
      {"date_time=%E4%B8%80%E4%B9%9D", Verdict::chinese, "UTF-8 Chinese from a browser"},
      {"date_time=%D2%BB%BE%C5", Verdict::chinese, "the same characters as code page 936 from the desktop"},
      {"date_time=%EF%BC%91%EF%BC%99", Verdict::fullwidth_digit, "full-width digits"},
      {"date_time=1986%2F01", Verdict::other_character, "a slash"},
      {"date_time=%FF%FF", Verdict::other_character, "bytes that are neither encoding"},
      {"date_time=1&date_time=2", Verdict::repeated, "repeated key"},
      {"", Verdict::missing, "missing key"},
      {"date_time=%4", Verdict::bad_escape, "broken escape"},
      {"date_time=%00", Verdict::nul, "NUL"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.raw).verdict, c.verdict) << c.why << ": " << c.raw;
}

// Every character a browser can send, put before or inside the eight digits:
// none is accepted, and none vanishes from what the page shows back. The
// code page 936 conversion drops some invisible ones without a trace.
TEST(BirthCheck, NoCharacterVanishesBeforeTheCheck) {
  // Every Unicode scalar value, U+D800 to U+DFFF skipped because surrogates have no UTF-8 form, is
  // encoded by hand in one to four bytes below.
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string one;
    if (c < 0x80) {
      one = static_cast<char>(c);
    } else if (c < 0x800) {
      one = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      one = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      one = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
             static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    for (const std::string& value : {one + "19860121", "1986" + one + "0121"}) {
      // The DateQuery is built directly so the bytes reach the check with no decoding in between;
      // shown longer than eight bytes means the character was shown back alongside the eight
      // digits.
      const BirthInput in = read_birth_input(DateQuery{QueryProblem::none, value, 1}, PRESENT);
      if (in.verdict == Verdict::accepted) ADD_FAILURE() << "accepted with U+" << std::hex << std::uint32_t{c};
      if (in.shown.size() <= 8) ADD_FAILURE() << "U+" << std::hex << std::uint32_t{c} << " not shown back";
    }
  }
}

TEST(BirthCheck, FutureAllowsOneDayForZonesAhead) {
  // At 2024-03-01 10:00 the next day is accepted, since zones ahead of the server may have reached
  // it, and two days on is in_future.
  EXPECT_EQ(check("date_time=20240301").verdict, Verdict::accepted);   // today
  EXPECT_EQ(check("date_time=20240302").verdict, Verdict::accepted);   // already today east of the server
  EXPECT_EQ(check("date_time=20240303").verdict, Verdict::in_future);  // nowhere on earth yet
  EXPECT_EQ(check("date_time=99991231").verdict, Verdict::in_future);
}

TEST(BirthCheck, AcceptedBirthIsTheDesktopsInstant) {
  const BirthInput in = check("date_time=19860121");
  // An accepted date is the day's 00:00:01, not its midnight; box keeps the eight digits as typed.
  EXPECT_EQ(in.birth, at(1986, 1, 21, 0, 0, 1));
  EXPECT_EQ(in.box, "19860121");
}

// shown is the value decoded, code page 936 into UTF-8, and made visible: NUL, escape and delete
// as control pictures, a direction override as its code point in brackets, an undecodable byte as
// a replacement character.
TEST(InputEcho, ReadableAndVisible) {
  const struct {
    const char* raw;
    const char* shown;
    const char* why;
  } cases[] = {
      {"date_time=%D2%BB%BE%C5", "一九", "code page 936 decoded"},
      {"date_time=%E4%B8%80", "一", "UTF-8 kept"},
      {"date_time=19%0001", "19␀01", "NUL shown as a picture"},
      {"date_time=%1B%7F", "␛␡", "escape and delete"},
      {"date_time=%E2%80%AE1", "[U+202E]1", "a direction override is shown, not obeyed"},
      {"date_time=%81", "\xEF\xBF\xBD", "a lone lead byte becomes U+FFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.raw).shown, c.shown) << c.why;
  // Sixty digits are cut to SHOWN_CHARACTERS of them and an ellipsis.
  const std::string shown = check("date_time=" + std::string(60, '7')).shown;
  EXPECT_EQ(shown, std::string(SHOWN_CHARACTERS, '7') + "…") << "a long value is cut";
}

// lunar_date takes a day number from day(); the 2020-05-23 case falls in a leap month, so
// leap_month is true.
TEST(LunarCalendar, DatesFromIcu) {
  const struct {
    std::int64_t day;
    const char* text;
    const char* zodiac;
    bool leap;
  } cases[] = {
      {day(1986, 1, 21), "乙丑年腊月十二", "牛", false},
      {day(2020, 5, 23), "庚子年闰四月初一", "鼠", true},
      {day(2024, 2, 10), "甲辰年正月初一", "龙", false},
  };
  for (const auto& c : cases) {
    const LunarDate d = lunar_date(c.day);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.zodiac, c.zodiac);
    EXPECT_EQ(d.leap_month, c.leap);
  }
  EXPECT_EQ(gregorian_text(day(1986, 1, 21)), "1986年1月21日 星期二");
  EXPECT_EQ(gregorian_text(day(100, 1, 1)), "100年1月1日 星期五");  // proleptic Gregorian, no Julian switch
}

// The page composes the lunar text from ICU's names and its own table of the
// months ICU computed; ICU's formatter on ICU's calendar is the reference,
// every day of two centuries and a day every 9973 (some 27 years) across the whole range.
TEST(LunarCalendar, ComposedTextMatchesIcuFormatter) {
  // Counts every mismatch but reports only the first five, so one systematic error yields five
  // messages, not thousands.
  int mismatches = 0;
  auto compare = [&](std::int64_t d) {
    const std::string got = lunar_date(d).text;
    const std::string want = calendar_detail::lunar_text_by_formatter(d);
    if (got != want && ++mismatches <= 5) ADD_FAILURE() << gregorian_text(d) << ": " << got << " != " << want;
  };
  const std::int64_t first = day(1900, 1, 1), last = day(2100, 12, 31);
  for (std::int64_t d = first; d <= last; ++d) {
    // Within 1900 to 2100, in_table_sample picks the days by offset and span; beyond that, every
    // 9973rd day from 0100-03-01 to 9999-12-31 is compared.
    if (in_table_sample(d - first, last - first)) compare(d);
  }
  for (std::int64_t d = day(100, 3, 1); d <= day(9999, 12, 31); d += 9973) compare(d);
  EXPECT_EQ(mismatches, 0);
}

// next_lunar_birthday finds the next Gregorian day with the birth's lunar month and day: a
// leap-month birth uses the same-numbered ordinary month in years without the leap one, a 30th in
// a 29-day month falls on its last day, and past 9999 there is none.
TEST(LunarCalendar, NextLunarBirthdayRules) {
  const struct {
    std::int64_t birth, after, next;
    const char* why;
  } cases[] = {
      {day(1986, 1, 21), day(2024, 3, 1), day(2025, 1, 11), "腊月十二 of 甲辰"},
      {day(1986, 1, 21), day(2025, 1, 10), day(2025, 1, 11), "the day before"},
      {day(2020, 5, 23), day(2021, 1, 1), day(2021, 5, 12), "闰四月 falls in 四月 of a year without it"},
      {day(2019, 2, 4), day(2021, 6, 1), day(2022, 1, 31), "腊月三十 in a 29-day 腊月: its last day"},
      {day(2019, 2, 4), day(2020, 6, 1), day(2021, 2, 11), "腊月三十 in a 30-day 腊月"},
  };
  for (const auto& c : cases) {
    const auto next = next_lunar_birthday(lunar_date(c.birth), c.after);
    ASSERT_TRUE(next) << c.why;
    EXPECT_EQ(*next, c.next) << c.why << ": got " << gregorian_text(*next);
  }
  EXPECT_FALSE(next_lunar_birthday(lunar_date(day(1986, 1, 21)), day(9999, 6, 1))) << "past 9999";
}

// Method and path together: GET and HEAD on the page, script, style, image and calendar paths give
// 200, other methods there give 405, and any other path gives 404 whatever the method, traversal
// and trailing slash included.
TEST(Handler, PathsAndMethods) {
  const struct {
    const char* method;
    const char* path;
    int status;
  } cases[] = {
      {"GET", "/quillora/future.php", 200},   {"HEAD", "/quillora/future.php", 200},
      {"GET", "/quillora/future.js", 200},    {"GET", "/quillora/future.css", 200},
      {"GET", "/quillora/clock.png", 200},    {"POST", "/quillora/future.php", 405},
      {"DELETE", "/quillora/future.js", 405}, {"GET", "/quillora/", 404},
      {"GET", "/quillora/../etc/passwd", 404}, {"GET", "/quillora/future.php/", 404},
      {"POST", "/elsewhere", 404},            {"GET", "/quillora/future.ics", 200},
      {"HEAD", "/quillora/future.ics", 200},  {"PUT", "/quillora/future.ics", 405},
  };
  for (const auto& c : cases) {
    const Response r = handle_request(c.method, c.path, "date_time=19860121", PRESENT, ZONE);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    int safety = 0;
    // Each of the four header names adds one; a total of 4 for every case means error responses
    // carry them too.
    for (const auto& [name, value] : r.headers) {
      safety += name == "Content-Security-Policy" || name == "Referrer-Policy" || name == "X-Content-Type-Options" ||
                name == "Cache-Control";
      EXPECT_NE(name, "Set-Cookie");
    }
    EXPECT_EQ(safety, 4) << c.method << " " << c.path;
  }
}

TEST(Handler, NoClockNoCounting) {
  // A clock that cannot be read counts nothing: no page of some other instant.
  EXPECT_EQ(handle_request("GET", PAGE_PATH, "date_time=19860121", std::nullopt, ZONE).status, 503);
  EXPECT_EQ(handle_request("GET", CALENDAR_PATH, "date_time=19860121", std::nullopt, ZONE).status, 503);
  // Static files need no clock and are served without one.
  EXPECT_EQ(handle_request("GET", "/quillora/future.css", "", std::nullopt, ZONE).status, 200);
}

// Markup in plain, repeated, broken-escape and NUL-bearing values: the body must show the error
// block, none of the tags, and stay valid UTF-8.
TEST(Handler, MarkupInTheQueryNeverReachesThePage) {
  for (const char* raw : {"date_time=%3Cscript%3Ealert(1)%3C/script%3E", "date_time=%22%3E%3Cimg+src=x%3E",
                          "date_time=%3Cb%3E&date_time=%3Ci%3E", "date_time=%3Cb%3E", "date_time=%3C%25zz", "date_time='%00<"}) {
    const std::string body = handle_request("GET", PAGE_PATH, raw, PRESENT, ZONE).body;
    EXPECT_EQ(body.find("<script>"), std::string::npos) << raw;
    EXPECT_EQ(body.find("<img src=x"), std::string::npos) << raw;
    EXPECT_EQ(body.find("<b>"), std::string::npos) << raw;
    EXPECT_EQ(body.find("<i>"), std::string::npos) << raw;
    EXPECT_NE(body.find("id=\"error\""), std::string::npos) << raw;
    EXPECT_TRUE(is_utf8(body)) << raw;
  }
}

TEST(Page, MarksEveryMomentForTheScript) {
  const std::string body = handle_request("GET", PAGE_PATH, "date_time=19860121", PRESENT, ZONE).body;
  for (const char* id : {"id=\"birth\"", "id=\"next-birthday\"", "id=\"birthday-countdown\"", "id=\"lunar-birthday\"",
                         "id=\"milestones\"", "id=\"milestone-countdown\"", "<form id=\"try\"", "name=\"date_time\""}) {
    EXPECT_NE(body.find(id), std::string::npos) << id;
  }
  EXPECT_NE(body.find("<time datetime=\"2025-01-21T00:00:01\">2025年1月21日 星期二</time>，你满 39 岁"),
            std::string::npos);
  // next_round_number(13919) is 14000, the day count the coming milestone names.
  EXPECT_NE(body.find("data-count=\"14000\" data-unit=\"天\""), std::string::npos);  // 13919 days now
}

// Records a failure for a refused date, yet returns the input regardless.
BirthInput accepted(const char* date, DateTime present) {
  const BirthInput in = read_birth_input(read_date_query(std::string("date_time=") + date), present);
  EXPECT_EQ(in.verdict, Verdict::accepted) << date;
  return in;
}

// next_birthday gives the next 00:00:01 on the birth's month and day with the age reached: a 29
// February birth has 1 March in common years (in_march), the birthday's own midnight still
// precedes it, a birth in a coming year counts its first birthday as age 1, and past 9999 there is
// none.
TEST(Facts, NextBirthdayEdges) {
  const struct {
    const char* date;
    DateTime present, birthday;
    std::int32_t age;
    bool in_march;
    const char* why;
  } cases[] = {
      {"20000229", at(2025, 1, 1), at(2025, 3, 1, 0, 0, 1), 25, true, "29 February is 1 March in a common year"},
      {"20000229", at(2028, 2, 29), at(2028, 2, 29, 0, 0, 1), 28, false, "and 29 February in a leap year"},
      {"19860121", at(2025, 1, 21, 0, 0, 0), at(2025, 1, 21, 0, 0, 1), 39, false,
       "the birthday's own midnight is still before it"},
      {"19860121", at(2025, 1, 21, 0, 0, 1), at(2026, 1, 21, 0, 0, 1), 40, false, "from its 00:00:01 on, the next one"},
      {"20250101", at(2024, 12, 31, 23, 0, 0), at(2026, 1, 1, 0, 0, 1), 1, false,
       "born tomorrow east of the server, across the new year"},
      {"18800315", at(1890, 6, 1), at(1891, 3, 15, 0, 0, 1), 11, false, "before 1899-12-30"},
  };
  for (const auto& c : cases) {
    const auto got = next_birthday(accepted(c.date, c.present), c.present);
    ASSERT_TRUE(got) << c.why;
    EXPECT_EQ(got->at, c.birthday) << c.why;
    EXPECT_EQ(got->age, c.age) << c.why;
    EXPECT_EQ(got->in_march, c.in_march) << c.why;
  }
  EXPECT_FALSE(next_birthday(accepted("19860121", at(9999, 6, 1)), at(9999, 6, 1))) << "past 9999";
}

// The lunar birthday begins at its day's 00:00:01, on either side of 1899-12-30
// (where the encoding of a time of day changes sign).
TEST(Facts, LunarBirthdayAtItsFirstSecond) {
  // The lunar birthday falls at 00:00:01 of the day with the birth's lunar month and day; for the
  // 1880 birth it falls on 1891-03-14, a day before the Gregorian date.
  const struct {
    const char* date;
    DateTime present, want;
    const char* why;
  } cases[] = {
      {"19860121", at(2024, 3, 1), at(2025, 1, 11, 0, 0, 1), "腊月十二 of 甲辰"},
      {"19860121", at(2025, 1, 11, 0, 0, 0), at(2025, 1, 11, 0, 0, 1), "its own midnight is still before it"},
      {"19860121", at(2025, 1, 11, 0, 0, 1), at(2026, 1, 30, 0, 0, 1), "from its 00:00:01 on, the next one"},
      {"18800315", at(1890, 6, 1), at(1891, 3, 14, 0, 0, 1), "a day before 1899-12-30"},
  };
  for (const auto& c : cases) {
    const BirthInput in = accepted(c.date, c.present);
    // day_of gives the day number of an instant; month * 100 + day compares both lunar fields in
    // one value, since a day stays below 100.
    const auto got = next_lunar_birthday_after(lunar_date(day_of(*in.birth)), *in.birth, c.present);
    ASSERT_TRUE(got) << c.why;
    EXPECT_EQ(got->at, c.want) << c.why << ": got " << gregorian_text(day_of(got->at));
    const LunarDate birth = lunar_date(day_of(*in.birth)), then = lunar_date(day_of(got->at));
    EXPECT_EQ(then.month * 100 + then.day, birth.month * 100 + birth.day) << c.why << ": the same month and day";
    EXPECT_EQ(then.text, got->date.text) << c.why;
  }
}

// future_facts: nearest is the earliest milestone and lies after the present, started is set once
// the birth has come, and counts equal the report at the present.
TEST(Facts, NearestMilestoneAndPresentCounts) {
  const BirthInput in = accepted("19860121", PRESENT);
  const FutureFacts facts = future_facts(in, PRESENT);
  ASSERT_TRUE(facts.nearest);
  for (const Milestone& m : facts.milestones) EXPECT_LE(facts.nearest->second, m.second);
  EXPECT_GT(facts.nearest->second, second_of(PRESENT));
  EXPECT_TRUE(facts.started);
  EXPECT_EQ(facts.counts, 报告计数(*in.birth, PRESENT));
  EXPECT_EQ(facts.birth_lunar.text, "乙丑年腊月十二");
  const BirthInput tomorrow = accepted("20240302", PRESENT);
  EXPECT_FALSE(future_facts(tomorrow, PRESENT).started) << "born tomorrow east of the server: no counts yet";
}

// parse_server_options only parses; the action and the error text are checked, and nothing is
// served or listened on.
TEST(ServerOptions, ReadWithoutActing) {
  const struct {
    std::vector<std::string_view> args;
    ServerAction action;
    const char* error;  // a part of the message, for errors
    const char* why;
  } cases[] = {
      {{}, ServerAction::serve, "", "nothing: serve"},
      {{"--help", "--frobnicate"}, ServerAction::help, "", "help first wins"},
      {{"--version"}, ServerAction::version, "", "version"},
      {{"--listen", "127.0.0.1"}, ServerAction::error, "ADDRESS:PORT", "no port"},
      {{"--listen", "127.0.0.1:65536"}, ServerAction::error, "ADDRESS:PORT", "a port past 65535"},
      {{"--listen", ":80"}, ServerAction::error, "ADDRESS:PORT", "no host"},
      {{"--listen"}, ServerAction::error, "missing value '--listen'", "no value"},
      {{"--threads", "0"}, ServerAction::error, "1 to 256", "no threads"},
      {{"--threads", "257"}, ServerAction::error, "1 to 256", "too many"},
      {{"--threads", "two"}, ServerAction::error, "1 to 256", "no number"},
      {{"--threads", "-1"}, ServerAction::error, "1 to 256", "a sign"},
      {{"--now", "2024-03-01 10:00:00"}, ServerAction::error, "goes with --render", "--now alone"},
      {{"--render", "date_time=1", "--now", "2024-02-30 10:00:00"}, ServerAction::error, "YYYY-MM-DD", "no such day"},
      {{"--render", "date_time=1"}, ServerAction::render, "", "render at the clock"},
      {{"--frobnicate"}, ServerAction::error, "unknown option", "unknown"},
  };
  for (const auto& c : cases) {
    const ServerOptions o = parse_server_options(c.args);
    EXPECT_EQ(o.action, c.action) << c.why;
    // A row's expected text must occur in the message; an empty expected text matches any message,
    // because find of an empty string returns 0, so those rows check only the action.
    EXPECT_NE(o.error.find(c.error), std::string::npos) << c.why << ": " << o.error;
  }
  // Every option together: the bracketed IPv6 host is stored without brackets, port 0 is allowed,
  // and --now is read as a date and time equal to PRESENT.
  const std::vector<std::string_view> all = {"--listen", "[::1]:0", "--time-zone", "UTC", "--threads", "3",
                                             "--render", "date_time=19860121", "--now", "2024-03-01 10:00:00"};
  const ServerOptions o = parse_server_options(all);
  EXPECT_EQ(o.action, ServerAction::render);
  EXPECT_EQ(o.host, "::1");
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.zone, "UTC");
  EXPECT_EQ(o.threads, 3u);
  EXPECT_EQ(o.render, "date_time=19860121");
  EXPECT_EQ(o.now, PRESENT);
}

}  // namespace

TEST(RequestHead, EveryPrefixWaitsAndTheWholeIsRead) {
  // The head ends at the blank line; NEXT stands for the next request's bytes on the same
  // connection, and the doubled space around b must not upset parsing.
  const std::string request = "GET /quillora/future.php?date_time=19860121 HTTP/1.1\r\nHost: a\r\nX-A:  b \r\n\r\nNEXT";
  const std::size_t head = request.find("NEXT");
  // Every proper prefix of the head, even one ending just before the final LF, must report
  // incomplete.
  for (std::size_t n = 0; n < head; ++n) {
    EXPECT_EQ(parse_request_head(std::string_view(request).substr(0, n)).state, HeadState::incomplete) << n;
  }
  const HeadParse p = parse_request_head(request);
  ASSERT_EQ(p.state, HeadState::complete);
  EXPECT_EQ(p.size, head) << "the bytes after the blank line are the next request's";
  EXPECT_EQ(p.head.path, "/quillora/future.php");
  EXPECT_EQ(p.head.query, "date_time=19860121");
}

// keep_alive follows the version's default unless Connection says otherwise, with tokens matched
// without regard to case and close winning. A leading empty line is skipped, and an absolute-form
// target keeps only what follows the host, which ends at /, ? or #, user info dropped.
TEST(RequestHead, ConnectionAndTargetForms) {
  const struct {
    const char* bytes;
    const char* path;
    const char* query;
    bool keep_alive;
    const char* why;
  } cases[] = {
      {"GET /a HTTP/1.1\r\nHost: h\r\n\r\n", "/a", "", true, "HTTP/1.1 stays open"},
      {"GET /a HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive, CLOSE\r\n\r\n", "/a", "", false, "close among tokens"},
      {"GET /a HTTP/1.0\r\n\r\n", "/a", "", false, "HTTP/1.0 closes unless asked"},
      {"GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "/a", "", true, "HTTP/1.0 kept alive"},
      {"\r\nGET /a?b?c HTTP/1.1\r\nHost: h\r\n\r\n", "/a", "b?c", true, "an empty line first; a second ? is the query's"},
      {"GET http://h/a?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", "/a", "x=1", true, "the absolute form"},
      {"GET http://h HTTP/1.1\r\nHost: h\r\n\r\n", "/", "", true, "the absolute form without a path"},
      {"GET http://www.quillora.com?x=/quillora/future.php HTTP/1.1\r\nHost: h\r\n\r\n", "/",
       "x=/quillora/future.php", true, "the host ends at a ?: the rest is the query of /"},
      {"GET http://h?date_time=19860121 HTTP/1.1\r\nHost: h\r\n\r\n", "/", "date_time=19860121", true,
       "the absolute form keeps its query"},
      {"GET HTTP://h#/quillora/future.php HTTP/1.1\r\nHost: h\r\n\r\n", "/", "", true,
       "the host ends at a #: a fragment is no path"},
      {"GET https://u@h/a/b?c HTTP/1.1\r\nHost: h\r\n\r\n", "/a/b", "c", true, "the path after the host"},
  };
  for (const auto& c : cases) {
    const HeadParse p = parse_request_head(c.bytes);
    ASSERT_EQ(p.state, HeadState::complete) << c.why;
    EXPECT_EQ(p.head.path, c.path) << c.why;
    EXPECT_EQ(p.head.query, c.query) << c.why;
    EXPECT_EQ(p.head.keep_alive, c.keep_alive) << c.why;
  }
}

// Each is refused with its status as soon as it is proven bad, even before a blank line: 400 for
// malformed syntax, 413 for a body length over the limit, 414 for a target or request line too
// long, 431 for a header too long.
TEST(RequestHead, RefusedAsSoonAsProvenBad) {
  const struct {
    std::string bytes;
    int status;
    const char* why;
  } cases[] = {
      {"GET /a HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400, "two lengths, even equal"},
      {"GET /a HTTP/1.1\r\nHost: h\r\nContent-Length: +1\r\n\r\n", 400, "a sign"},
      {"GET /a HTTP/1.1\r\nHost: h\r\nContent-Length: 1025\r\n\r\n", 413, "a body over the limit"},
      {"GET /a HTTP/1.1\r\nHost: h\r\nX: a\rb\r\n", 400, "a CR inside a value, before the head ends"},
      {"GET /a HTTP/1.1\r\nHost: h\r\nX: \x01\r\n", 400, "a control character in a value"},
      {"GET a HTTP/1.1\r\nHost: h\r\n\r\n", 400, "a target not starting with /"},
      {"GET /a b HTTP/1.1\r\n", 400, "a space in the target"},
      {"G(T /a HTTP/1.1\r\n", 400, "a method that is no token"},
      {"GET /a HTTP/1.1x\r\n", 400, "a version with a tail"},
      {"GET /" + std::string(MAX_TARGET_BYTES, 'a') + " HTTP/1.1\r\n", 414, "a target over the limit"},
      {"GET /" + std::string(MAX_TARGET_BYTES + 64, 'a'), 414, "a request line over the limit, unfinished"},
      {"GET /a HTTP/1.1\r\nX: " + std::string(MAX_HEAD_BYTES, 'a'), 431, "a header line over the limit, unfinished"},
  };
  for (const auto& c : cases) {
    const HeadParse p = parse_request_head(c.bytes);
    EXPECT_EQ(p.state, HeadState::refused) << c.why;
    EXPECT_EQ(p.status, c.status) << c.why;
  }
}

// The server reads a head again from its start each time more of it arrives:
// whatever the cut, the first read that settles it must say what the whole does.
TEST(RequestHead, TheVerdictDoesNotDependOnTheCut) {
  // ok is 26 bytes, the request line and Host header, the base of the head-limit cases below.
  const std::string ok = "GET /a HTTP/1.1\r\nHost: h\r\n";
  // A request line of 8,300 bytes whose target is within its limit.
  const std::string long_method = std::string(200, 'M') + " /" + std::string(8300 - 200 - 11, 'a') + " HTTP/1.1";
  // Edge rows: (MAX_REQUEST_LINE - MAX_TARGET_BYTES - 10) + 2 + (MAX_TARGET_BYTES - 1) + 9 is
  // exactly MAX_REQUEST_LINE, with a target of exactly MAX_TARGET_BYTES; ok + 3 + N + 4 with N =
  // MAX_HEAD_BYTES - ok.size() - 7 is a head of exactly MAX_HEAD_BYTES, and one more byte is over.
  const struct {
    std::string bytes;
    HeadState state;
    int status;
    const char* why;
  } cases[] = {
      {long_method + "\r\nHost: h\r\n\r\n", HeadState::refused, 414, "a request line over its limit"},
      {std::string(MAX_REQUEST_LINE - MAX_TARGET_BYTES - 10, 'M') + " /" + std::string(MAX_TARGET_BYTES - 1, 'a') +
           " HTTP/1.1\r\nHost: h\r\n\r\n",
       HeadState::complete, 0, "a request line at its limit"},
      {"GET /" + std::string(MAX_REQUEST_LINE, 'a') + "\rb\r\n", HeadState::refused, 414,
       "a stray CR past the line's limit"},
      {"GET /" + std::string(MAX_REQUEST_LINE, 'a') + "\n", HeadState::refused, 414, "a bare LF past the limit"},
      {"GET /a\rb" + std::string(MAX_REQUEST_LINE, 'a') + "\r\n", HeadState::refused, 400, "a stray CR first"},
      {ok + "X: " + std::string(MAX_HEAD_BYTES - ok.size() - 7, 'a') + "\r\n\r\n", HeadState::complete, 0,
       "a head of exactly the limit"},
      {ok + "X: " + std::string(MAX_HEAD_BYTES - ok.size() - 6, 'a') + "\r\n\r\n", HeadState::refused, 431,
       "a head one byte over"},
      {ok + "X: " + std::string(MAX_HEAD_BYTES, 'a') + "\r\n\r\n", HeadState::refused, 431, "a header line over"},
      {ok + "X: " + std::string(MAX_HEAD_BYTES, 'a') + "\x01\r\n\r\n", HeadState::refused, 431,
       "a bad byte past the head's limit"},
      {std::string(MAX_HEAD_BYTES - 10, '\r') + "\n", HeadState::refused, 400, "CRs"},
      {[] {
         std::string s;
         while (s.size() < MAX_HEAD_BYTES - 4) s += "\r\n";
         return s + "GET / HTTP/1.1\r\nHost: h\r\n\r\n";
       }(),
       HeadState::refused, 431, "empty lines take the head's room"},
  };
  for (const auto& c : cases) {
    const HeadParse whole = parse_request_head(c.bytes);
    EXPECT_EQ(whole.state, c.state) << c.why;
    EXPECT_EQ(whole.status, c.status) << c.why;
    // Only prefixes that already settle are compared; each of them must agree with the whole on
    // state, status and size.
    for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
      const HeadParse part = parse_request_head(std::string_view(c.bytes).substr(0, cut));
      if (part.state == HeadState::incomplete) continue;
      ASSERT_EQ(part.state, whole.state) << c.why << ", cut at " << cut;
      ASSERT_EQ(part.status, whole.status) << c.why << ", cut at " << cut;
      ASSERT_EQ(part.size, whole.size) << c.why << ", cut at " << cut;
    }
  }
}

// The page's "此刻" counts, as "N 单位" texts.
std::vector<std::string> present_counts(const std::string& body) {
  std::vector<std::string> out;
  // Collects each text between "此刻 " and the next '<'; the search restarts one byte on, so no
  // match is skipped.
  for (std::size_t at = body.find("此刻 "); at != std::string::npos; at = body.find("此刻 ", at + 1)) {
    const std::size_t from = at + std::string("此刻 ").size();
    out.push_back(body.substr(from, body.find('<', from) - from));
  }
  return out;
}

// A now in the script's form is used within the window the cases mark: 10.5 hours ahead and
// exactly 27 hours behind pass, one second more behind does not. Any other form, an impossible
// date or a repeated now falls back to the server's clock.
TEST(Page, CountsAtTheVisitorsClockWithinADay) {
  const DateTime birth = 出生时刻("19860121");
  const struct {
    const char* now;
    DateTime counted_at;
    const char* clock;
    const char* why;
  } cases[] = {
      {"", PRESENT, "server", "no clock sent: the server's, its zone named"},
      {"&now=2024-03-01T20%3A30%3A05", at(2024, 3, 1, 20, 30, 5), "visitor", "a visitor ten hours on"},
      {"&now=2024-02-29T07:00:00", at(2024, 2, 29, 7), "visitor", "a visitor 27 hours back, at the edge"},
      {"&now=2024-02-29T06:59:59", PRESENT, "server", "a second beyond any zone"},
      {"&now=2024-03-01+20:30:05", PRESENT, "server", "not the script's form"},
      {"&now=2024-02-30T10:00:00", PRESENT, "server", "no such day"},
      {"&now=2024-03-01T20:00:00&now=2024-03-01T21:00:00", PRESENT, "server", "two clocks"},
  };
  for (const auto& c : cases) {
    const std::string body =
        handle_request("GET", PAGE_PATH, std::string("date_time=19860121") + c.now, PRESENT, ZONE).body;
    // data-clock says which clock counted, and the server zone's name appears only for the
    // server's.
    EXPECT_NE(body.find(std::string("data-clock=\"") + c.clock + "\""), std::string::npos) << c.why;
    EXPECT_EQ(body.find("Asia/Shanghai") != std::string::npos, std::string_view(c.clock) == "server") << c.why;
    const auto counts = 报告计数(birth, c.counted_at);
    const char* units[] = {"年", "月", "周", "天", "小时", "分钟", "秒"};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 7; ++i) {
      // Each report count truncated toward zero and followed by its unit word, in the page's
      // order.
      expected.push_back(std::to_string(static_cast<std::int64_t>(counts[i])) + " " + units[i]);
    }
    EXPECT_EQ(present_counts(body), expected) << c.why;
  }
}

namespace {

std::size_t occurrences_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  // Restarting one byte after each match counts overlapping occurrences too.
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// life_in_weeks lays the weeks out one row per year of life: lived is the report's week count at
// the present, and row n starts at the week in progress on the nth birthday.
TEST(Weeks, FilledCellsAreTheReportsWeekCount) {
  const struct {
    const char* date;
    DateTime present;
    const char* why;
  } cases[] = {
      {"19860121", PRESENT, "an ordinary birth"},
      {"19960229", at(2024, 2, 28, 23, 59, 59), "29 February, the second before a leap-year birthday"},
      {"19960229", at(2023, 3, 1, 0, 0, 1), "29 February, a common year's birthday on 1 March"},
      {"20240226", PRESENT, "a few days old: this week is row 0's fourth or so"},
      {"19860121", at(2024, 3, 3, 0, 0, 0), "the second a week turns"},
      {"20240302", PRESENT, "a birth tomorrow, for a visitor ahead: nothing lived yet"},
  };
  for (const auto& c : cases) {
    const BirthInput in = accepted(c.date, c.present);
    const LifeInWeeks w = life_in_weeks(in, c.present, {});
    // Before the birth, as for the birth tomorrow, lived is expected to be 0 rather than a
    // negative count.
    const auto report = c.present >= *in.birth ? static_cast<std::int64_t>(报告单项(*in.birth, c.present, 周行)) : 0;
    EXPECT_EQ(w.lived, report) << c.why;
    // One start per year plus one closing the last row, so each row's length is the difference of
    // neighbouring starts.
    ASSERT_EQ(w.row_start.size(), static_cast<std::size_t>(LIFE_YEARS) + 1) << c.why;
    for (std::size_t row = 0; row + 1 < w.row_start.size(); ++row) {
      const std::int64_t length = w.row_start[row + 1] - w.row_start[row];
      // The report's week also turns on the weekday of the birth: a year holds 51 to 54.
      EXPECT_TRUE(length >= 51 && length <= 54) << c.why << " row " << row << " holds " << length;
    }
    // Row n begins with the week in progress at the nth birthday.
    const auto f = *datetime_to_fields(*in.birth);
    for (const int age : {1, 28, 89}) {
      // The nth birthday comes from the box text and a date in year of birth plus age, the same
      // rule the page's birthday uses.
      const DateTime birthday = 今年生日(in.box, at(f.year + age, 1, 1));
      EXPECT_EQ(w.row_start[static_cast<std::size_t>(age)], static_cast<std::int64_t>(报告单项(*in.birth, birthday, 周行)))
          << c.why << " age " << age;
    }
    std::string out;
    append_weeks_figure(out, w);
    // Lived cells are the lived path's cells, counted back from its rectangles' widths.
    std::int64_t drawn = 0;
    const auto lived_at = out.find("class=\"weeks-lived\"");
    if (lived_at != std::string::npos) {
      const std::string path = out.substr(lived_at, out.find("\"/>", lived_at) - lived_at);
      // Each positive h segment of the lived path is a run of cells ten units per cell wide;
      // negative ones, which move back, are skipped.
      for (auto h = path.find('h'); h != std::string::npos; h = path.find('h', h + 1)) {
        if (path[h + 1] != '-') drawn += std::stoll(path.substr(h + 1)) / 10;
      }
    }
    EXPECT_EQ(drawn, report) << c.why;
    // Few elements, whatever the life: no element per cell.
    const std::string svg = out.substr(out.find("<svg"), out.find("</svg>") - out.find("<svg"));
    // Opening and self-closing tags are the '<' that do not start '</'.
    EXPECT_LE(occurrences_of(svg, "<") - occurrences_of(svg, "</"), 30u) << c.why;
    EXPECT_EQ(occurrences_of(svg, "class=\"week-now\""), 1u) << c.why;
    EXPECT_NE(out.find("你已经活了 "), std::string::npos) << c.why;
  }
}

// For a year of three digits the birthday rule's text names another year
// (986 01 11 reads as 9860-11-10): each row still starts at that month, day
// and time in the row's own year, whichever kind of year it is.
TEST(Weeks, RowsOfABirthInAThreeDigitYear) {
  // Rows are expected at least one week apart: when the week at a row's birthday is not past the
  // previous row's start, the start moves to one after it.
  const BirthInput in = accepted("09850111", PRESENT);
  const LifeInWeeks w = life_in_weeks(in, PRESENT, {});
  for (int age = 1; age <= 20; ++age) {
    const auto week = static_cast<std::int64_t>(报告单项(*in.birth, at(985 + age, 11, 10, 0, 0, 1), 周行));
    EXPECT_EQ(w.row_start[static_cast<std::size_t>(age)], std::max(week, w.row_start[static_cast<std::size_t>(age) - 1] + 1))
        << "age " << age;
  }
}

TEST(Weeks, TextAlternativeAndALifeLongerThanThePicture) {
  const BirthInput in = accepted("19860121", PRESENT);
  std::string out;
  append_weeks_figure(out, life_in_weeks(in, PRESENT, {}));
  // 13919 days, birth and present on weekdays that add nothing: 1988 weeks; 32872 days to the 90th birthday: 4696.
  EXPECT_NE(out.find("你已经活了 1,988 周；按 90 年算，一生有 4,696 周，已经过了 42.3%。"), std::string::npos) << out;
  EXPECT_NE(out.find("aria-labelledby=\"weeks-alt\""), std::string::npos);
  // A 1924 birth has lived past the picture's 90 years, so there is no current or remaining week
  // to draw.
  const BirthInput old = accepted("19240301", PRESENT);
  const LifeInWeeks w = life_in_weeks(old, PRESENT, {});
  EXPECT_GT(w.lived, w.total());
  out.clear();
  append_weeks_figure(out, w);
  EXPECT_EQ(out.find("week-now"), std::string::npos);  // this week is past the picture's last row
  EXPECT_EQ(out.find("weeks-ahead"), std::string::npos);
  EXPECT_NE(out.find("超过了图里 90 年的"), std::string::npos);
}

// The milestone seconds are handed to life_in_weeks, which marks the cells they fall in; marked is
// searched with binary_search, so it must be sorted.
TEST(Weeks, MilestonesMarkTheirWeek) {
  const BirthInput in = accepted("19860121", PRESENT);
  const FutureFacts facts = future_facts(in, PRESENT);
  std::vector<std::int64_t> seconds;
  for (const Milestone& m : facts.milestones) seconds.push_back(m.second);
  const LifeInWeeks w = life_in_weeks(in, PRESENT, seconds);
  for (const Milestone& m : facts.milestones) {
    // Unit 2 is the week line; counts at or past total lie beyond the picture.
    if (m.unit != 2 || m.count >= w.total()) continue;
    // A weeks milestone is the first second of the cell with its own number.
    EXPECT_TRUE(std::binary_search(w.marked.begin(), w.marked.end(), m.count)) << m.count;
  }
  // A second at midnight the report's week count dips for one second: the week is the one in progress.
  const std::int64_t turn = second_of(at(2024, 3, 19, 0, 0, 0));  // a Tuesday, the birth's weekday
  // week_cell at the dip's second gives the count at noon the day before, not the dipped value one
  // lower.
  EXPECT_EQ(week_cell(*in.birth, turn), static_cast<std::int64_t>(报告单项(*in.birth, at(2024, 3, 18, 12), 周行)));
}

// The celebrated numbers behind the present are the ones the search from the
// birth itself finds at or before it, in time order: found by looking only
// for the numbers the present's count has reached.
TEST(Milestones, PassedAreTheCelebratedOnesFoundFromTheBirth) {
  const struct {
    DateTime birth, present;
    const char* why;
  } rows[] = {
      {at(1986, 1, 21, 0, 0, 1), PRESENT, "the page's own example"},
      {at(1920, 2, 29, 0, 0, 1), PRESENT, "born on 29 February, a century of numbers behind"},
      {at(100, 1, 1, 0, 0, 1), at(9999, 12, 30, 12, 0, 0), "the whole range: every number reached"},
      {at(1899, 12, 26, 0, 0, 1), at(1930, 1, 1, 0, 0, 0), "before day 0, where the days count back"},
      {at(2013, 6, 8, 0, 0, 1), at(2040, 10, 24, 0, 0, 1), "at the very second of 10000 days"},
      {at(2013, 6, 8, 0, 0, 1), at(2040, 10, 24, 0, 0, 0), "the second before it"},
      {at(1986, 1, 21, 0, 0, 1), at(2005, 3, 22, 0, 0, 0),
       "the midnight the week count dips back to 999, after 1000 weeks were first shown on the Sunday"},
      {at(2024, 3, 2, 0, 0, 1), PRESENT, "a birth still ahead: nothing"},
  };
  for (const auto& r : rows) {
    std::vector<Milestone> want;
    // The reference: every celebrated milestone from a search at the birth, kept when the birth
    // has come and it lies at or before the present.
    for (const Milestone& m : milestones_ahead(r.birth, r.birth)) {
      if (m.celebrated && r.present >= r.birth && m.second <= second_of(r.present)) want.push_back(m);
    }
    // stable_sort keeps the search's order among milestones at the same second.
    std::stable_sort(want.begin(), want.end(), [](const Milestone& a, const Milestone& b) { return a.second < b.second; });
    const auto got = milestones_passed(r.birth, r.present);
    ASSERT_EQ(got.size(), want.size()) << r.why;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(std::tie(got[i].unit, got[i].count, got[i].second, got[i].celebrated),
                std::tie(want[i].unit, want[i].count, want[i].second, want[i].celebrated))
          << r.why << ", item " << i;
    }
  }
}

// The timeline: birth, passed milestones, now, then coming ones, checked by each item's class and
// the first 19 characters of its datetime.
TEST(Timeline, BirthPastNowNextInTimeOrder) {
  const std::string body = handle_request("GET", PAGE_PATH, "date_time=19860121", PRESENT, ZONE).body;
  const auto begin = body.find("<ol class=\"timeline\">");
  ASSERT_NE(begin, std::string::npos);
  const std::string line = body.substr(begin, body.find("</ol>", begin) - begin);
  std::vector<std::pair<std::string, std::string>> items;  // class, datetime
  for (auto li = line.find("<li class=\""); li != std::string::npos; li = line.find("<li class=\"", li + 1)) {
    // 11 and 10 are the lengths of <li class=" and datetime=".
    const auto cls = li + 11;
    const auto t = line.find("datetime=\"", li) + 10;
    items.emplace_back(line.substr(cls, line.find('"', cls) - cls), line.substr(t, 19));
  }
  ASSERT_GE(items.size(), 4u);
  EXPECT_NE(line.find("出生</span> <time datetime=\"1986-01-21T00:00:01\""), std::string::npos);
  // Fixed-width ISO text with four-digit years sorts as the instants do, so a string comparison
  // checks time order.
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](auto& a, auto& b) { return a.second < b.second; }));
  const auto now = std::find_if(items.begin(), items.end(), [](auto& i) { return i.first == "now"; });
  ASSERT_NE(now, items.end());
  EXPECT_EQ(now->second, "2024-03-01T10:00:00");
  for (auto i = items.begin(); i != now; ++i) EXPECT_EQ(i->first, "past") << i->second;
  ASSERT_NE(now + 1, items.end());
  EXPECT_EQ((now + 1)->first, "next");
  for (auto i = now + 1; i != items.end(); ++i) EXPECT_TRUE(i->first == "next" || i->first == "ahead");
  // Past ones: the celebrated numbers already reached (10000 days on 2013-06-08, 1000 weeks, a billion seconds).
  EXPECT_NE(line.find("10000 天</span> <span class=\"tag\">已过</span> <time datetime=\"2013-06-08T00:00:01\""),
            std::string::npos);
  EXPECT_NE(line.find("1000000000 秒</span> <span class=\"tag\">已过</span>"), std::string::npos);
  // The list below stays, each coming milestone in both.
  EXPECT_EQ(occurrences_of(line, "class=\"ahead\"") + occurrences_of(line, "class=\"next\""),
            future_facts(accepted("19860121", PRESENT), PRESENT).milestones.size());
}

TEST(Timeline, ABirthStillAheadComesAfterNow) {
  // Born tomorrow by a visitor's clock a day ahead; at the server's present it has not come.
  const std::string body = handle_request("GET", PAGE_PATH, "date_time=20240302", PRESENT, ZONE).body;
  const auto now = body.find("<li class=\"now\">");
  const auto birth = body.find("<li class=\"ahead\"><span class=\"what\">出生</span>");
  ASSERT_NE(now, std::string::npos);
  ASSERT_NE(birth, std::string::npos);
  EXPECT_LT(now, birth);
  EXPECT_EQ(body.find("class=\"past\""), std::string::npos);
}

// utc_of_wall_clock reads a wall-clock time in a named zone: a skipped hour maps to the instant of
// the jump, a repeated hour to its first occurrence, and half-hour and fourteen-hour offsets are
// handled; an unknown zone gives nothing.
TEST(Calendar, WallClockToUtcInTheZone) {
  const struct {
    DateTime wall;
    const char* zone;
    const char* utc;
    const char* why;
  } cases[] = {
      {at(2027, 1, 21, 0, 0, 1), "Asia/Shanghai", "2027-01-20 16:00:01", "eight hours east"},
      {at(2027, 3, 28, 2, 30, 0), "Europe/Berlin", "2027-03-28 01:00:00", "a skipped hour: reached when it jumps"},
      {at(2027, 10, 31, 2, 30, 0), "Europe/Berlin", "2027-10-31 00:30:00", "a repeated hour: the first time"},
      {at(2027, 1, 1, 0, 0, 0), "Pacific/Kiritimati", "2026-12-31 10:00:00", "fourteen hours east"},
      {at(2027, 1, 1, 0, 0, 0), "Asia/Kolkata", "2026-12-31 18:30:00", "a half hour"},
  };
  for (const auto& c : cases) {
    const auto utc = utc_of_wall_clock(c.wall, c.zone);
    ASSERT_TRUE(utc) << c.why;
    const auto f = *datetime_to_fields(datetime_of_second(*utc + 25569LL * SECONDS_PER_DAY));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
    EXPECT_STREQ(text, c.utc) << c.why;
  }
  EXPECT_FALSE(utc_of_wall_clock(PRESENT, "Mars/Olympus"));
  // known_zone rejects names with quote or markup characters and path traversal.
  EXPECT_FALSE(known_zone("Asia/Shanghai\"<"));
  EXPECT_FALSE(known_zone("../../etc/passwd"));
}

// The calendar file for a birth with a zone in tz: headers name the type and a filename with the
// box digits, and each coming milestone plus two more events gets a VEVENT with a one-day-before
// alarm. DTSTAMP 09:00Z is PRESENT read as Berlin wall clock, one hour east in winter.
TEST(Calendar, FileOfTheComingMoments) {
  const Response r = handle_request("GET", CALENDAR_PATH, "date_time=19860121&tz=Europe%2FBerlin", PRESENT, ZONE);
  ASSERT_EQ(r.status, 200);
  bool disposition = false;
  for (const auto& [name, value] : r.headers) {
    if (name == "Content-Type") {
      EXPECT_EQ(value, "text/calendar; charset=utf-8");
    }
    if (name == "Content-Disposition") disposition = value == "attachment; filename=\"quillora-19860121.ics\"";
  }
  EXPECT_TRUE(disposition);
  const FutureFacts facts = future_facts(accepted("19860121", PRESENT), PRESENT);
  EXPECT_EQ(occurrences_of(r.body, "BEGIN:VEVENT\r\n"), facts.milestones.size() + 2);
  EXPECT_EQ(occurrences_of(r.body, "TRIGGER:-P1D\r\n"), facts.milestones.size() + 2);
  // 14000 days on: 2024-05-21 00:00:01 in Berlin, summer time two hours east.
  EXPECT_NE(r.body.find("UID:quillora-19860121-days-14000@future.quillora\r\nDTSTAMP:20240301T090000Z\r\n"
                        "DTSTART:20240520T220001Z\r\n"),
            std::string::npos)
      << r.body;
  EXPECT_NE(r.body.find("UID:quillora-19860121-birthday-2025@future.quillora"), std::string::npos);
  // A refused date gets the page's refusal, nothing of it in a file.
  const Response refused = handle_request("GET", CALENDAR_PATH, "date_time=%3Cscript%3E", PRESENT, ZONE);
  EXPECT_NE(refused.body.find("id=\"error\""), std::string::npos);
  EXPECT_EQ(refused.body.find("<script>"), std::string::npos);
  EXPECT_EQ(refused.body.find("BEGIN:VCALENDAR"), std::string::npos);
}
