// The toolkit rules every backend shares, on a small design of their own.
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "text/fatal_error.h"
#include "text/codepage.h"
#include "tests/text/codepage_cases.h"
#include "ui/headless/headless_backend.h"
#include "ui/toolkit.h"

using namespace quillora;

namespace {

// Callback counters shared by the designs below. Each test's SetUp zeroes them, so counts never
// carry over between tests.
int g_ticks = 0;
int g_clicks = 0;
void count_tick() { ++g_ticks; }
void count_click() { ++g_clicks; }

// The timer's callback is count_tick and the button's is count_click, so the counters show which
// control fired. The edit box's design height of 20 is the floor that EditBoxGrowsToItsFontOnly
// grows past.
const std::array<ControlDesign, 4> CONTROLS = {{
    {"button", ControlKind::button, "", 10, 10, 100, 30, true, true, "b", FontKind::default_gui, 0, 0, Align::centre,
     false, Picture::none, count_click},
    {"timer", ControlKind::timer, "", 0, 0, 1, 1, false, false, "", FontKind::default_gui, 0, 0, Align::left, false,
     Picture::none, count_tick},
    {"edit", ControlKind::edit_box, "", 10, 50, 200, 20, true, true, "", FontKind::default_gui, 0, 0, Align::left,
     false, Picture::none, nullptr},
    {"box", ControlKind::picture_box, "", 0, 0, 300, 300, true, false, "", FontKind::default_gui, 0, 0, Align::left,
     false, Picture::none, nullptr},
}};
// The window design is 800 by 666. CentringRoundsTowardZero centres this size on the screen sizes
// it loads.
const WindowDesign WINDOW = {"w", "T", "T", 800, 666, 0xFFFFFF, nullptr, CONTROLS};

class ToolkitTest : public testing::Test {
 protected:
  // The backend is installed before the design is prepared and the window loaded. The model
  // pointer can only be fetched once load_window has run.
  void SetUp() override {
    g_ticks = 0;
    g_clicks = 0;
    install_backend(&backend);
    prepare_toolkit(WINDOW);
    load_window("w");
    model = installed_window_model();
  }
  // The toolkit is reset while the backend is still installed, and only then is the backend
  // removed.
  void TearDown() override {
    reset_toolkit();
    install_backend(nullptr);
  }
  // Members are built in declaration order, so both streams exist before backend binds to them.
  // The stream members must stay above backend.
  std::istringstream in;
  std::ostringstream out;
  HeadlessBackend backend{in, out};
  WindowModel* model = nullptr;
};

// The period is written through PROP_TEXT in milliseconds.
TEST_F(ToolkitTest, PeriodRule) {
  set_property("timer", PROP_TEXT, -1, 1000);
  backend.advance(0.999);
  EXPECT_EQ(g_ticks, 0) << "the first tick comes one period after the write";
  backend.advance(0.001);
  EXPECT_EQ(g_ticks, 1);
  backend.advance(0.5);
  // The last tick came at 1.0 s. Rewriting the same 1000 leaves the next tick at 2.0 s, so the
  // count reaches 2 after 0.5 s more.
  set_property("timer", PROP_TEXT, -1, 1000);  // the same value keeps the rhythm
  backend.advance(0.5);
  EXPECT_EQ(g_ticks, 2);
  // The 300 is written at 2.0 s, so the schedule restarts from the write and the next tick falls
  // at 2.3 s.
  set_property("timer", PROP_TEXT, -1, 300);  // a new value restarts it
  backend.advance(0.299);
  EXPECT_EQ(g_ticks, 2);
  backend.advance(0.001);
  EXPECT_EQ(g_ticks, 3);
  set_property("timer", PROP_TEXT, -1, -5);  // negative counts as 0: stopped
  backend.advance(10);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(model->control(model->find("timer").value()).period, 0);
}

// Control places are clamped to -32627..32627. The window's size is clamped to 0..32627: -3
// becomes 0 and 99999 becomes 32627. The button's width is untouched.
TEST_F(ToolkitTest, PlacesAreClamped) {
  set_property("button", PROP_LEFT, -1, -100000);
  set_property("button", PROP_TOP, -1, 100000);
  set_property("w", PROP_WIDTH, -1, -3);
  set_property("w", PROP_HEIGHT, -1, 99999);
  const ControlState& b = model->control(model->find("button").value());
  EXPECT_EQ(b.left, -32627);
  EXPECT_EQ(b.top, 32627);
  EXPECT_EQ(b.width, 100);
  EXPECT_EQ(model->window_width(), 0);
  EXPECT_EQ(model->window_height(), 32627);
}

TEST_F(ToolkitTest, CentringRoundsTowardZero) {
  struct {
    int w, h, left, top;
  } cases[] = {{1366, 768, 283, 51}, {800, 600, 0, -33}, {799, 599, 0, -33}, {1920, 1080, 560, 207}};
  for (const auto& c : cases) {
    WindowModel m(WINDOW, backend);
    m.load(c.w, c.h);
    EXPECT_EQ(m.window_left(), c.left) << c.w << "x" << c.h;
    EXPECT_EQ(m.window_top(), c.top) << c.w << "x" << c.h;
  }
}

TEST_F(ToolkitTest, EditBoxGrowsToItsFontOnly) {
  // Only font index 5 grows the box.
  set_property("edit", PROP_FONT, 5, 18);  // 24 px + 2 * 2 edges = 28 > 20
  EXPECT_EQ(model->control(model->find("edit").value()).height, 28);
  set_property("edit", PROP_FONT, 5, 9);  // a smaller font never shrinks the box
  EXPECT_EQ(model->control(model->find("edit").value()).height, 28);
  // Doubling the dpi doubles the font's pixel height: 48 + 4 = 52.
  backend.set_dpi(192);
  set_property("edit", PROP_FONT, 5, 18);  // 48 px at 192 dpi
  EXPECT_EQ(model->control(model->find("edit").value()).height, 52);
  set_property("edit", PROP_FONT, 4, 72);  // another index changes nothing
  EXPECT_EQ(model->control(model->find("edit").value()).height, 52);
}

TEST_F(ToolkitTest, MessageBoxBlocksInputButNotTheTimer) {
  set_property("timer", PROP_TEXT, -1, 1000);
  // The scripted input runs while the box is open. The click is refused and logged, Tab is
  // absorbed, and "wait 3" lets three 1000 ms ticks through before "ok" closes the box.
  in.str("click button\nkey Tab\nwait 3\nok\n");
  EXPECT_EQ(show_message_box("hello"), PRESSED_OK);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(g_clicks, 0);
  // The backend's output is converted to code page 936 before the caption literal is searched for.
  EXPECT_NE(cp936_from_utf8(out.str()).find("msgbox 信息：|hello"), std::string::npos) << "default caption";
  EXPECT_NE(out.str().find("error a message box is open: click button"), std::string::npos);
}

TEST_F(ToolkitTest, HiddenControlsTakeNoClicks) {
  EXPECT_TRUE(model->click(model->find("button").value()));
  EXPECT_EQ(g_clicks, 1);
  set_property("button", PROP_VISIBLE, -1, 0);
  EXPECT_FALSE(model->click(model->find("button").value()));
  set_property("button", PROP_VISIBLE, -1, 1);
  // At left -800 the 100-wide button spans -800..-700, wholly outside the window, so the click is
  // refused just as for a hidden button.
  set_property("button", PROP_LEFT, -1, -800);
  EXPECT_FALSE(model->click(model->find("button").value()));
  EXPECT_EQ(g_clicks, 1);
}

TEST_F(ToolkitTest, SpaceClicksOnlyAFocusedButton) {
  model->move_focus(model->find("edit").value());
  // Space on the focused edit box clicks nothing. Only the focused button takes it.
  model->key_space();
  EXPECT_EQ(g_clicks, 0);
  model->move_focus(model->find("button").value());
  model->key_space();
  EXPECT_EQ(g_clicks, 1);
  model->close();
  model->key_space();
  EXPECT_EQ(g_clicks, 1) << "a closed window takes no keys";
}

// The rule both desktops ask when a key or a paste lands in the edit box,
// often over a selection. Offsets are code page 936 bytes; 中 and 文 take two.
TEST_F(ToolkitTest, SelectionMakesRoomAndCutsWholeCharacters) {
  // anchor and caret are byte offsets and may come in either order. pasted chooses pasting_change
  // over typing_change, and a limit of 0 means no limit.
  const struct {
    std::int32_t limit, mode;
    std::string_view content;
    std::size_t anchor, caret;
    bool pasted;
    std::string_view text, want;
    const char* why;
  } cases[] = {
      {8, 3, "1990061", 7, 7, false, "55", "19900615", "the eighth byte fits, the ninth not"},
      {8, 3, "19900615", 8, 8, false, "5", "19900615", "a full box takes nothing at the caret"},
      {8, 3, "19900615", 0, 8, false, "2", "2", "typing over everything replaces it"},
      {8, 3, "19900615", 8, 4, false, "77", "199077", "a selection made backwards"},
      {8, 3, "19900615", 2, 4, false, "123", "19120615", "the selection's room and no more"},
      {8, 3, "1990", 4, 4, false, "a-1", "1990-1", "a letter is dropped, the rest goes in"},
      {8, 0, "1234567", 7, 7, false, "中", "1234567", "a typed double-byte character goes in whole or not at all"},
      {8, 0, "12345678", 0, 2, false, "中", "中345678", "two selected bytes make room for it"},
      {8, 3, "1990", 4, 4, true, "ab", "1990ab", "a paste is not filtered"},
      {8, 3, "1990", 4, 4, true, "0615xyz", "19900615", "a paste is cut at the limit"},
      {8, 0, "1990061", 7, 7, true, "中", "1990061", "never half a double-byte character"},
      {8, 0, "1990", 0, 4, true, "中文中文中", "中文中文", "over a selection, cut between characters"},
      {8, 0, "中文1234", 1, 3, true, "x", "x1234", "a bound inside a character takes in all of it"},
      {8, 0, "中1", 1, 1, true, "2", "2中1", "a caret inside a character goes to its start"},
      {8, 3, "19", 50, 99, false, "3", "193", "bounds past the end are the end"},
      {8, 3, "123456789", 0, 1, false, "5", "23456789", "text the program set longer leaves no room"},
      {0, 0, "1990", 2, 2, true, "很长很长很长的文字", "19很长很长很长的文字90", "no limit"},
  };
  const int edit = model->find("edit").value();
  for (const auto& c : cases) {
    // Both limit and mode are rewritten on every case, so no case inherits them from the one
    // before. Worked case: "19900615" with bytes 2..4 selected at limit 8. Removing "90" leaves 6
    // bytes, which gives room for 2, so "12" of "123" goes in and yields "19120615".
    set_property("edit", PROP_MAX_LENGTH, -1, c.limit);
    set_property("edit", PROP_INPUT_MODE, -1, c.mode);
    const EditChange change = c.pasted ? model->pasting_change(edit, c.content, c.anchor, c.caret, c.text)
                                       : model->typing_change(edit, c.content, c.anchor, c.caret, c.text);
    EXPECT_EQ(change.applied_to(c.content), c.want) << c.why;
  }
}

// The edit box counts characters as the code page conversion does: a paste
// that meets the limit keeps a character whole or leaves it out, and a caret
// inside a character goes to its start. The euro sign is one byte.
TEST_F(ToolkitTest, EditBoxCountsCharactersAsTheCodePageDoes) {
  const int edit = model->find("edit").value();
  set_property("edit", PROP_INPUT_MODE, -1, 0);
  for (const Cp936LengthCase& c : CP936_LENGTH_CASES) {
    // text starts at the case's offset i, and first is its leading character, c.length bytes long.
    const std::string_view text = std::string_view(c.text, c.size).substr(c.i);
    const std::string_view first = text.substr(0, c.length);
    // "9" is in the box already; the limit leaves room for the first character, then one byte less.
    set_property("edit", PROP_MAX_LENGTH, -1, static_cast<std::int32_t>(1 + c.length));
    EXPECT_EQ(model->pasting_change(edit, "9", 1, 1, text).inserted, first) << c.why;
    // Room is one byte short, so the character is left out rather than split.
    set_property("edit", PROP_MAX_LENGTH, -1, static_cast<std::int32_t>(c.length));
    EXPECT_EQ(model->pasting_change(edit, "9", 1, 1, text).inserted, "") << c.why;
    set_property("edit", PROP_MAX_LENGTH, -1, 0);
    const std::string_view content(c.text, c.size);
    // The caret is one byte into the character at i. It moves back to i only when that character
    // is two bytes.
    const std::size_t inside = c.i + 1;
    EXPECT_EQ(model->pasting_change(edit, content, inside, inside, "").begin, c.length == 2 ? c.i : inside) << c.why;
  }
  set_property("edit", PROP_MAX_LENGTH, -1, 2);
  // The literal is split so that \x80 and 1 stay two bytes, because "\x801" would read as a single
  // escape. With room for one byte, \x80 counts as a whole character and goes in.
  EXPECT_EQ(model->pasting_change(edit, "1", 1, 1, "\x80" "1").applied_to("1"), "1\x80") << "the euro sign goes in";
}

using ToolkitDeathTest = ToolkitTest;

TEST_F(ToolkitDeathTest, MissingControlsAndUnloadedWindowsAreFatal) {
  // The threadsafe style re-runs the test binary for each death statement. Each statement
  // therefore dies in a child process that has run SetUp afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(set_focus("nothing"), testing::ExitedWithCode(255), "nothing");
  EXPECT_EXIT(set_property("nothing", PROP_LEFT, -1, 0), testing::ExitedWithCode(255), "");
  // The reset happens only in the child, leaving the window unloaded there so the read is fatal.
  EXPECT_EXIT(
      {
        reset_toolkit();
        (void)get_property("edit", PROP_TEXT);
      },
      testing::ExitedWithCode(255), "");
  // The expected message is matched as raw bytes.
  EXPECT_EXIT(load_window("not the window"), testing::ExitedWithCode(255), "\xD4\xD8\xC8\xEB\xC6\xF4");
}

}  // namespace
