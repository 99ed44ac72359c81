// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel --help, answered without a display, and the window's manual page, which names every
// option the help names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ManPage.h"
#include "RunCommand.h"

namespace tamrel {
namespace {

// The programs started meanwhile find no display (and Qt's own platform, which needs one).
class NoDisplay {
 public:
  NoDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
      unsetenv(name);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  ~NoDisplay() {
    unsetenv("QT_QPA_PLATFORM");
    for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST(WindowManPage, TheHelpIsAnsweredWithoutADisplayAndThePageNamesEachOption) {
  // No display to connect to: a window started for this would fail.
  const NoDisplay noDisplay;
  const auto help = test::runCommand(TAMREL_WINDOW, {"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage:\n  tamrel ", 0), 0u) << help.out;
  const std::set<std::string> options = test::optionsIn(help.out);
  for (const char* expected : {"--lang", "--codepage", "--drive", "--var", "--version", "--help"})
    EXPECT_EQ(options.count(expected), 1u) << expected << " is not in the help";
  const std::string page = test::manPageText(TAMREL_SOURCE_DIR "/docs/man/tamrel.1");
  ASSERT_FALSE(page.empty());
  for (const std::string& option : options) EXPECT_TRUE(test::namesOption(page, option)) << option << " is not on the page";
}

}  // namespace
}  // namespace tamrel
