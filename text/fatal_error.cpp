/*
 * Builds the fatal error box text from fixed code page 936 pieces, hands it with the caption to a
 * replaceable hook, then ends the process. The hook starts as a printer to stderr.
 * set_fatal_error_hook swaps it and returns the old one so a caller can put it back; a null hook
 * brings back the stderr printer. The box is built with std::string rather than Text, so reporting
 * a failed Text allocation never calls the Text allocator again.
 */
#include "text/fatal_error.h"

#include <cstdio>
#include <cstdlib>

// Literals here are code page 936 (quillora_literals(quillora_text GBK)).
namespace quillora {

const std::string_view DESIGN_LOAD_FAILED = "载入窗口模板数据段出错!";
const std::string_view WINDOW_LOAD_FAILED = "载入启动窗口失败";
const std::string_view REMAINDER_BY_ZERO = "不能求余数于零";
const std::string_view FATAL_CAPTION = "错误";

namespace {

constexpr std::string_view RUNTIME_ERROR_HEADING = "运行时出错!\r\n";
constexpr std::string_view MESSAGE_HEADING = "\r\n错误信息：";
constexpr std::string_view ALLOCATION_PREFIX = "分配 ";
constexpr std::string_view ALLOCATION_SUFFIX = " 字节内存失败!";

void print_to_stderr(std::string_view box_text, std::string_view caption) {
  // The %.*s precision takes an int, so each size is cast and the bytes are printed as they are,
  // with no terminating zero needed.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(box_text.size()), box_text.data());
}

FatalErrorHook g_hook = print_to_stderr;

}  // namespace

FatalErrorHook set_fatal_error_hook(FatalErrorHook hook) noexcept {
  FatalErrorHook previous = g_hook;
  g_hook = hook ? hook : print_to_stderr;
  return previous;
}

std::string fatal_error_box_text(std::string_view message) {
  std::string box(RUNTIME_ERROR_HEADING);
  if (!message.empty()) {
    box.append(MESSAGE_HEADING).append(message).append("\r\n");
  }
  // The two zero codes end the box even when the message is empty and its heading is left out.
  box.append("\r\n0, 0\r\n");
  return box;
}

std::string allocation_failure_message(std::size_t bytes) {
  std::string message(ALLOCATION_PREFIX);
  message.append(std::to_string(bytes)).append(ALLOCATION_SUFFIX);
  return message;
}

}  // namespace quillora

using namespace quillora;

void fatal_error(std::string_view message) {
  // Built with std::string, not Text: an allocation failure of a text lands here.
  const std::string box = fatal_error_box_text(message);
  g_hook(box, FATAL_CAPTION);
  std::exit(-1);
}
