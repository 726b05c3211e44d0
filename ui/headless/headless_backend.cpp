/*
 * Runs the program's window model from text commands, with time that moves only when a "wait"
 * command says so. run_loop reads one line at a time, and execute picks a handler by the line's
 * first word; answers and errors go to the output stream as single lines. Timers are kept as a
 * period and the next due millisecond, and advance ticks them in due order up to the target time.
 * While a message box is open, execute_in_box lets only a few commands through. fix_present
 * installs a clock reader that reports the start second plus the elapsed virtual seconds.
 */
#include "ui/headless/headless_backend.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "text/codepage.h"
#include "ui/toolkit.h"

namespace quillora {

namespace {

// The backend whose present() the global clock reader asks. fix_present sets it, and the
// destructor clears it only while it still names that backend.
HeadlessBackend* g_clock_owner = nullptr;

// Installed only by fix_present, and only after g_clock_owner is set, so it never runs with a null
// owner.
WallClock headless_clock() { return g_clock_owner->present(); }

// Splits at the first space only, so "Name a b" gives "Name" and "a b". A line with no space gives
// the whole line and an empty second part. A leading space gives an empty first word.
std::pair<std::string, std::string> split_word(const std::string& line) {
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return {line, ""};
  return {line.substr(0, space), line.substr(space + 1)};
}

}  // namespace

// Converts to UTF-8 first, then escapes CR and LF so that every answer stays on one output line:
// the text "a", CR, LF, "b" prints as a\r\nb with literal backslashes.
std::string printable(std::string_view cp936) {
  std::string out;
  for (char c : utf8_from_cp936(cp936)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

HeadlessBackend::HeadlessBackend(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

// The reader is removed only if this backend installed it last, so destroying another backend
// leaves a newer owner's clock in place.
HeadlessBackend::~HeadlessBackend() {
  if (g_clock_owner == this) {
    set_clock_reader(nullptr);
    g_clock_owner = nullptr;
  }
}

void HeadlessBackend::fix_present(const WallClock& start) {
  // A start that names no valid second falls back to INVALID_DATETIME's second, not to the system
  // clock.
  start_second_ = second_of(datetime_from_wall_clock(start).value_or(INVALID_DATETIME));
  g_clock_owner = this;
  set_clock_reader(headless_clock);
}

WallClock HeadlessBackend::present() const {
  // Integer division: 1999 virtual ms add 1 second, so the present moves in whole seconds.
  return wall_clock_of_second(start_second_ + now_ms_ / 1000);
}

// Fixed, whatever the host's screen, so runs are repeatable.
void HeadlessBackend::screen_size(int& width, int& height) {
  width = 1366;
  height = 768;
}

bool HeadlessBackend::create_window(WindowModel& model) {
  model_ = &model;
  return true;
}

// The first tick comes one period from now, and restarting an id replaces its schedule: period 500
// at now_ms_ 1200 is first due at 1700.
void HeadlessBackend::start_timer(int id, int period_ms) { timers_[id] = {period_ms, now_ms_ + period_ms}; }

void HeadlessBackend::stop_timer(int id) { timers_.erase(id); }

void HeadlessBackend::run_loop() {
  std::string line;
  while (!model_->closed()) {
    if (!std::getline(in_, line)) {
      model_->close();  // the end of input closes the window like Esc
      break;
    }
    execute(line);
  }
}

// The flags are ignored, and the answer is PRESSED_OK however the box closes.
std::int32_t HeadlessBackend::message_box(std::string_view text, std::int32_t, std::string_view caption) {
  out_ << "msgbox " << printable(caption) << "|" << printable(text) << std::endl;
  std::string line;
  while (std::getline(in_, line)) {
    // Reads commands until one closes the box; the others are either run or refused by
    // execute_in_box.
    if (execute_in_box(line) == Outcome::closed_box) return PRESSED_OK;
  }
  return PRESSED_OK;  // input ended: the box closes, and then the window
}

void HeadlessBackend::open_url(std::string_view url) { out_ << "open_url " << printable(url) << std::endl; }

void HeadlessBackend::error(const std::string& what) { out_ << "error " << what << std::endl; }

std::optional<int> HeadlessBackend::control_named(const std::string& utf8_name) {
  const std::optional<int> id = model_->find(cp936_from_utf8(utf8_name));
  if (!id) error("no control " + utf8_name);
  return id;
}

HeadlessBackend::Outcome HeadlessBackend::execute_in_box(const std::string& line) {
  const auto [word, args] = split_word(line);
  if (word == "ok") return Outcome::closed_box;
  if (word == "key" && (args == "Esc" || args == "Enter" || args == "Space")) return Outcome::closed_box;
  // These run as usual while the box is open, so a wait can still tick timers.
  if (word == "wait" || word == "get" || word == "focus" || word.empty()) return execute(line);
  error("a message box is open: " + line);
  return Outcome::go_on;
}

HeadlessBackend::Outcome HeadlessBackend::execute(const std::string& line) {
  const auto [word, args] = split_word(line);
  if (word.empty()) return Outcome::go_on;
  if (word == "wait") {
    char* end = nullptr;
    const double seconds = std::strtod(args.c_str(), &end);
    // strtod must consume the whole argument, and !(seconds >= 0) also rejects NaN. So "1.5"
    // passes, while "1.5s" and "-1" are refused.
    if (args.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e7) {
      error("wait takes a number of seconds from 0 to 10000000");
    } else {
      advance(seconds);
    }
  } else if (word == "get") {
    get(args);
  } else if (word == "focus") {
    const int f = model_->focus();
    // A negative focus means no control has it.
    out_ << (f < 0 ? std::string("none") : printable(model_->control(f).design->name)) << std::endl;
  } else if (word == "ok") {
    error("no message box is open");
  } else if (word == "click") {
    click(args);
  } else if (word == "key") {
    key(args);
  } else if (word == "type") {
    model_->type(cp936_from_utf8(args));
  } else if (word == "paste") {
    model_->paste(cp936_from_utf8(args));
  } else if (word == "set") {
    const auto [name, text] = split_word(args);
    // The name is looked up first, so an unknown name reports an error. The text is the rest of
    // the line, spaces included.
    if (control_named(name)) set_property(cp936_from_utf8(name), PROP_TEXT, -1, cp936_from_utf8(text));
  } else {
    error("unknown command " + word);
  }
  return Outcome::go_on;
}

void HeadlessBackend::advance(double seconds) {
  // Rounded to whole milliseconds: 0.0015 s becomes 2 ms.
  const std::int64_t end = now_ms_ + static_cast<std::int64_t>(std::llround(seconds * 1000));
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // The strict < keeps the first entry in map order on ties, so timers due in the same
      // millisecond tick in ascending id order.
      if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) next = it;
    }
    // Also stops when a tick closed the window; time still ends at `end`.
    if (next == timers_.end() || model_->closed()) break;
    now_ms_ = next->second.due;
    // due moves before the tick because the handler may stop the timer and erase this entry. With
    // period 100 first due at 100, "wait 0.35" ticks at 100, 200 and 300, then leaves now_ms_ at
    // 350.
    next->second.due += next->second.period;
    model_->timer_tick(next->first);
  }
  now_ms_ = end;
}

void HeadlessBackend::get(const std::string& args) {
  const auto [name, property] = split_word(args);
  const std::string cp_name = cp936_from_utf8(name);
  // The window's own design name is checked before any control's and answers only the four
  // geometry properties.
  if (cp_name == model_->design().name) {
    if (property == "left") return void(out_ << model_->window_left() << std::endl);
    if (property == "top") return void(out_ << model_->window_top() << std::endl);
    if (property == "width") return void(out_ << model_->window_width() << std::endl);
    if (property == "height") return void(out_ << model_->window_height() << std::endl);
    return error("unknown property " + property);
  }
  const std::optional<int> id = control_named(name);
  if (!id) return;
  const ControlState& s = model_->control(*id);
  if (property == "text") {
    // For a timer, the text property reads back its period.
    const std::string text = s.design->kind == ControlKind::timer ? std::to_string(s.period)
                                                                   : printable(s.text.view());
    out_ << text << std::endl;
  } else if (property == "left") {
    out_ << s.left << std::endl;
  } else if (property == "top") {
    out_ << s.top << std::endl;
  } else if (property == "width") {
    out_ << s.width << std::endl;
  } else if (property == "height") {
    out_ << s.height << std::endl;
  } else if (property == "visible") {
    out_ << (s.visible ? 1 : 0) << std::endl;
  } else {
    error("unknown property " + property);
  }
}

void HeadlessBackend::click(const std::string& name) {
  const std::optional<int> id = control_named(name);
  if (!id) return;
  // A control that takes no click is reported on the output, not as an error.
  if (!model_->click(*id)) out_ << "not clickable " << name << std::endl;
}

void HeadlessBackend::key(const std::string& name) {
  if (name == "Tab") {
    model_->key_tab(false);
  } else if (name == "Shift+Tab") {
    model_->key_tab(true);
  } else if (name == "Space") {
    model_->key_space();
  } else if (name == "Enter") {
    // Enter has no effect anywhere in the window.
  } else if (name == "Esc") {
    model_->key_escape();
  } else {
    error("unknown key " + name);
  }
}

}  // namespace quillora
