/*
 * Derives what a screen reader is told about a window model's controls: a role for each kind,
 * whether a control is showing, which label prompts an edit box, and the order a reader meets
 * them. role_of feeds showing and reading_order. prompted_by inverts prompt_of by trying every
 * control id. Both report no match as -1.
 */
#include "ui/a11y/accessible_facts.h"

#include <algorithm>

namespace a11y {

namespace {

// Edges are half-open, so rectangles that only touch (a.right == b.left) do not overlap.
bool overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

Role role_of(const WindowModel& model, int id) {
  const ControlDesign& d = *model.control(id).design;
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
  // Climbs the parent chain until parent is negative (the window itself); any hidden ancestor
  // hides the control.
  for (int c = id; c >= 0; c = model.control(c).parent) {
    if (!model.control(c).visible) return false;
  }
  // Even with every level visible, a control whose visible part is empty (moved outside the
  // window) is not showing.
  return !model.visible_rect(id).empty();
}

int prompt_of(const WindowModel& model, int edit_box) {
  // Any other kind gets -1 at once, which lets prompted_by call this for every id.
  if (model.control(edit_box).design->kind != ControlKind::edit_box) return -1;
  const ControlState& box = model.control(edit_box);
  // Earlier in design order lies above: the label drawn over the box.
  for (int id = 0; id < edit_box; ++id) {
    const ControlState& s = model.control(id);
    // Only labels earlier than the box and under the same parent count, and the first in design
    // order wins.
    if (s.design->kind == ControlKind::label && s.parent == box.parent &&
        overlap(model.client_rect(id), model.client_rect(edit_box))) {
      return id;
    }
  }
  return -1;
}

int prompted_by(const WindowModel& model, int label) {
  for (int id = 0; id < model.count(); ++id) {
    if (prompt_of(model, id) == label) return id;
  }
  return -1;
}

std::vector<int> reading_order(const WindowModel& model) {
  std::vector<int> ids;
  for (int id = 0; id < model.count(); ++id) {
    if (role_of(model, id) != Role::none) ids.push_back(id);
  }
  // Stable, so controls with equal top and left keep design order; at top 10, left 5 comes before
  // left 50.
  std::stable_sort(ids.begin(), ids.end(), [&model](int a, int b) {
    const Rect ra = model.client_rect(a), rb = model.client_rect(b);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return ids;
}

}  // namespace a11y
