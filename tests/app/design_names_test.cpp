// Controls are addressed by their design names, and a name the design lacks is
// fatal only when that line runs: every name the program's sources pass to the
// toolkit, and every parent the design gives, must be in the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "text/codepage.h"

using namespace quillora;

namespace {

namespace fs = std::filesystem;

// The sources are UTF-8; the design holds code page 936.
std::set<std::string> design_names() {
  std::set<std::string> names;
  for (const ControlDesign& c : 窗口1_design().controls) names.insert(utf8_from_cp936(c.name));
  return names;
}

struct Use {
  std::string call, name, where;
};

// Each literal name given to a toolkit call that addresses a control or the window.
std::vector<Use> names_used() {
  const std::regex call(R"re(\b(set_property|get_property|set_focus|load_window)\(\s*"([^"]*)")re");
  std::vector<Use> uses;
  for (const char* folder : {"app", "ui"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUILLORA_SOURCE_DIR) / folder)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      for (std::sregex_iterator m(s.begin(), s.end(), call), end; m != end; ++m) {
        const auto line = std::count(s.begin(), s.begin() + m->position(), '\n') + 1;
        uses.push_back({(*m)[1], (*m)[2], fs::relative(entry.path(), QUILLORA_SOURCE_DIR).string() + ":" +
                                              std::to_string(line)});
      }
    }
  }
  return uses;
}

TEST(DesignNames, EveryNameTheCodeUsesIsInTheDesign) {
  const std::set<std::string> controls = design_names();
  const std::string window = utf8_from_cp936(窗口1_design().name);
  const std::vector<Use> uses = names_used();
  ASSERT_FALSE(uses.empty()) << "no toolkit call found under " << QUILLORA_SOURCE_DIR;
  for (const Use& u : uses) {
    if (u.call == "load_window") {
      EXPECT_EQ(u.name, window) << u.where;
    } else {
      EXPECT_TRUE(u.name == window || controls.count(u.name) == 1) << u.where << ": no control " << u.name;
    }
  }
}

TEST(DesignNames, EveryParentIsAControl) {
  const std::set<std::string> controls = design_names();
  for (const ControlDesign& c : 窗口1_design().controls) {
    if (c.parent.empty()) continue;
    EXPECT_EQ(controls.count(utf8_from_cp936(c.parent)), 1u) << utf8_from_cp936(c.name);
  }
}

TEST(DesignNames, NamesAreUnique) {
  EXPECT_EQ(design_names().size(), 窗口1_design().controls.size());
}

}  // namespace
