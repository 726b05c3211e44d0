#pragma once
// The stacking of a window's native controls. Design order is stacking order
// (the first on top), except that an edit box goes directly below the label
// that prompts for it: screen readers on Windows take an edit box's name from
// the static text just above it in stacking order.
#include <optional>
#include <vector>

#include "ui/design.h"

namespace quillora {

// The label the design lays over an edit box, as a prompt shown in the empty
// box: the first label before it in design order, of the same parent, whose
// design rectangle meets the box's.
std::optional<int> prompt_label(const WindowDesign& design, int edit_box);

// Every control's index, the top one first.
std::vector<int> stacking_order(const WindowDesign& design);

}  // namespace quillora
