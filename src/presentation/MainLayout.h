// The main window's layout rules that do not depend on a toolkit: how each control's design
// place (in twips) follows a change of the window's size, and how the grid's widening or
// narrowing is shared among its columns.
#pragma once

#include <string_view>

namespace tamrel::presentation {

// The design client area of the main window, in twips.
inline constexpr int kClientWidth = 9180;
inline constexpr int kClientHeight = 5595;

// What one control's place gains per twip of window width (dW) and height (dH).
struct ResizeShare {
  std::string_view control;  // the control's name
  double leftPerWidth = 0, widthPerWidth = 0, topPerHeight = 0, heightPerHeight = 0;
};

// The tree and the path frame share the width half and half; the tab container, the grid,
// the bottom frame and the SQL frame take all of it; the buttons at the right edge follow it;
// the bottom frames move down with the height that the container, the grid, the tree and the
// path frame take.
inline constexpr ResizeShare kResizeRule[] = {
    {"SSTab1", 0, 1, 0, 1},         {"MSFlexGrid1", 0, 1, 0, 1}, {"TreeView1", 0, 0.5, 0, 1},
    {"Frame1", 0.5, 0.5, 0, 1},     {"TxtNewPath", 0, 0.5, 0, 0}, {"TxtOldPath", 0, 0.5, 0, 0},
    {"CmdChNewPath", 0.5, 0, 0, 0}, {"Frame2", 0, 1, 1, 0},      {"CmdExit", 1, 0, 0, 0},
    {"Frame3", 0, 1, 1, 0},         {"CmdAbout", 1, 0, 0, 0},
};

// The share of the grid's change of width that each of its six columns takes: the SQL text
// half, the connect string three tenths, the kind one tenth.
inline constexpr double kGridColumnShares[6] = {0, 0, 0.5, 0.3, 0.1, 0};

}  // namespace tamrel::presentation
