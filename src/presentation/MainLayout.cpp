// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainLayout.h"

#include <algorithm>
#include <cmath>

#include "sql/Grid.h"

namespace tamrel::presentation {

namespace {

using K = ControlKind;
using M = MessageId;

// The shares of the resize rule: the tree and the path frame share the width half and half;
// the tab container, the grid, the bottom frame and the SQL frame take all of it; the
// buttons at the right edge follow it; the bottom frames move down with the height that the
// container, the grid, the tree and the path frame take.
constexpr ResizeShare kFixed{};
constexpr ResizeShare kWholeSize{0, 1, 0, 1};
constexpr ResizeShare kLeftHalf{0, 0.5, 0, 1};
constexpr ResizeShare kRightHalf{0.5, 0.5, 0, 1};
constexpr ResizeShare kHalfWidth{0, 0.5, 0, 0};
constexpr ResizeShare kFollowsHalf{0.5, 0, 0, 0};
constexpr ResizeShare kBottomStrip{0, 1, 1, 0};
constexpr ResizeShare kRightEdge{1, 0, 0, 0};

// clang-format off
constexpr ControlDesign kControlTable[] = {
    {"SSTab1", "", K::TabContainer, {0, 0, 9132, 4692}, -1, std::nullopt, std::nullopt, "", kWholeSize},
    {"TabMain", "SSTab1", K::TabPage, {}, -1, M::TabMain, std::nullopt, "", kFixed},
    {"TabSQL", "SSTab1", K::TabPage, {}, -1, M::TabSql, std::nullopt, "", kFixed},
    // The "Главная" tab.
    {"TreeView1", "TabMain", K::Tree, {240, 480, 4572, 4092}, 0, std::nullopt, std::nullopt, "", kLeftHalf},
    {"Frame1", "TabMain", K::CaptionFrame, {5160, 360, 3855, 4212}, -1, M::FramePath, std::nullopt, "", kRightHalf},
    {"Label1_0", "Frame1", K::Label, {120, 240, 0, 0}, -1, M::LabelOld, std::nullopt, "", kFixed},
    {"TxtOldPath", "Frame1", K::TextBox, {120, 480, 3135, 288}, 1, std::nullopt, std::nullopt, "", kHalfWidth},
    {"Label1_1", "Frame1", K::Label, {120, 840, 0, 0}, -1, M::LabelNew, std::nullopt, "", kFixed},
    {"TxtNewPath", "Frame1", K::TextBox, {120, 1080, 3135, 288}, 2, std::nullopt, std::nullopt, "", kHalfWidth},
    {"CmdChNewPath", "Frame1", K::Button, {3360, 1080, 375, 300}, 3, std::nullopt, std::nullopt, "...", kFollowsHalf, false, Face::ArialBold},
    {"ChkAllNames", "Frame1", K::CheckBox, {2040, 1440, 1455, 495}, 4, M::CheckAllNames, std::nullopt, "", kFixed},
    {"ChkAllProj", "Frame1", K::CheckBox, {120, 1560, 1692, 252}, 5, M::CheckAllProject, std::nullopt, "", kFixed},
    {"ChkCopyFile", "Frame1", K::CheckBox, {120, 2280, 2052, 252}, 6, M::CheckCopyFiles, std::nullopt, "", kFixed},
    {"ChkOverwrite", "Frame1", K::CheckBox, {360, 2640, 1812, 252}, 7, M::CheckOverwrite, std::nullopt, "", kFixed},
    {"CmdChangePath", "Frame1", K::Button, {120, 3720, 972, 372}, 8, M::ButtonReplace, std::nullopt, "", kFixed},
    // Beside "Заменить": below it the frame has no room at its design size.
    {"CmdFindFiles", "Frame1", K::Button, {1200, 3720, 1452, 372}, 9, M::ButtonFindFiles, std::nullopt, "", kFixed},
    // The report of the changes, beside "Найти файлы…": the bottom frame's free width
    // belongs to the status line, whose longest texts need all of it.
    {"CmdReport", "Frame1", K::Button, {2712, 3720, 1020, 372}, 10, M::ButtonReport, M::TipReport, "", kFixed},
    // Beside the tab captions, so it belongs to the container, shown with the first tab only.
    {"CmdAbout", "SSTab1", K::Button, {8520, 0, 615, 255}, 11, std::nullopt, std::nullopt, "About", kRightEdge},
    // The "SQL" tab.
    {"MSFlexGrid1", "TabSQL", K::Grid, {120, 360, 8892, 3132}, 12, std::nullopt, std::nullopt, "", kWholeSize},
    // Its design place holds only while it is hidden: open, it lies over the edited cell.
    {"TxtEditCell", "TabSQL", K::CellEditor, {6000, 0, 2052, 288}, -1, std::nullopt, std::nullopt, "", kFixed, true},
    {"Frame3", "TabSQL", K::Frame, {120, 3480, 8892, 1092}, -1, std::nullopt, std::nullopt, "", kBottomStrip},
    {"Label2", "Frame3", K::Label, {120, 240, 0, 0}, -1, M::LabelFindSql, std::nullopt, "", kFixed},
    {"TxtOldSQL", "Frame3", K::TextBox, {1320, 240, 3492, 288}, 13, std::nullopt, std::nullopt, "", kFixed},
    {"Label3", "Frame3", K::Label, {120, 600, 0, 0}, -1, M::LabelReplaceSql, std::nullopt, "", kFixed},
    {"TxtNewSQL", "Frame3", K::TextBox, {1320, 600, 3492, 288}, 14, std::nullopt, std::nullopt, "", kFixed},
    {"CmdReplaceSQL", "Frame3", K::Button, {5040, 240, 1332, 252}, 15, M::ButtonReplace, std::nullopt, "", kFixed},
    {"CmdSortSQL_0", "Frame3", K::PictureButton, {7080, 120, 492, 372}, 16, std::nullopt, M::TipSortAscending, "", kFixed},
    {"CmdSortSQL_1", "Frame3", K::PictureButton, {7560, 120, 492, 372}, 17, std::nullopt, M::TipSortDescending, "", kFixed},
    {"CmdLoadSQL", "Frame3", K::Button, {8160, 120, 612, 372}, 18, std::nullopt, M::TipReloadSql, "SQL", kFixed},
    // The bottom frame, under both tabs.
    {"Frame2", "", K::Frame, {0, 4680, 9132, 855}, -1, std::nullopt, std::nullopt, "", kBottomStrip},
    {"CmdOpenProj", "Frame2", K::PictureButton, {120, 240, 495, 495}, 19, std::nullopt, M::TipOpenProject, "", kFixed},
    {"CmdSave", "Frame2", K::PictureButton, {720, 240, 495, 495}, 20, std::nullopt, M::TipSave, "", kFixed},
    {"CmdSaveAs", "Frame2", K::PictureButton, {1440, 240, 495, 495}, 21, std::nullopt, M::TipSaveAs, "", kFixed},
    {"CmdExport_0", "Frame2", K::PictureButton, {2160, 240, 492, 492}, 22, std::nullopt, M::TipExportShort, "", kFixed},
    {"CmdExport_1", "Frame2", K::PictureButton, {2760, 240, 492, 492}, 23, std::nullopt, M::TipExportFull, "", kFixed},
    // After the export buttons, left of the progress bar: it stays where it is when the
    // window widens, as they do.
    {"CmdShowChanges", "Frame2", K::Button, {3360, 240, 1020, 495}, 24, M::ButtonChanges, M::TipChanges, "", kFixed},
    {"ProgressBar1", "Frame2", K::ProgressBar, {4440, 600, 3255, 135}, -1, std::nullopt, std::nullopt, "", kFixed, true},
    // While data files are copied: what is copied, and the button that stops before the
    // next file, over the status line's place above the progress bar.
    {"LblCopyProgress", "Frame2", K::TextArea, {4440, 120, 2400, 460}, -1, std::nullopt, std::nullopt, "", kFixed, true},
    {"CmdCancelCopy", "Frame2", K::Button, {6900, 180, 900, 360}, 25, M::ButtonCancel, M::TipCancelCopy, "", kFixed, true},
    {"CmdExit", "Frame2", K::PictureButton, {7920, 240, 495, 495}, 26, std::nullopt, M::TipExit, "", kRightEdge},
};
// clang-format on

// A share of a change in twips, as a whole twip (halves up, so that a place converts to the
// same pixel as its exact value would).
int shareOf(double share, int delta) { return static_cast<int>(std::floor(share * delta + 0.5)); }

}  // namespace

const std::span<const ControlDesign> kControls{kControlTable};

std::optional<std::size_t> controlIndex(std::string_view name) {
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (kControls[i].name == name) return i;
  return std::nullopt;
}

const ControlDesign* findControl(std::string_view name) {
  const auto i = controlIndex(name);
  return i ? &kControls[*i] : nullptr;
}

std::vector<const ControlDesign*> tabOrder() {
  std::vector<const ControlDesign*> order;
  for (const ControlDesign& c : kControls)
    if (c.tabIndex >= 0) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(),
                   [](const ControlDesign* a, const ControlDesign* b) { return a->tabIndex < b->tabIndex; });
  return order;
}

