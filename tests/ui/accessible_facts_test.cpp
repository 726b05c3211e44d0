#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"
#include "ui/fltk_a11y/accessibility.h"
#include "ui/accessible_facts.h"

using namespace quillora;

namespace {

using AccessibleFactsTest = AppTest;

struct Shown {
  const char* name;
  bool on_entry_page;
};
// Every control a reader finds, and on which page; the pictures and the timer are left out.
const Shown READABLE[] = {{"日期编辑框", true}, {"标签1", true},     {"计算按钮", true}, {"标签3", false},
                          {"标签4", false},     {"标签5", false},    {"标签6", false},   {"未来按钮", false},
                          {"未来", false}};

void expect_page(AppTest& t, bool entry_page) {
  for (const Shown& s : READABLE) EXPECT_EQ(a11y::showing(*t.model, t.id(s.name)), s.on_entry_page == entry_page) << s.name;
}

TEST_F(AccessibleFactsTest, HiddenPageFollowsItsOffset) {
  start();
  expect_page(*this, true);
  set_box("19900615");
  answers("ok\n");
  ASSERT_TRUE(click("计算按钮"));
  expect_page(*this, false);
  ASSERT_TRUE(click("未来按钮"));
  expect_page(*this, true);
}

TEST_F(AccessibleFactsTest, ErrorLineShowsOnlyWhileItSaysSomething) {
  start();
  const int line = id("标签2");
  EXPECT_EQ(a11y::role_of(*model, line), a11y::Role::notification);
  EXPECT_FALSE(a11y::showing(*model, line));
  set_box("1990");
  ASSERT_TRUE(click("计算按钮"));
  EXPECT_TRUE(a11y::showing(*model, line));
}

TEST_F(AccessibleFactsTest, HintOverTheBoxNamesIt) {
  start();
  EXPECT_EQ(a11y::prompt_of(*model, id("日期编辑框")), id("标签1"));
  EXPECT_EQ(a11y::prompted_by(*model, id("标签1")), id("日期编辑框"));
  EXPECT_EQ(a11y::prompted_by(*model, id("标签2")), std::nullopt);  // the error line below names nothing
  EXPECT_EQ(a11y::prompt_of(*model, id("计算按钮")), std::nullopt);
}

TEST_F(AccessibleFactsTest, ReadingOrderLeavesOutPicturesAndTimer) {
  start();
  const std::vector<int> order = a11y::reading_order(*model);
  EXPECT_EQ(order.size(), std::size(READABLE) + 1);  // and the error line
  for (int id : order) EXPECT_NE(a11y::role_of(*model, id), a11y::Role::none);
  for (std::size_t i = 1; i < order.size(); ++i) {
    EXPECT_LE(model->client_rect(order[i - 1]).top, model->client_rect(order[i]).top);
  }
}

// Only a bus to connect to may be used: libdbus would start a bus for any other.
TEST(BusAddress, NeverOneThatLaunches) {
  const struct {
    const char* address;
    bool usable;
  } cases[] = {
      {nullptr, false},                                            // no session bus
      {"", false},                                                 // set but empty
      {"unix:path=/run/user/1000/bus", true},                      // systemd's user bus
      {"unix:abstract=/tmp/dbus-XXXX,guid=0123", true},           // dbus-run-session's
      {"tcp:host=localhost,port=1234", true},
      {"autolaunch:", false},                                      // would start dbus-launch
      {"unix:path=/run/user/1000/bus;autolaunch:", false},        // a launcher as the fallback
      {"unixexec:path=/bin/sh", false},                            // would run a program
      {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", false},
      {"garbage", false},
  };
  for (const auto& c : cases) EXPECT_EQ(a11y::bus_address_usable(c.address), c.usable) << (c.address ? c.address : "(unset)");
}

}  // namespace
