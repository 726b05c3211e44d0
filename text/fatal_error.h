#pragma once
// The one fatal path: the error box (through the hook the toolkit installs),
// then the end of the process with exit code -1.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

// Shows the box and returns when it is closed. Without a toolkit the text goes to stderr.
using FatalErrorHook = void (*)(std::string_view box_text, std::string_view caption);
FatalErrorHook set_fatal_error_hook(FatalErrorHook hook) noexcept;

}  // namespace quillora

[[noreturn]] void fatal_error(std::string_view message);

namespace quillora {

// The box text for a message: heading, message and the two zero codes.
std::string fatal_error_box_text(std::string_view message);
// "分配 %d 字节内存失败!" for the given byte count.
std::string allocation_failure_message(std::size_t bytes);

// The fixed messages of the program's fatal cases, in code page 936. They are
// defined in fatal_error.cpp, whose literals are code page 936, so that this
// header holds no text and reads the same in targets of either character set.
extern const std::string_view DESIGN_LOAD_FAILED;  // 载入窗口模板数据段出错!
extern const std::string_view WINDOW_LOAD_FAILED;  // 载入启动窗口失败
extern const std::string_view REMAINDER_BY_ZERO;   // 不能求余数于零
extern const std::string_view FATAL_CAPTION;       // 错误

}  // namespace quillora