MainLayout::MainLayout() {
  for (const ControlDesign& c : kControls) m_places.push_back(c.place);
}

void MainLayout::layOut() {
  const int dW = m_size.lastWidth - m_size.minWidth, dH = m_size.lastHeight - m_size.minHeight;
  bool moved = false;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlDesign& c = kControls[i];
    const ResizeShare& s = c.share;
    // The edges move, each by its own share, so that two controls that share an edge's
    // move keep their gap exactly.
    const int left = c.place.left + shareOf(s.leftPerWidth, dW);
    const int right = c.place.right() + shareOf(s.leftPerWidth + s.widthPerWidth, dW);
    const int top = c.place.top + shareOf(s.topPerHeight, dH);
    const int bottom = c.place.bottom() + shareOf(s.topPerHeight + s.heightPerHeight, dH);
    const TwipRect place{left, top, right - left, bottom - top};
    if (place != m_places[i]) moved = true;
    m_places[i] = place;
  }
  if (moved) ++m_revision;
}

ResizeOutcome MainLayout::resize(int width, int height) {
  ResizeOutcome outcome;
  if (m_size.minWidth == 0) {
    m_size.minWidth = m_size.lastWidth = width;
    outcome.first = true;
    // Columns taken before the window had a size start from this one.
    for (int& start : m_startWindowWidth)
      if (start == 0) start = width;
  }
  if (m_size.minHeight == 0) m_size.minHeight = m_size.lastHeight = height;
  if (width < m_size.minWidth || height < m_size.minHeight) {
    width = std::max(width, m_size.minWidth);
    height = std::max(height, m_size.minHeight);
    outcome.sizeBack = true;
  }
  outcome.width = width;
  outcome.height = height;
  if (width == m_size.lastWidth && height == m_size.lastHeight) return outcome;
  m_size.lastWidth = width;
  m_size.lastHeight = height;
  const unsigned long before = m_revision;
  layOut();
  outcome.moved = m_revision != before;
  return outcome;
}

