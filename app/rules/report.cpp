#include "app/rules/report.h"

#include "text/number_text.h"

using namespace quillora;

namespace {

constexpr std::string_view 时间后缀 = "0时0分1秒";

constexpr std::string_view 报告后缀[7] = {" 年\r\n\r\n", " 月\r\n\r\n",   " 周\r\n\r\n",   " 天\r\n\r\n",
                                      " 小时\r\n\r\n", " 分钟\r\n\r\n", " 秒"};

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
  const auto 应为 = datetime_from_fields(static_cast<std::uint16_t>(字段->year), static_cast<std::uint16_t>(字段->month),
                                       static_cast<std::uint16_t>(字段->day), 0, 0, 1);
  return 应为 && *应为 == *出生;
}

}  // namespace

bool 日期被接受(std::string_view 框文本) {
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
  return 单位 == UNIT_DAY ? integer_to_text(real_to_integer(值)) : real_to_text(值);
}

Text 报告文本(DateTime 出生, DateTime 现在) {
  const auto 计数 = 报告计数(出生, 现在);
  Text 数字[7];
  for (std::size_t i = 0; i < 7; ++i) 数字[i] = 报告数字(报告单位[i], 计数[i]);
  Text 报告 = text_join({数字[0], 报告后缀[0], 数字[1], 报告后缀[1], 数字[2], 报告后缀[2], 数字[3], 报告后缀[3],
                         数字[4], 报告后缀[4], 数字[5], 报告后缀[5], 数字[6], 报告后缀[6]});
  for (Text& t : 数字) text_release(t);
  return 报告;
}

DateTime 今年生日(std::string_view 框文本, DateTime 现在) {
  const std::int32_t 今年 = datetime_year(现在);
  Text 年文本 = integer_to_text(今年);
  Text 月 = text_middle(框文本, 5, 2);
  Text 日 = text_middle(框文本, 7, 2);
  // Born on 29 February: in a common year the birthday is 1 March.
  if (月.view() == "02" && 日.view() == "29" && !is_leap_year(今年)) {
    月 = Text::from_bytes("03");
    日 = Text::from_bytes("01");
  }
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
