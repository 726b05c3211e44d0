/*
 * Implements the reader facts over a WindowModel. role_of follows the control's design kind.
 * prompt_of takes its answer from the design through prompt_label, and prompted_by inverts it by
 * trying each control id in turn.
 */
#include "ui/accessible_facts.h"

#include <algorithm>

#include "ui/stacking.h"

namespace quillora::a11y {

Role role_of(const ControlDesign& d) {
  switch (d.kind) {
    case ControlKind::label: return d.text.empty() ? Role::notification : Role::label;
    case ControlKind::button: return Role::push_button;
    case ControlKind::edit_box: return Role::entry;
    case ControlKind::picture_box:
    case ControlKind::timer: return Role::none;
  }
  return Role::none;
}

bool showing(const WindowModel& model, int id) {
  if (role_of(model, id) == Role::notification && model.control(id).text.view().empty()) return false;
  for (int c = id; c >= 0; c = model.control(c).parent) {
    if (!model.control(c).visible) return false;
  }
  return !model.visible_rect(id).empty();
}

// Asks the design alone, so the answer does not follow where controls lie now.
std::optional<int> prompt_of(const WindowModel& model, int edit_box) {
  return prompt_label(model.design(), edit_box);
}

std::optional<int> prompted_by(const WindowModel& model, int label) {
  for (int id = 0; id < model.count(); ++id) {
    // nullopt never equals a label id, so controls without a prompt never match; the lowest
    // matching id wins.
    if (prompt_of(model, id) == label) return id;
  }
  return std::nullopt;
}

std::vector<int> reading_order(const WindowModel& model) {
  std::vector<int> ids;
  for (int id = 0; id < model.count(); ++id) {
    if (role_of(model, id) != Role::none) ids.push_back(id);
  }
  // Stable, so ties in top and left keep design order.
  std::stable_sort(ids.begin(), ids.end(), [&model](int a, int b) {
    const Rect ra = model.client_rect(a), rb = model.client_rect(b);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return ids;
}

}  // namespace quillora::a11y