TwipRect MainLayout::place(std::string_view name) const {
  const auto i = controlIndex(name);
  return i ? m_places[*i] : TwipRect{};
}

int MainLayout::gridWidth() const { return place("MSFlexGrid1").width; }

bool MainLayout::adoptLoadedColumns(const Grid& grid) {
  // A width that differs from the one last given was set by the grid's loading: it is the
  // column's new starting point, at the window's present width.
  bool adopted = false;
  for (int c = 0; c < kGridColumns && c < grid.cols(); ++c) {
    const auto at = static_cast<std::size_t>(c);
    if (grid.colWidth(c) == m_shown[at]) continue;
    m_start[at] = m_shown[at] = grid.colWidth(c);
    m_startWindowWidth[at] = m_size.lastWidth;
    adopted = true;
  }
  if (adopted) ++m_revision;
  return adopted;
}

void MainLayout::applyColumns(Grid& grid) {
  adoptLoadedColumns(grid);
  bool changed = false;
  for (int c = 0; c < kGridColumns && c < grid.cols(); ++c) {
    const auto at = static_cast<std::size_t>(c);
    if (kColumnResizeShares[c] == 0) continue;
    const int dW = m_size.lastWidth - m_startWindowWidth[at];
    const int width = static_cast<int>(std::nearbyint(m_start[at] + dW * kColumnResizeShares[c]));
    const int shown = std::max(width, m_smallestColumn);
    if (shown != m_shown[at]) changed = true;
    m_shown[at] = shown;
    if (grid.colWidth(c) != shown) grid.setColWidth(c, shown);
  }
  if (changed) ++m_revision;
}

}  // namespace tamrel::presentation
