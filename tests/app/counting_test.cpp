/*
 * Runs the real program on the headless toolkit and checks its counts: the seven-line report in
 * 标签6 and the age line in 标签4 against worked values, the box texts the check turns down, the
 * message boxes and the future address, the one-second rhythm of 时钟1, a flat heap over a simulated
 * day, and that one tick reads the present once. The table tests call start and TearDown for each
 * case, so every case begins from a freshly loaded window.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's runtime, declared as its own header (which g++ lacks) does.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <string>

#include "app/rules/report.h"
#include "tests/app/app_fixture.h"

using namespace quillora;

namespace {

using CountingTest = AppTest;

// Builds the report text the label holds: each count followed by its unit, with an empty line
// between units and CRLF line endings; report(...,"4","299") ends "4 分钟\r\n\r\n299 秒".
std::string report(const char* y, const char* mo, const char* w, const char* d, const char* h, const char* mi,
                   const char* s) {
  return std::string(y) + " 年\r\n\r\n" + mo + " 月\r\n\r\n" + w + " 周\r\n\r\n" + d + " 天\r\n\r\n" + h +
         " 小时\r\n\r\n" + mi + " 分钟\r\n\r\n" + s + " 秒";
}

TEST_F(CountingTest, WorkedReports) {
  struct {
    const char* box;
    WallClock now;
    std::string want;
    const char* why;
  } cases[] = {
      {"19900615", {2024, 3, 1, 10, 0, 0}, report("34", "405", "1759", "12313", "295521", "17731319", "1063879199"),
       "calendar years although the birthday is ahead"},
      {"19860121", {2025, 1, 21, 8, 30, 0}, report("39", "468", "2035", "14245", "341888", "20513309", "1230798599"),
       "days truncated"},
      {"20250301", {2025, 3, 1, 0, 5, 0}, report("0", "0", "0", "0", "0", "4", "299"), "born today"},
      {"20300615", {2025, 1, 21, 8, 30, 0},
       report("-5", "-65", "-281", "-1970", "-47295", "-2837730", "-170263800"), "a birth in the future"},
      {"19861321", {2025, 1, 21, 8, 30, 0},
       report("1925", "23100", "100445", "703112", "16874696", "1012481790", "60748907400"),
       "an impossible box text counts from 0100-01-01"},
      {"19550101", {2024, 3, 1, 10, 0, 0}, report("69", "830", "3609", "25262", "606297", "36377879", "2182672799"),
       "seconds above 2^31 shown in full"},
  };
  // The tick handler is called directly rather than through the timer, so the label holds the
  // counts at the fixed present c.now and nothing advances.
  for (const auto& c : cases) {
    start(c.now);
    set_box(c.box);
    时钟1_周期事件();
    EXPECT_EQ(text("标签6"), c.want) << c.why;
    // Called by hand so the next start installs a fresh backend; gtest calls it once more after
    // the test.
    TearDown();
  }
}

TEST_F(CountingTest, WorkedAgeLines) {
  struct {
    const char* box;
    WallClock now;
    const char* want;
    const char* why;
  } cases[] = {
      {"19900615", {2024, 3, 1, 10, 0, 0}, "33.71152094718岁了", "before the birthday"},
      {"19900615", {2024, 9, 15, 12, 0, 0}, "34.25273220881岁了", "after the birthday"},
      {"19900615", {2024, 6, 14, 23, 59, 59}, "33.99999996838岁了", "two seconds before gives -1"},
      {"19900615", {2024, 6, 15, 0, 0, 0}, "34岁了", "at midnight of the birthday"},
      {"19900615", {2024, 6, 15, 0, 0, 1}, "34岁了", "at the birth instant"},
      {"19900615", {2024, 6, 15, 0, 0, 2}, "34.00000003162岁了", "one second after"},
      {"19860121", {2025, 1, 21, 8, 30, 0}, "39.00097028792岁了", "a common year"},
      {"20000229", {2024, 3, 1, 12, 0, 0}, "24.00409832903岁了", "29 February in a leap year"},
      {"20241231", {2025, 1, 1, 0, 0, 0}, "0.002739726027397岁了", "one day old across New Year"},
      {"20250301", {2025, 3, 1, 0, 5, 0}, "9.481227803146e-006岁了", "born today: exponent form"},
      {"20300615", {2025, 1, 21, 8, 30, 0}, "-5.396289954338岁了", "a birth in the future"},
      {"1990-6-1", {2025, 1, 21, 8, 30, 0}, "34.6174086758岁了", "the appended 0 completes the day"},
      {"19861321", {2025, 1, 21, 8, 30, 0}, "1944.63994343岁了", "impossible text: both instants are 0100-01-01"},
      // Mended: a common year's birthday for 29 February is 1 March.
      {"20000229", {2025, 3, 1, 12, 0, 0}, "25.0013698313岁了", "29 February in a common year"},
      // Mended: 2100 is a common year of 365 days.
      {"20000101", {2100, 7, 1, 0, 0, 0}, "100.4958903792岁了", "2100 has 365 days"},
      {"20000101", {2000, 7, 1, 0, 0, 0}, "0.4972677279397岁了", "2000 has 366 days"},
  };
  for (const auto& c : cases) {
    start(c.now);
    set_box(c.box);
    时钟1_周期事件();
    EXPECT_EQ(text("标签4"), c.want) << c.box << ": " << c.why;
    TearDown();
  }
}

TEST_F(CountingTest, AcceptedDateStartsTheReport) {
  start({2024, 3, 1, 10, 0, 0}, "ok\n");
  click("标签1");
  type("19900615");
  click("计算按钮");
  EXPECT_EQ(take_output(), "msgbox Quillora提示|已开始计算，结果每秒更新一次。\n");
  EXPECT_TRUE(in_view("标签6"));
  EXPECT_FALSE(in_view("日期编辑框"));
  EXPECT_EQ(text("标签6"), report("34", "405", "1759", "12313", "295521", "17731319", "1063879199"));
  EXPECT_EQ(text("标签4"), "33.71152094718岁了");
  EXPECT_EQ(control("时钟1").period, 1000);
  // At 10:00:00 the report sits one second short of a whole minute and hour, so this one second
  // moves all three: seconds 1063879199 to 1063879200, minutes 17731319 to 17731320, hours 295521
  // to 295522.
  backend.advance(1);
  EXPECT_EQ(text("标签6"), report("34", "405", "1759", "12313", "295522", "17731320", "1063879200"));
}

// No answers are queued and the output must stay empty: a rejected text only fills 标签2, leaves
// 输入页偏移 and 时钟1's period at 0 and keeps the box text as typed.
TEST_F(CountingTest, RejectedTextsChangeOnlyTheErrorLine) {
  const char* cases[] = {
      "",         "1986012",  // empty and short
      "19861321", "19860230", "--------", "出生日期",  // no date
      "1986-1-2", "1990-6-1", "1986-1-1",  // the appended 0 would complete the day
  };
  for (const char* box : cases) {
    start();
    set_box(box);
    click("计算按钮");
    EXPECT_EQ(text("标签2"), "请按正确的格式填写，如19890121, 1-9月/日请用01-09表示.") << box;
    EXPECT_EQ(take_output(), "") << "no message box for " << box;
    EXPECT_EQ(输入页偏移, 0) << box;
    EXPECT_EQ(control("时钟1").period, 0) << box;
    EXPECT_EQ(text("日期编辑框"), box);
    TearDown();
  }
}

// Each text here, including a future birth, year 100 and year 9999, must pass: 结果页偏移 reads 0 and
// 标签2 stays empty, with one "ok" for the message box.
TEST_F(CountingTest, AcceptedTextsIncludingTheFutureAndYear100) {
  for (const char* box : {"19860121", "20300615", "01000101", "99991231", "1986-1-21"}) {
    start({2024, 3, 1, 10, 0, 0}, "ok\n");
    set_box(box);
    click("计算按钮");
    EXPECT_EQ(结果页偏移, 0) << box;
    EXPECT_EQ(text("标签2"), "") << box;
    TearDown();
  }
}

TEST_F(CountingTest, ErrorLineIsClearedByALaterAcceptedClick) {
  start({2024, 3, 1, 10, 0, 0}, "ok\n");
  set_box("1986");
  click("计算按钮");
  ASSERT_NE(text("标签2"), "");
  set_box("19860121");
  click("计算按钮");
  EXPECT_EQ(text("标签2"), "");
}

// Two accepted clicks half a second apart show two message boxes, yet the report at 1.0 s already
// equals the one AcceptedDateStartsTheReport shows after advance(1).
TEST_F(CountingTest, SecondAcceptedClickKeepsTheRhythm) {
  start({2024, 3, 1, 10, 0, 0}, "ok\nok\n");
  set_box("19900615");
  click("计算按钮");
  backend.advance(0.5);
  // 计算按钮 keeps the focus out of sight; Space runs the check again.
  model->key_space();
  EXPECT_EQ(take_output(), "msgbox Quillora提示|已开始计算，结果每秒更新一次。\n"
                           "msgbox Quillora提示|已开始计算，结果每秒更新一次。\n");
  backend.advance(0.5);  // the tick still comes at 1.0 s, not 1.5 s
  EXPECT_EQ(text("标签6"), report("34", "405", "1759", "12313", "295522", "17731320", "1063879200"));
}

// After the switch to the other page the report still follows the box on the next tick; a
// half-typed "199006" counts from 0100-01-01, so the years read 2024 - 100 = 1924.
TEST_F(CountingTest, HiddenPageFollowsTheBox) {
  start({2024, 3, 1, 10, 0, 0}, "ok\n");
  set_box("19860121");
  click("计算按钮");
  click("未来按钮");
  set_box("19900615");
  backend.advance(1);
  EXPECT_EQ(text("标签6"), report("34", "405", "1759", "12313", "295522", "17731320", "1063879200"));
  set_box("199006");  // while the user edits: counts from 0100-01-01
  backend.advance(1);
  EXPECT_EQ(text("标签6").substr(0, 4), "1924");
}

// The queued "wait 3" keeps the future message box open for three seconds while ticks go on: the
// seconds count reads 1063879202, three past the 1063879199 at start.
TEST_F(CountingTest, TicksGoOnBehindTheFutureMessageBox) {
  start({2024, 3, 1, 10, 0, 0}, "ok\nwait 3\nok\n");
  set_box("19900615");
  click("计算按钮");
  take_output();
  click("未来");
  EXPECT_EQ(take_output(),
            "msgbox Quillora提示|应作者能力有限所以只能网页打开\n"
            "open_url https://www.quillora.com/quillora/future.php?date_time=19900615\n");
  EXPECT_EQ(text("标签6"), report("34", "405", "1759", "12313", "295522", "17731320", "1063879202"));
}

// The box text is escaped byte by byte: space, &, = and # become %20, %26, %3D and %23, the two
// characters 出生 go out as four escaped bytes, and digits and hyphens pass unchanged.
TEST_F(CountingTest, FutureAddressIsPercentEncoded) {
  struct {
    const char* box;
    const char* want;
  } cases[] = {
      {"19860121", "https://www.quillora.com/quillora/future.php?date_time=19860121"},
      {"", "https://www.quillora.com/quillora/future.php?date_time="},
      {"1986-1-2", "https://www.quillora.com/quillora/future.php?date_time=1986-1-2"},
      {"a b&x=1#", "https://www.quillora.com/quillora/future.php?date_time=a%20b%26x%3D1%23"},
      {"出生", "https://www.quillora.com/quillora/future.php?date_time=%B3%F6%C9%FA"},
  };
  for (const auto& c : cases) {
    start({2024, 3, 1, 10, 0, 0}, "ok\n");
    set_box(c.box);
    未来_被单击();
    EXPECT_EQ(take_output(), std::string("msgbox Quillora提示|应作者能力有限所以只能网页打开\nopen_url ") + c.want + "\n")
        << c.box;
    TearDown();
  }
}

// Bytes the program holds on the heap. AddressSanitizer's allocator replaces
// malloc's, whose figures then read 0: it keeps its own count.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The heap is measured after 1000 warm-up ticks and again after the rest of a day's 86400; growth
// beyond 4096 bytes fails, and the ASSERT stops a figure of 0 from letting the comparison pass for
// nothing.
TEST_F(CountingTest, ADayOfTicksLeavesTheHeapFlat) {
  start({2024, 3, 1, 10, 0, 0}, "ok\n");
  set_box("19900615");
  click("计算按钮");
  backend.advance(1000);
  const std::size_t after_warm_up = heap_in_use();
  ASSERT_GT(after_warm_up, 0u) << "the heap's figure reads nothing here";
  backend.advance(86400 - 1000);
  const std::size_t after_a_day = heap_in_use();
  EXPECT_LE(after_a_day, after_warm_up + 4096) << "heap grew over 85400 ticks";
  EXPECT_EQ(text("标签6").substr(0, 2), "34");
}

// A clock that moves on a second at every reading: a tick that read the
// present more than once would show a page of several instants.
int g_readings = 0;
WallClock g_last_reading{};
// Each reading returns the next second after 10:00:00 and records it, so the expected texts can be
// rebuilt from exactly the instant the last reading gave.
WallClock second_per_reading() {
  const int n = g_readings++;
  g_last_reading = {2024, 3, 1, 10, n / 60, n % 60};
  return g_last_reading;
}

TEST_F(CountingTest, OneTickShowsOneInstant) {
  start();
  set_box("19900615");
  g_readings = 0;
  // g_readings is reset after start and set_box, so only the ticks' readings count; the previous
  // reader is put back at the end for later tests.
  const ClockReader previous = set_clock_reader(second_per_reading);
  for (int tick = 0; tick < 3; ++tick) {
    时钟1_周期事件();
    const WallClock& c = g_last_reading;
    // The expected texts come from the program's own 出生时刻, 报告文本 and 年龄文本 at the last reading; a
    // tick that read the clock twice would leave the report and the age line at different
    // instants, and one of them would not match.
    const DateTime 现在 = *datetime_from_fields(static_cast<std::uint16_t>(c.year), static_cast<std::uint16_t>(c.month),
                                               static_cast<std::uint16_t>(c.day), static_cast<std::uint16_t>(c.hour),
                                               static_cast<std::uint16_t>(c.minute), static_cast<std::uint16_t>(c.second));
    const DateTime 出生 = 出生时刻("19900615");
    Text 报告 = 报告文本(出生, 现在);
    Text 行 = 年龄文本("19900615", 出生, 现在);
    EXPECT_EQ(text("标签6"), 报告.view()) << "tick " << tick << ": every count of the present the age line shows";
    EXPECT_EQ(text("标签4"), 行.view()) << "tick " << tick;
    text_release(报告);
    text_release(行);
  }
  set_clock_reader(previous);
}

}  // namespace
