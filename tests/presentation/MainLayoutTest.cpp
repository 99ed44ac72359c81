// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout: the resize rule over the whole table of controls, the size
// memory, the grid's column widths and the tab order.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "MainLayout.h"
#include "sql/Grid.h"

namespace tamrel::presentation {
namespace {

TEST(MainLayout, TheControlsFollowTheWindowsSizeAndKeepTheirGaps) {
  MainLayout layout;
  layout.resize(kClientWidth, kClientHeight);
  auto p = [&layout](const char* name) { return layout.place(name); };
  const std::map<std::string, TwipRect> design{{"SSTab1", p("SSTab1")},     {"TreeView1", p("TreeView1")},
                                               {"Frame1", p("Frame1")},     {"TxtOldPath", p("TxtOldPath")},
                                               {"CmdChNewPath", p("CmdChNewPath")}, {"Frame2", p("Frame2")}};
  for (const auto& [dW, dH] : {std::pair{1000, 600}, std::pair{333, 1}, std::pair{0, 2400}}) {
    SCOPED_TRACE(std::to_string(dW) + " x " + std::to_string(dH));
    layout.resize(kClientWidth + dW, kClientHeight + dH);
    EXPECT_EQ(p("SSTab1").width, design.at("SSTab1").width + dW);
    EXPECT_EQ(p("Frame1").left - p("TreeView1").right(), design.at("Frame1").left - design.at("TreeView1").right());
    EXPECT_EQ(p("SSTab1").right() - p("Frame1").right(), design.at("SSTab1").right() - design.at("Frame1").right());
    // Inside the frame the box widens with it and "..." stays at its right end.
    EXPECT_EQ(p("CmdChNewPath").left - p("TxtOldPath").right(),
              design.at("CmdChNewPath").left - design.at("TxtOldPath").right());
    EXPECT_EQ(p("Frame2").top - p("SSTab1").bottom(), design.at("Frame2").top - design.at("SSTab1").bottom());
    EXPECT_EQ(p("TreeView1").height, design.at("TreeView1").height + dH);
  }
}

}  // namespace
}  // namespace tamrel::presentation
