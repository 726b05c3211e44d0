/*
 * Places the two pages of the single window by sliding them sideways. Every control's left is its
 * page's offset plus a fixed x, so an offset of 0 shows the page and -800, the window's width,
 * moves it past the left edge. Callers set 输入页偏移 and 结果页偏移 first and then run both layouts. The
 * hint 标签1 lies over the date box and is shown again only when the box is empty.
 */
#include "app/app.h"
#include "app/rules/report.h"
#include "ui/toolkit.h"

using namespace quillora;

std::int32_t 输入页偏移 = 0;
std::int32_t 结果页偏移 = 0;

namespace {

bool 日期编辑框为空() {
  Text 内容 = get_property("日期编辑框", PROP_TEXT);
  const bool 为空 = text_compare(内容, "") == 0;
  text_release(内容);
  return 为空;
}

}  // namespace

void 布置输入页() {
  // With o = -800, 图片框1 goes to left -443, and with its 80 width it ends at -363, outside the
  // window.
  const std::int32_t o = 输入页偏移;
  set_property("窗口1", PROP_WIDTH, -1, 800);
  set_property("窗口1", PROP_HEIGHT, -1, 666);
  set_property("图片框1", PROP_LEFT, -1, o + 357);
  set_property("日期编辑框", PROP_LEFT, -1, o + 41);
  set_property("标签1", PROP_LEFT, -1, o + 43);
  set_property("标签2", PROP_LEFT, -1, o + 40);
  set_property("计算按钮", PROP_LEFT, -1, o + 241);
  set_property("图片框1", PROP_TOP, -1, 16);
  set_property("日期编辑框", PROP_TOP, -1, 320);
  set_property("标签1", PROP_TOP, -1, 324);
  set_property("标签2", PROP_TOP, -1, 368);
  set_property("计算按钮", PROP_TOP, -1, 392);
  set_property("日期编辑框", PROP_VISIBLE, -1, 1);
  set_property("标签2", PROP_VISIBLE, -1, 1);
  set_property("图片框1", PROP_VISIBLE, -1, 1);
  set_property("计算按钮", PROP_VISIBLE, -1, 1);
  // Digits only, at most 框长度上限 (8) bytes, so the box holds exactly YYYYMMDD.
  set_property("日期编辑框", PROP_INPUT_MODE, -1, INPUT_MODE_DIGITS);
  set_property("日期编辑框", PROP_MAX_LENGTH, -1, static_cast<std::int32_t>(框长度上限));
  set_property("日期编辑框", PROP_FONT, FONT_INDEX_SIZE, 18);
  // This only shows the hint. Hiding it is left to 标签1_左键被按下 and 以命令行日期开始.
  if (日期编辑框为空()) set_property("标签1", PROP_VISIBLE, -1, 1);
}

void 布置结果页() {
  const std::int32_t r = 结果页偏移;
  set_property("图片框2", PROP_LEFT, -1, r + 184);
  set_property("图片框3", PROP_LEFT, -1, r);
  set_property("标签3", PROP_LEFT, -1, r + 320);
  set_property("标签4", PROP_LEFT, -1, r + 320);
  set_property("标签5", PROP_LEFT, -1, r + 56);
  set_property("标签6", PROP_LEFT, -1, r + 72);
  set_property("未来按钮", PROP_LEFT, -1, r + 277);
  set_property("未来", PROP_LEFT, -1, r + 64);
  set_property("图片框2", PROP_TOP, -1, 24);
  set_property("图片框3", PROP_TOP, -1, 0);
  set_property("标签3", PROP_TOP, -1, 40);
  set_property("标签4", PROP_TOP, -1, 64);
  set_property("标签5", PROP_TOP, -1, 200);
  set_property("标签6", PROP_TOP, -1, 232);
  set_property("未来按钮", PROP_TOP, -1, 568);
  set_property("未来", PROP_TOP, -1, 576);
  // The caption is written back on every layout.
  set_property("标签3", PROP_TEXT, -1, "你已经");
}

// 输入页偏移 keeps its initial 0, so only the result page needs moving out.
void 窗口1_创建完毕() {
  布置输入页();
  结果页偏移 = -800;
  布置结果页();
}

void 未来按钮_被单击() {
  输入页偏移 = 0;
  布置输入页();
  结果页偏移 = -800;
  布置结果页();
}

// A click on the hint uncovers the box and moves the focus there, so typing lands in it.
void 标签1_左键被按下() {
  set_property("标签1", PROP_VISIBLE, -1, 0);
  set_focus("日期编辑框");
}

void 日期编辑框_失去焦点() {
  if (日期编辑框为空()) set_property("标签1", PROP_VISIBLE, -1, 1);
}

// The command-line date is handled after load_window so that the controls it writes already exist.
int 启动子程序(const std::optional<std::string>& 命令行日期) {
  prepare_toolkit(窗口1_design());
  load_window("窗口1");
  if (命令行日期) 以命令行日期开始(*命令行日期);
  run_message_loop();
  return 0;
}
