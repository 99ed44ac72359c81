// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout: the resize rule over the whole table of controls, the size
// memory, the grid's column widths and the tab order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

namespace tamrel::presentation {
namespace {

// The resize function over the whole table, from the design size: each control's edges move
// by their shares of the change, never below the first size, and back to the design exactly.
TEST(MainLayout, EveryPlaceIsItsDesignPlusItsShareOfTheChange) {
  struct Case {
    const char* name;
    int width, height;
    int dW, dH;  // the change that the places follow
    bool sizeBack;
  };
  const Case cases[] = {
      {"the design size", kClientWidth, kClientHeight, 0, 0, false},
      {"wider and taller", kClientWidth + 1000, kClientHeight + 600, 1000, 600, false},
      {"an odd widening", kClientWidth + 15, kClientHeight, 15, 0, false},
      {"narrower than the first size", kClientWidth - 400, kClientHeight + 30, 0, 30, true},
      {"lower than the first size", kClientWidth + 90, kClientHeight - 1, 90, 0, true},
      {"back at the design size", kClientWidth, kClientHeight, 0, 0, false},
  };
  MainLayout layout;
  const ResizeOutcome first = layout.resize(kClientWidth, kClientHeight);
  EXPECT_TRUE(first.first);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResizeOutcome outcome = layout.resize(c.width, c.height);
    EXPECT_FALSE(outcome.first);
    EXPECT_EQ(outcome.sizeBack, c.sizeBack);
    EXPECT_EQ(outcome.width, kClientWidth + c.dW);
    EXPECT_EQ(outcome.height, kClientHeight + c.dH);
    EXPECT_EQ(layout.sizeMemory().lastWidth, kClientWidth + c.dW);
    EXPECT_EQ(layout.sizeMemory().minWidth, kClientWidth);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      const ControlDesign& d = kControls[i];
      const TwipRect& p = layout.places()[i];
      SCOPED_TRACE(std::string(d.name));
      const auto near = [](int twips, double exact) { return std::abs(twips - exact) <= 0.5; };
      EXPECT_TRUE(near(p.left, d.place.left + d.share.leftPerWidth * c.dW)) << p.left;
      EXPECT_TRUE(near(p.right(), d.place.right() + (d.share.leftPerWidth + d.share.widthPerWidth) * c.dW)) << p.right();
      EXPECT_TRUE(near(p.top, d.place.top + d.share.topPerHeight * c.dH)) << p.top;
      EXPECT_TRUE(near(p.bottom(), d.place.bottom() + (d.share.topPerHeight + d.share.heightPerHeight) * c.dH));
    }
  }
  EXPECT_EQ(layout.place("TreeView1"), (TwipRect{240, 480, 4572, 4092}));
  EXPECT_EQ(layout.place("no such control"), TwipRect{});
}

// A window first shown at another size (a scale that rounds the design size) keeps its
// controls at their design places there.
TEST(MainLayout, TheFirstSizeIsWhereTheDesignPlacesHold) {
  MainLayout layout;
  layout.resize(9177, 5600);
  for (std::size_t i = 0; i < kControls.size(); ++i) EXPECT_EQ(layout.places()[i], kControls[i].place) << kControls[i].name;
  EXPECT_FALSE(layout.resize(9177, 5600).moved);
  EXPECT_TRUE(layout.resize(9277, 5600).moved);
  EXPECT_EQ(layout.place("CmdExit").left, 7920 + 100);
}

TEST(MainLayout, ControlsAreNamedOnceAndLieInContainersListedBeforeThem) {
  std::set<std::string_view> seen;
  for (const ControlDesign& c : kControls) {
    EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
    if (!c.container.empty()) {
      EXPECT_TRUE(seen.count(c.container)) << c.name << " in " << c.container;
    }
    ASSERT_EQ(findControl(c.name), &c);
  }
  EXPECT_EQ(findControl("Nothing"), nullptr);
}

