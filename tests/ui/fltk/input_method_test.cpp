#include <gtest/gtest.h>

#include <string_view>

#include "ui/fltk/input_method.h"

using namespace quillora;

namespace {

// Only a named server keeps an input method; Xlib's own (none, local, or no
// @im) is left out at the start.
TEST(InputMethod, ServerNamedByModifiers) {
  const struct {
    std::string_view modifiers;
    bool server;
  } cases[] = {
      {"", false},
      {"@im=", false},
      {"@im=none", false},
      {"@im=local", false},
      {"@im=none@other=x", false},
      {"@other=fcitx", false},
      {"@im=fcitx", true},
      {"@im=ibus", true},
      {"@im=fcitx@other=x", true},
      {"@other=x@im=SCIM", true},
      {"@im=nonexistent", true},  // named: Xlib asks it, as before
  };
  for (const auto& c : cases) EXPECT_EQ(names_input_method_server(c.modifiers), c.server) << c.modifiers;
}

}  // namespace
