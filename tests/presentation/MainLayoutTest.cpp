// The main window's resize rule: the tree and the path frame keep their gap and the frame its
// margin at the right, and the bottom frame follows the height.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MainLayout.h"

namespace tamrel::presentation {
namespace {

struct Place {
  double left, top, width, height;
  double right() const { return left + width; }
};

std::map<std::string, Place> grown(double dW, double dH) {
  // The design places of the controls the checks look at.
  std::map<std::string, Place> places{{"SSTab1", {0, 0, 9132, 4692}},     {"TreeView1", {240, 480, 4572, 4092}},
                                      {"Frame1", {5160, 360, 3855, 4212}}, {"TxtOldPath", {120, 480, 3135, 288}},
                                      {"CmdChNewPath", {3360, 1080, 375, 300}}, {"Frame2", {0, 4740, 9132, 855}}};
  for (const ResizeShare& s : kResizeRule) {
    auto it = places.find(std::string(s.control));
    if (it == places.end()) continue;
    it->second.left += s.leftPerWidth * dW;
    it->second.width += s.widthPerWidth * dW;
    it->second.top += s.topPerHeight * dH;
    it->second.height += s.heightPerHeight * dH;
  }
  return places;
}

TEST(MainLayout, TheControlsFollowTheWindowsSizeAndKeepTheirGaps) {
  const auto design = grown(0, 0);
  for (const auto& [dW, dH] : {std::pair{1000.0, 600.0}, std::pair{333.0, 1.0}, std::pair{0.0, 2400.0}}) {
    SCOPED_TRACE(std::to_string(dW) + " x " + std::to_string(dH));
    const auto p = grown(dW, dH);
    EXPECT_DOUBLE_EQ(p.at("SSTab1").width, design.at("SSTab1").width + dW);
    EXPECT_DOUBLE_EQ(p.at("Frame1").left - p.at("TreeView1").right(),
                     design.at("Frame1").left - design.at("TreeView1").right());
    EXPECT_DOUBLE_EQ(p.at("SSTab1").right() - p.at("Frame1").right(),
                     design.at("SSTab1").right() - design.at("Frame1").right());
    // Inside the frame the box widens with it and "..." stays at its right end.
    EXPECT_DOUBLE_EQ(p.at("CmdChNewPath").left - p.at("TxtOldPath").right(),
                     design.at("CmdChNewPath").left - design.at("TxtOldPath").right());
    EXPECT_DOUBLE_EQ(p.at("Frame2").top - p.at("SSTab1").top - p.at("SSTab1").height,
                     design.at("Frame2").top - design.at("SSTab1").top - design.at("SSTab1").height);
    EXPECT_DOUBLE_EQ(p.at("TreeView1").height, design.at("TreeView1").height + dH);
  }
}

}  // namespace
}  // namespace tamrel::presentation