TEST(MainLayout, TabReachesEveryControlThatTakesTheKeyboardOnceInTheOrderOfThePlaces) {
  const std::set<ControlKind> focusable = {ControlKind::Tree, ControlKind::Grid, ControlKind::TextBox,
                                           ControlKind::Button, ControlKind::PictureButton, ControlKind::CheckBox};
  const std::vector<const ControlDesign*> order = tabOrder();
  std::set<std::string_view> reached;
  std::set<int> indices;
  for (const ControlDesign* c : order) {
    EXPECT_TRUE(focusable.count(c->kind)) << c->name;
    EXPECT_TRUE(reached.insert(c->name).second) << c->name;
    EXPECT_TRUE(indices.insert(c->tabIndex).second) << "two controls at " << c->tabIndex;
  }
  for (const ControlDesign& c : kControls)
    EXPECT_EQ(reached.count(c.name) == 1, focusable.count(c.kind) == 1) << c.name;
  // The path frame's buttons come before the tabs' row and the SQL tab; Exit is the last.
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front()->name, "TreeView1");
  EXPECT_EQ(order.back()->name, "CmdExit");
  auto at = [&order](std::string_view name) {
    return std::find_if(order.begin(), order.end(), [&](const ControlDesign* c) { return c->name == name; }) -
           order.begin();
  };
  EXPECT_LT(at("CmdReport"), at("CmdAbout"));
  EXPECT_LT(at("CmdChangePath"), at("CmdFindFiles"));
  EXPECT_LT(at("CmdAbout"), at("MSFlexGrid1"));
}

// The columns the loading sized follow the width from where they were loaded; narrowed, a
// column stops at the smallest width, and growing back returns it exactly.
TEST(MainLayout, GridColumnsTakeTheirSharesAndComeBack) {
  MainLayout layout;
  layout.setSmallestColumn(225);
  layout.resize(kClientWidth, kClientHeight);
  Grid grid;
  grid.width = layout.gridWidth();
  for (int c = 0; c < kGridColumns; ++c) grid.setColWidth(c, loadedColumnWidth(grid.width, c));
  EXPECT_TRUE(layout.adoptLoadedColumns(grid));
  EXPECT_FALSE(layout.adoptLoadedColumns(grid)) << "nothing new loaded";
  const int loaded[kGridColumns] = {267, 445, 2668, 2668, 889, 1778};
  for (int c = 0; c < kGridColumns; ++c) EXPECT_EQ(grid.colWidth(c), loaded[c]) << c;

  layout.resize(kClientWidth + 1000, kClientHeight);
  layout.applyColumns(grid);
  const int wider[kGridColumns] = {267, 445, 3168, 2968, 989, 1778};
  for (int c = 0; c < kGridColumns; ++c) EXPECT_EQ(grid.colWidth(c), wider[c]) << c;

  // Loaded again in the wider window: the new widths start from there.
  grid.width = layout.gridWidth();
  for (int c = 0; c < kGridColumns; ++c) grid.setColWidth(c, loadedColumnWidth(grid.width, c));
  const int reloaded2 = grid.colWidth(2);
  layout.applyColumns(grid);
  EXPECT_EQ(grid.colWidth(2), reloaded2);
  // Back at the first size column 2 loses half of 1000 twips from its reloaded width; the
  // maximal narrowing would take more than it has.
  layout.resize(kClientWidth, kClientHeight);
  layout.applyColumns(grid);
  EXPECT_EQ(grid.colWidth(2), reloaded2 - 500);
  layout.resize(kClientWidth + 1000, kClientHeight);
  layout.applyColumns(grid);
  EXPECT_EQ(grid.colWidth(2), reloaded2) << "exactly where it was";

  MainLayout small;
  small.setSmallestColumn(225);
  small.resize(kClientWidth, kClientHeight);
  small.resize(kClientWidth + 20000, kClientHeight);
  Grid narrow;
  narrow.width = small.gridWidth();
  for (int c = 0; c < kGridColumns; ++c) narrow.setColWidth(c, loadedColumnWidth(narrow.width, c));
  small.adoptLoadedColumns(narrow);
  small.resize(kClientWidth, kClientHeight);
  small.applyColumns(narrow);
  EXPECT_EQ(narrow.colWidth(2), 225) << "stops at the smallest";
  small.resize(kClientWidth + 20000, kClientHeight);
  small.applyColumns(narrow);
  EXPECT_EQ(narrow.colWidth(2), loadedColumnWidth(narrow.width, 2));
}

}  // namespace
}  // namespace tamrel::presentation
