/*
 * Computes the stacking order of a window's controls. The order starts as design order; then each
 * edit box that has a prompt label is moved to sit directly after that label.
 */
#include "ui/stacking.h"

#include <algorithm>

namespace quillora {

namespace {

// Tests whether two rectangles overlap. The comparisons are strict, so rectangles that only share
// an edge do not meet: one spanning left 0, width 10 and one at left 10 do not.
bool meet(const ControlDesign& a, const ControlDesign& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

}  // namespace

std::optional<int> prompt_label(const WindowDesign& design, int edit_box) {
  const ControlDesign& box = design.controls[static_cast<std::size_t>(edit_box)];
  if (box.kind != ControlKind::edit_box) return std::nullopt;
  for (int id = 0; id < edit_box; ++id) {
    const ControlDesign& c = design.controls[static_cast<std::size_t>(id)];
    if (c.kind == ControlKind::label && c.parent == box.parent && meet(c, box)) return id;
  }
  return std::nullopt;
}

std::vector<int> stacking_order(const WindowDesign& design) {
  std::vector<int> order;
  const int count = static_cast<int>(design.controls.size());
  for (int id = 0; id < count; ++id) order.push_back(id);
  for (int id = 0; id < count; ++id) {
    const std::optional<int> prompt = prompt_label(design, id);
    if (!prompt) continue;
    // The box moves up past what lies between: it is its prompt's next.
    const auto box = std::find(order.begin(), order.end(), id);
    const auto below_prompt = std::find(order.begin(), order.end(), *prompt) + 1;
    // Moves the box just below its prompt and shifts everything between down by one. Example:
    // order 0,1,2,3 with label 1 prompting box 3 becomes 0,1,3,2.
    std::rotate(below_prompt, box, box + 1);
  }
  return order;
}

}  // namespace quillora
