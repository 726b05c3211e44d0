#pragma once
// What a control is to a screen reader, the same on every desktop; none: left
// out of the reader's tree (pictures, timers).
namespace quillora::a11y {

enum class Role { none, label, notification, push_button, entry };

}  // namespace quillora::a11y
