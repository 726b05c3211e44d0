/*
 * Builds the page's iCalendar text from a birth input and the counted facts. Each milestone, and
 * the next solar and lunar birthday when there is one, becomes an Event holding a wall-clock
 * DateTime. One ICU Gregorian calendar of the visitor's zone turns each into a UTC second for
 * DTSTART and the present into DTSTAMP. append_line escapes, folds and ends every content line, so
 * render_calendar only names properties in the order iCalendar nests them. An event whose instant
 * cannot be converted is left out.
 */
#include "future/ics.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "future/present.h"
#include "text/codepage.h"

namespace quillora {

namespace {

// Indexed by the same unit value as UNIT_NAMES, so both must list the units in the same order;
// these ASCII IDs go into the UIDs.
constexpr std::array<std::string_view, 7> UNIT_IDS = {"years", "months", "weeks", "days", "hours", "minutes", "seconds"};
// The desktop's days count from 1899-12-30; the Unix epoch is day 25569.
constexpr std::int64_t UNIX_EPOCH_SECOND = 25569LL * SECONDS_PER_DAY;

// "YYYYMMDD" of the birth's day.
std::string birth_digits(const BirthInput& in) {
  // in.birth.value() needs a birth to be present; when the date cannot be split into fields, eight
  // zeros keep the file name and UIDs the same shape.
  const auto f = datetime_to_fields(clamp_datetime(in.birth.value()));
  if (!f) return "00000000";
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", f->year, f->month, f->day);
  return text;
}

// A content line, escaped as TEXT when asked, folded so no line passes 75
// octets and no UTF-8 character is split.
void append_line(std::string& out, std::string_view name, std::string_view value, bool text = true) {
  // The whole line is built first, so folding counts octets across name, colon and escaped value
  // together.
  std::string line(name);
  line += ':';
  for (const char c : value) {
    // Backslash, semicolon and comma each get a backslash, and a newline becomes the two
    // characters \n; fixed values such as VCALENDAR or a UTC stamp pass text=false.
    if (text && (c == '\\' || c == ';' || c == ',')) {
      line += '\\';
      line += c;
    } else if (text && c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  std::size_t used = 0;
  // A continuation starts with CRLF and one space, and that space counts toward the next 75
  // octets, so used restarts at 1. Stepping by whole UTF-8 characters keeps them intact: with 74
  // octets used, a 3-byte Chinese character moves to the next line (74 + 3 = 77 > 75), leaving
  // used at 4.
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = utf8_character_length(line, i);
    if (used + length > 75) {
      out += "\r\n ";
      used = 1;
    }
    out.append(line, i, length);
    used += length;
    i += length;
  }
  out += "\r\n";
}

// "20270120T160001Z"; empty when the instant is outside the years the file can name.
std::string utc_text(std::int64_t unix_second) {
  // Adding UNIX_EPOCH_SECOND moves a Unix second onto the desktop's day count: Unix second 0
  // becomes day 25569, 1970-01-01 00:00:00.
  const auto f = datetime_to_fields(datetime_of_second(unix_second + UNIX_EPOCH_SECOND));
  if (!f) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", f->year, f->month, f->day, f->hour, f->minute,
                f->second);
  return text;
}

// A calendar of the zone that reads a skipped wall-clock time as the moment
// the clock jumps past it and a repeated one as its first passing.
std::unique_ptr<icu::GregorianCalendar> calendar_in(std::string_view zone_id) {
  // The zone is released into the calendar, which ICU then owns and deletes; an unknown zone
  // yields no calendar at all.
  auto zone = zone_named(zone_id);
  if (!zone) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
  if (U_FAILURE(status)) return nullptr;
  // -1e300 ms puts the Julian-to-Gregorian switch before any date, so early dates are not read as
  // Julian.
  calendar->setGregorianChange(-1e300, status);  // proleptic, as the desktop counts days
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

std::optional<std::int64_t> utc_on(icu::GregorianCalendar& calendar, DateTime wall) {
  const auto f = datetime_to_fields(wall);
  if (!f) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // clear() first: the calendar is reused for every event, and set() leaves unset fields such as
  // milliseconds from earlier use. ICU months count from 0, hence month - 1.
  calendar.clear();
  calendar.set(f->year, f->month - 1, f->day, f->hour, f->minute, f->second);
  const UDate ms = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  // floor rather than truncation, so instants before 1970 round to the earlier second: -1500 ms
  // gives -2, not -1.
  return static_cast<std::int64_t>(std::floor(ms / 1000.0));
}

struct Event {
  std::string uid;
  std::string summary;
  std::string description;
  DateTime at;  // wall clock
};

}  // namespace

bool known_zone(std::string_view zone_id) { return zone_named(zone_id) != nullptr; }

std::optional<std::int64_t> utc_of_wall_clock(DateTime wall, std::string_view zone_id) {
  auto calendar = calendar_in(zone_id);
  return calendar ? utc_on(*calendar, wall) : std::nullopt;
}

std::string calendar_file_name(const BirthInput& in) { return "quillora-" + birth_digits(in) + ".ics"; }

std::string render_calendar(const BirthInput& in, const FutureFacts& facts, DateTime present, std::string_view zone_id) {
  const std::string birth = birth_digits(in);
  const std::string uid_tail = "@future.quillora";
  std::vector<Event> events;
  for (const Milestone& m : facts.milestones) {
    const std::string number = std::to_string(m.count) + " " + std::string(UNIT_NAMES[m.unit]);
    events.push_back({"quillora-" + birth + "-" + std::string(UNIT_IDS[m.unit]) + "-" + std::to_string(m.count) + uid_tail,
                      "里程碑：" + number,
                      "桌面程序的报告在这一秒第一次显示 " + number + "（出生日期 " + birth + "）。",
                      datetime_of_second(m.second)});
  }
  if (facts.birthday) {
    // The birthday's year goes into the UID, so each year's birthday has its own.
    const auto year = datetime_year(facts.birthday->at);
    events.push_back({"quillora-" + birth + "-birthday-" + std::to_string(year) + uid_tail,
                      "生日：满 " + std::to_string(facts.birthday->age) + " 岁",
                      std::string("桌面程序的年龄在这一秒满 ") + std::to_string(facts.birthday->age) + " 岁（出生日期 " +
                          birth + "）。",
                      facts.birthday->at});
  }
  if (facts.lunar_birthday) {
    const auto year = datetime_year(facts.lunar_birthday->at);
    events.push_back({"quillora-" + birth + "-lunar-" + std::to_string(year) + uid_tail,
                      "农历生日：" + facts.lunar_birthday->date.text,
                      "农历 " + facts.lunar_birthday->date.text + "，从这一天的 0 时 0 分 1 秒算（出生日期 " + birth + "）。",
                      facts.lunar_birthday->at});
  }
  std::string out;
  out.reserve(512 + events.size() * 400);
  append_line(out, "BEGIN", "VCALENDAR", false);
  append_line(out, "VERSION", "2.0", false);
  append_line(out, "PRODID", "-//Quillora//Future page//ZH", false);
  append_line(out, "CALSCALE", "GREGORIAN", false);
  append_line(out, "METHOD", "PUBLISH", false);
  append_line(out, "X-WR-CALNAME", "生逢何时 " + birth);
  // One calendar serves the stamp and every event; with an unknown zone it is null, no event
  // converts, and only the calendar's own lines are written.
  const auto calendar = calendar_in(zone_id);
  const auto stamp = calendar ? utc_on(*calendar, present) : std::nullopt;
  const std::string stamp_text = stamp ? utc_text(*stamp) : std::string();
  for (const Event& e : events) {
    const auto utc = calendar ? utc_on(*calendar, e.at) : std::nullopt;
    const std::string start = utc ? utc_text(*utc) : std::string();
    // An event whose start cannot be named in UTC is dropped rather than written without DTSTART.
    if (start.empty()) continue;
    append_line(out, "BEGIN", "VEVENT", false);
    append_line(out, "UID", e.uid);
    // When the present cannot be converted, each event's own start stands as its DTSTAMP, so none
    // goes without one.
    append_line(out, "DTSTAMP", stamp_text.empty() ? start : stamp_text, false);
    append_line(out, "DTSTART", start, false);
    append_line(out, "SUMMARY", e.summary);
    append_line(out, "DESCRIPTION", e.description);
    append_line(out, "TRANSP", "TRANSPARENT", false);
    append_line(out, "BEGIN", "VALARM", false);
    append_line(out, "ACTION", "DISPLAY", false);
    // The alarm fires one day before the start and shows the summary as its text.
    append_line(out, "TRIGGER", "-P1D", false);
    append_line(out, "DESCRIPTION", e.summary);
    append_line(out, "END", "VALARM", false);
    append_line(out, "END", "VEVENT", false);
  }
  append_line(out, "END", "VCALENDAR", false);
  return out;
}

}  // namespace quillora
