#pragma once
// The counting rules of the result page as pure functions of the box text and
// one present instant. The desktop handlers and the web page both count with
// these, so a number the page promises is the number the desktop shows.
// Every text here is code page 936 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datetime/datetime.h"
#include "text/text.h"

// The most bytes the date box takes: the desktop sets it on the box, and the
// web page refuses a longer text, which the box would not have held.
inline constexpr std::size_t 框长度上限 = 8;

// Whether a click on 开始计算 accepts this box text: not empty, at least
// eight bytes, and naming a real day whose birth instant is 00:00:01 of it.
bool 日期被接受(std::string_view 框文本);

// The birth instant: the box text with "0时0分1秒" appended, converted;
// INVALID_DATETIME when the conversion fails (it is used all the same).
DateTime 出生时刻(std::string_view 框文本);

// The report's units, top line first: 年 月 周 天 小时 分钟 秒.
inline constexpr std::array<std::int32_t, 7> 报告单位 = {UNIT_YEAR, UNIT_MONTH, UNIT_WEEK, UNIT_DAY,
                                                      UNIT_HOUR, UNIT_MINUTE, UNIT_SECOND};
// The 周 line's index in 报告单位, for callers that count weeks alone.
inline constexpr std::size_t 周行 = 2;
static_assert(报告单位[周行] == UNIT_WEEK);

// The seven counts as the report shows them: calendar differences for years
// and months, the day count truncated toward zero.
std::array<double, 7> 报告计数(DateTime 出生, DateTime 现在) noexcept;

// One line of 报告计数 (0 年 .. 6 秒) alone, for callers that search time for one count.
double 报告单项(DateTime 出生, DateTime 现在, std::size_t 行) noexcept;

// One count as its line shows it.
Text 报告数字(std::int32_t 单位, double 值);
// The word after a line's count (0 年 .. 6 秒): the one home of the units' words.
std::string_view 单位文字(std::size_t 行) noexcept;

// The whole caption of 标签6 for one present.
Text 报告文本(DateTime 出生, DateTime 现在);

// This year's birthday, 00:00:01, from the year of the present and the box's
// month and day digits; 29 February stands as 1 March in a common year.
DateTime 今年生日(std::string_view 框文本, DateTime 现在);

// The age line's number: the calendar-year difference corrected by the
// seconds from this year's birthday, as a fraction of the present year.
double 年龄(std::string_view 框文本, DateTime 出生, DateTime 现在);

// The caption of 标签4 for one present.
Text 年龄文本(std::string_view 框文本, DateTime 出生, DateTime 现在);
