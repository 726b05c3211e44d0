#pragma once
// What a screen reader is told about the window's controls, from the model
// alone and the same on every desktop: each kind's role, which controls a
// reader finds on the page shown, which label names an edit box.
#include <optional>
#include <vector>

#include "ui/accessible_role.h"
#include "ui/window_model.h"

namespace quillora::a11y {

// A label whose design holds no text is a message line, filled when there is
// something to say (the refused date's sentence): a notification.
Role role_of(const ControlDesign& design);
inline Role role_of(const WindowModel& model, int id) { return role_of(*model.control(id).design); }

// Shown, its parents shown, and some of it inside the window: a control of
// the page moved out of the window is not there for a reader. A message line
// shows only while it says something.
bool showing(const WindowModel& model, int id);

// The label laid over an edit box, the prompt it shows while empty, if any.
// The design says which (prompt_label, ui/stacking.h), as it says the
// stacking that Windows' readers name the box by.
std::optional<int> prompt_of(const WindowModel& model, int edit_box);
// The edit box a label prompts for, if any.
std::optional<int> prompted_by(const WindowModel& model, int label);

// The controls a reader finds (role not none), top to bottom and left to
// right as they lie now.
std::vector<int> reading_order(const WindowModel& model);

}  // namespace quillora::a11y
