/*
 * Holds the counting rules behind the result page: checking the box text, the birth instant, the
 * seven counts of 标签6 and the fractional age of 标签4. Each function works on the box text and one
 * present passed in, so one tick counts every line from the same instant. Every Text made here is
 * released before return except the one returned.
 */
#include "app/rules/report.h"

#include <string>

#include "text/number_text.h"

using namespace quillora;

namespace {

// Joined after the box text, so "19860121" becomes "198601210时0分1秒", the form the converter reads.
constexpr std::string_view 时间后缀 = "0时0分1秒";

constexpr std::array<std::string_view, 7> 单位文字表 = {"年", "月", "周", "天", "小时", "分钟", "秒"};

// The box text alone must name a date, and the birth instant made from it must
// be 00:00:01 of that same date: "1986-1-2" would otherwise count from the 20th.
bool 是有效出生日期(std::string_view 文本) {
  const auto 日期 = parse_datetime(文本);
  if (!日期) return false;
  Text 连接 = text_join({文本, 时间后缀});
  const auto 出生 = parse_datetime(连接);
  text_release(连接);
  const auto 字段 = datetime_to_fields(*日期);
  if (!出生 || !字段) return false;
  // Rebuilds 00:00:01 from the fields of the date alone, to compare it with what the joined text
  // produced.
  const auto 应为 = datetime_from_fields(static_cast<std::uint16_t>(字段->year), static_cast<std::uint16_t>(字段->month),
                                       static_cast<std::uint16_t>(字段->day), 0, 0, 1);
  return 应为 && *应为 == *出生;
}

}  // namespace

bool 日期被接受(std::string_view 框文本) {
  // The box itself takes at most 框长度上限 bytes, so text typed there passes only at exactly 8.
  if (text_compare(框文本, "") == 0) return false;
  return text_length(框文本) >= 8 && 是有效出生日期(框文本);
}

DateTime 出生时刻(std::string_view 框文本) {
  Text 连接 = text_join({框文本, 时间后缀});
  const DateTime 出生 = text_to_datetime(连接);
  text_release(连接);
  return 出生;
}

double 报告单项(DateTime 出生, DateTime 现在, std::size_t 行) noexcept {
  const double 值 = time_interval(现在, 出生, 报告单位[行]);
  return 报告单位[行] == UNIT_DAY ? real_to_integer(值) : 值;
}

std::array<double, 7> 报告计数(DateTime 出生, DateTime 现在) noexcept {
  std::array<double, 7> 计数{};
  for (std::size_t i = 0; i < 计数.size(); ++i) 计数[i] = 报告单项(出生, 现在, i);
  return 计数;
}

Text 报告数字(std::int32_t 单位, double 值) {
  // Matches 报告单项: the day count is printed as an integer, every other count through real_to_text.
  return 单位 == UNIT_DAY ? integer_to_text(real_to_integer(值)) : real_to_text(值);
}

Text 报告文本(DateTime 出生, DateTime 现在) {
  const auto 计数 = 报告计数(出生, 现在);
  std::string 报告;
  for (std::size_t i = 0; i < 计数.size(); ++i) {
    Text 数字 = 报告数字(报告单位[i], 计数[i]);
    // Lines are separated by "\r\n\r\n" with nothing after the last, matching the blank lines of
    // the design caption.
    报告.append(数字.view()).append(" ").append(单位文字表[i]).append(i + 1 < 计数.size() ? "\r\n\r\n" : "");
    text_release(数字);
  }
  return Text::from_bytes(报告);
}

// 行 indexes 单位文字表, so it takes 0 to 6.
std::string_view 单位文字(std::size_t 行) noexcept { return 单位文字表[行]; }

DateTime 今年生日(std::string_view 框文本, DateTime 现在) {
  const std::int32_t 今年 = datetime_year(现在);
  Text 年文本 = integer_to_text(今年);
  // For "19860121" these are meant to read "01" and "21", the month and day digits.
  Text 月 = text_middle(框文本, 5, 2);
  Text 日 = text_middle(框文本, 7, 2);
  // Born on 29 February: in a common year the birthday is 1 March.
  if (月.view() == "02" && 日.view() == "29" && !is_leap_year(今年)) {
    月 = Text::from_bytes("03");
    日 = Text::from_bytes("01");
  }
  // The present's year followed by MMDD and the suffix, for example "20240121" joined with
  // "0时0分1秒".
  Text 生日文本 = text_join({年文本, 月, 日, 时间后缀});
  text_release(年文本);
  text_release(月);
  text_release(日);
  const DateTime 生日 = text_to_datetime(生日文本);
  text_release(生日文本);
  return 生日;
}

double 年龄(std::string_view 框文本, DateTime 出生, DateTime 现在) {
  const std::int32_t 本年天数 = is_leap_year(datetime_year(现在)) ? 366 : 365;
  const std::int32_t 本年秒数 = real_to_integer(本年天数 * 86400.0);
  // This is negative before this year's birthday. Born 1986-01-21 with a present of 2024-03-01
  // 10:00:00, it is 40 days plus 35999 s = 3491999. Over the leap year's 31622400 s that adds
  // about 0.1104.
  const std::int32_t 生日后秒数 = real_to_integer(time_interval(现在, 今年生日(框文本, 现在), UNIT_SECOND));
  const double 年数 = time_interval(现在, 出生, UNIT_YEAR);
  return 年数 + static_cast<double>(生日后秒数) / static_cast<double>(本年秒数);
}

Text 年龄文本(std::string_view 框文本, DateTime 出生, DateTime 现在) {
  Text 数 = real_to_text(年龄(框文本, 出生, 现在));
  Text 行 = text_join({数, "岁了"});
  text_release(数);
  return 行;
}
