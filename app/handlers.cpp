// The handlers of the result: the 计算 button and the command line's date that
// start it, the timer's tick that redraws it and the 未来 button that opens the
// web page. What they show is counted in app/rules/report.cpp; the pages'
// layout and their own handlers are in pages.cpp.
#include <string>

#include "app/app.h"
#include "app/rules/report.h"
#include "datetime/datetime.h"
#include "ui/toolkit.h"

using namespace quillora;

namespace {

constexpr std::string_view 错误提示 = "请按正确的格式填写，如19890121, 1-9月/日请用01-09表示.";
constexpr std::string_view 提示标题 = "Quillora提示";
constexpr std::string_view 开始提示 = "已开始计算，结果每秒更新一次。";
constexpr std::string_view 网页提示 = "应作者能力有限所以只能网页打开";
constexpr std::string_view 网页前缀 = "https://" QUILLORA_HOST "/quillora/future.php?date_time=";

bool 被接受() {
  Text 内容 = get_property("日期编辑框", PROP_TEXT);
  const bool 有效 = 日期被接受(内容);
  text_release(内容);
  return 有效;
}

// Every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as %XX of its code page 936 byte.
std::string 百分号编码(std::string_view 文本) {
  static constexpr char 十六进制[] = "0123456789ABCDEF";
  std::string 结果;
  for (char c : 文本) {
    const auto b = static_cast<unsigned char>(c);
    const bool 保留 = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                    b == '.' || b == '_' || b == '~';
    if (保留) {
      结果.push_back(c);
    } else {
      结果.push_back('%');
      结果.push_back(十六进制[b >> 4]);
      结果.push_back(十六进制[b & 15]);
    }
  }
  return 结果;
}

// Shared by the click and the command line: clear the error line, show the
// result page, start the timer and report at once.
void 开始计算() {
  set_property("标签2", PROP_TEXT, -1, "");
  输入页偏移 = -800;
  结果页偏移 = 0;
  布置输入页();
  布置结果页();
  set_property("时钟1", PROP_TEXT, -1, 1000);
  时钟1_周期事件();
}

}  // namespace

void 计算按钮_被单击() {
  if (!被接受()) {
    set_property("标签2", PROP_TEXT, -1, 错误提示);
    return;
  }
  show_message_box(开始提示, MSGBOX_OK, 提示标题);
  开始计算();
}

void 以命令行日期开始(std::string_view 日期) {
  set_property("日期编辑框", PROP_TEXT, -1, 日期);
  // The program wrote the date: the hint must not hide it.
  if (!日期.empty()) set_property("标签1", PROP_VISIBLE, -1, 0);
  if (!被接受()) {
    set_property("标签2", PROP_TEXT, -1, 错误提示);
    return;
  }
  开始计算();
}

// One reading of the present serves every line of a tick, so a page never
// mixes two seconds.
void 时钟1_周期事件() {
  Text 框 = get_property("日期编辑框", PROP_TEXT);
  const DateTime 现在 = current_datetime();
  const DateTime 出生 = 出生时刻(框);
  Text 报告 = 报告文本(出生, 现在);
  set_property("标签6", PROP_TEXT, -1, 报告);
  text_release(报告);
  Text 行 = 年龄文本(框, 出生, 现在);
  set_property("标签4", PROP_TEXT, -1, 行);
  text_release(行);
  text_release(框);
}

void 未来_被单击() {
  show_message_box(网页提示, MSGBOX_OK, 提示标题);
  Text 框 = get_property("日期编辑框", PROP_TEXT);
  Text 地址 = text_join({网页前缀, 百分号编码(框)});
  text_release(框);
  open_url(地址);
  text_release(地址);
}
