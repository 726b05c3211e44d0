/*
 * Checks how an edit box's prompt label is found and how the box is moved in the stacking order to
 * come right after that label. The first tests use small hand-made designs; the last uses the
 * application's own window on both of its pages. control builds a 100 x 40 control at a given spot
 * under a given parent, and window_of wraps such controls in an 800 x 600 window design.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "tests/app/app_fixture.h"
#include "ui/stacking.h"

using namespace quillora;

namespace {

constexpr ControlDesign control(ControlKind kind, std::string_view parent, int left, int top) {
  return {"c", kind, parent, left, top, 100, 40, true, false, "", FontKind::default_gui, 0, 0, Align::left, false,
          Picture::none, nullptr};
}

WindowDesign window_of(std::span<const ControlDesign> controls) {
  return {"w", "W", "w", 800, 600, 0, nullptr, controls};
}

using K = ControlKind;

TEST(PromptLabel, TheLabelOverTheBox) {
  struct {
    std::array<ControlDesign, 3> controls;  // the box is the last
    std::optional<int> prompt;
    const char* why;
  } cases[] = {
      {{control(K::label, "", 10, 10), control(K::button, "", 300, 10), control(K::edit_box, "", 0, 0)}, 0,
       "a label above the box, meeting it"},
      {{control(K::button, "", 10, 10), control(K::label, "", 10, 10), control(K::edit_box, "", 0, 0)}, 1,
       "a button over the box is no prompt"},
      {{control(K::label, "", 100, 0), control(K::label, "", 0, 40), control(K::edit_box, "", 0, 0)}, std::nullopt,
       "labels touching the box's edges do not meet it"},
      {{control(K::picture_box, "", 0, 0), control(K::label, "p", 0, 0), control(K::edit_box, "", 0, 0)}, std::nullopt,
       "a label in another parent"},
  };
  // Rectangles are half-open. The label at (100, 0) spans columns 100 to 199 and the box spans 0
  // to 99, so they only touch and do not meet.
  for (const auto& c : cases) {
    EXPECT_EQ(prompt_label(window_of(c.controls), 2), c.prompt) << c.why;
  }
  const std::array<ControlDesign, 2> box_over_label = {control(K::edit_box, "", 0, 0), control(K::label, "", 0, 0)};
  EXPECT_EQ(prompt_label(window_of(box_over_label), 0), std::nullopt) << "a label the box covers";
  EXPECT_EQ(prompt_label(window_of(box_over_label), 1), std::nullopt) << "not an edit box";
}

TEST(StackingOrder, TheBoxMovesUpBelowItsPrompt) {
  const std::array<ControlDesign, 5> controls = {control(K::button, "", 0, 200), control(K::label, "", 10, 10),
                                                 control(K::button, "", 300, 10), control(K::label, "", 0, 100),
                                                 control(K::edit_box, "", 0, 0)};
  // Label 1 at (10, 10) meets the box at (0, 0), while label 3 at (0, 100) does not. So the box,
  // index 4, moves up to follow 1, and 0, 2 and 3 keep their order.
  EXPECT_EQ(stacking_order(window_of(controls)), (std::vector<int>{0, 1, 4, 2, 3}));
}

// The box moved up past other controls: on neither page does it lie over
// one of them, so users see the design's stacking.
using StackingTest = AppTest;

void expect_overlaps_keep_design_order(AppTest& t, const char* page) {
  const std::vector<int> order = stacking_order(t.model->design());
  // An id missing from the order ranks at order.size(), after every listed id.
  const auto rank = [&order](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  for (int a = 0; a < t.model->count(); ++a) {
    for (int b = a + 1; b < t.model->count(); ++b) {
      const ControlState &ca = t.model->control(a), &cb = t.model->control(b);
      if (ca.parent != cb.parent || !ca.visible || !cb.visible) continue;
      const Rect ra = t.model->visible_rect(a), rb = t.model->visible_rect(b);
      // The comparisons are strict, so rectangles that only share an edge are not checked. Pairs
      // that are empty, hidden or under different parents are skipped too.
      const bool meet = ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom;
      if (meet && !ra.empty() && !rb.empty()) {
        EXPECT_LT(rank(a), rank(b)) << page << ": " << a << " and " << b;
      }
    }
  }
}

TEST_F(StackingTest, OverlappingControlsKeepTheDesignsOrderOnBothPages) {
  start({2024, 3, 1, 10, 0, 0}, "ok\n");
  const int box = id("日期编辑框"), prompt = id("标签1");
  EXPECT_EQ(prompt_label(model->design(), box), prompt);
  const std::vector<int> order = stacking_order(model->design());
  // The box must come immediately after its prompt in the stacking order.
  EXPECT_EQ(std::find(order.begin(), order.end(), prompt) + 1, std::find(order.begin(), order.end(), box));
  expect_overlaps_keep_design_order(*this, "entry page");
  click("标签1");
  type("19900615");
  click("计算按钮");
  // The result-page check runs only once 结果页偏移 is 0 after the calculation.
  ASSERT_EQ(结果页偏移, 0);
  expect_overlaps_keep_design_order(*this, "result page");
}

}  // namespace
