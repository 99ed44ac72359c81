// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout: design places in twips, the tab order, the resize rule and the grid's column widths.
#include "WindowTexts.h"
#include "FrmTamrel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Conveniences.h"
#include "CaptionFrame.h"
#include "CodePageChoice.h"
#include "MainLayout.h"
#include "DriveMappings.h"
#include "PathVariablesChoice.h"
#include "ShareSetting.h"
#include "FrmChDir.h"
#include "GridDelegate.h"
#include "FrmFindFiles.h"
#include "GridModel.h"
#include "Icons.h"
#include "QtPlatform.h"
#include "TreeModel.h"
#include "find/FoundPlaces.h"
#include "text/CodePage.h"
#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel::gui {

namespace {
// The narrowest a grid column may become when the window narrows, in pixels.
constexpr int kMinColumnPixels = 15;
}  // namespace

void FrmTamrel::setTabOrder() {
  const QWidget* chain[] = {TreeView1,   TxtOldPath,   TxtNewPath,  CmdChNewPath, ChkAllNames,  ChkAllProj,
                            ChkCopyFile, ChkOverwrite, CmdChangePath, CmdAbout,   MSFlexGrid1,  TxtOldSQL,
                            TxtNewSQL,   CmdReplaceSQL, CmdSortSQL[0], CmdSortSQL[1], CmdLoadSQL, CmdOpenProj,
                            CmdSave,     CmdSaveAs,    CmdExport[0], CmdExport[1], CmdExit};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
    QWidget::setTabOrder(const_cast<QWidget*>(chain[i]), const_cast<QWidget*>(chain[i + 1]));
}

// ---------------------------------------------------------------- places and resizing

void FrmTamrel::setPlace(QWidget* control, double left, double top, double width, double height) {
  m_places[control] = {left, top, width, height};
}

void FrmTamrel::setLabelPlace(QLabel* label, double left, double top) {
  label->adjustSize();
  m_places[label] = {left, top, double(m_twips.xTwips(label->width())), double(m_twips.yTwips(label->height()))};
}

TwipRect FrmTamrel::place(const QWidget* control) const {
  auto it = m_places.find(control);
  return it == m_places.end() ? TwipRect{} : it->second;
}

void FrmTamrel::applyPlace(QWidget* control) {
  auto it = m_places.find(control);
  if (it == m_places.end()) return;
  const TwipRect& r = it->second;
  // Controls on a tab are placed inside the whole tabbed container, captions included.
  QPoint offset;
  if (control->parentWidget() == m_mainPage || control->parentWidget() == m_sqlPage)
    offset = control->parentWidget()->mapTo(SSTab1, QPoint(0, 0));
  const int x = m_twips.xPixels(r.left), y = m_twips.yPixels(r.top);
  const int w = m_twips.xPixels(r.left + r.width) - x, h = m_twips.yPixels(r.top + r.height) - y;
  if (qobject_cast<QLabel*>(control))
    control->move(x - offset.x(), y - offset.y());
  else
    control->setGeometry(x - offset.x(), y - offset.y(), std::max(w, 0), std::max(h, 0));
}

void FrmTamrel::applyAllPlaces() {
  // Containers first, so that the tab pages have their places when their children ask.
  applyPlace(SSTab1);
  applyPlace(Frame2);
  for (auto& entry : m_places) applyPlace(const_cast<QWidget*>(entry.first));
  if (CmdAbout) {
    CmdAbout->setVisible(SSTab1->currentIndex() == 0);
    CmdAbout->raise();
  }
  for (QPushButton* b : {CmdOpenProj, CmdSave, CmdSaveAs, CmdExport[0], CmdExport[1], CmdExit, CmdSortSQL[0],
                         CmdSortSQL[1]}) {
    const int side = std::max(8, std::min(b->width(), b->height()) - 10);
    b->setIconSize(QSize(side, side));
  }
  if (editorOpen()) followCell();
}

void FrmTamrel::movePlace(QWidget* control, double dLeft, double dTop, double dWidth, double dHeight) {
  TwipRect& r = m_places[control];
  r.left += dLeft;
  r.top += dTop;
  r.width += dWidth;
  r.height += dHeight;
}

void FrmTamrel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isMinimized()) return;
  int width = m_twips.xTwips(this->width());
  int height = m_twips.yTwips(this->height());
  if (m_minWidth == 0) {
    m_minWidth = m_lastWidth = width;
    // The window manager keeps the first size as the smallest from now on as well.
    setMinimumSize(this->size());
  }
  if (m_minHeight == 0) m_minHeight = m_lastHeight = height;
  if (width < m_minWidth || height < m_minHeight) {
    width = std::max(width, m_minWidth);
    height = std::max(height, m_minHeight);
    // A resize raised by this one may already have laid the controls out for the corrected
    // size; then nothing is left to do below.
    resize(m_twips.xPixels(width), m_twips.yPixels(height));
  }
  const int dW = width - m_lastWidth;
  const int dH = height - m_lastHeight;
  if (dW != 0 || dH != 0) {
    for (const presentation::ControlDesign& design : presentation::kControls) {
      const presentation::ResizeShare& share = design.share;
      if (share.leftPerWidth == 0 && share.widthPerWidth == 0 && share.topPerHeight == 0 && share.heightPerHeight == 0)
        continue;
      auto* control = findChild<QWidget*>(QString::fromLatin1(design.name.data(), static_cast<qsizetype>(design.name.size())));
      if (!control) continue;
      movePlace(control, share.leftPerWidth * dW, share.topPerHeight * dH, share.widthPerWidth * dW,
                share.heightPerHeight * dH);
    }
    ColWidth(dW);
  }
  m_lastWidth = width;
  m_lastHeight = height;
  applyAllPlaces();
}

void FrmTamrel::ColWidth(int deltaW) {
  const auto& kShare = kColumnResizeShares;
  adoptLoadedColumnWidths();
  const int smallest = m_twips.xTwips(kMinColumnPixels);
  Grid& grid = m_ws->grid;
  for (int c = 2; c <= 4 && c < grid.cols(); ++c) {
    const auto at = static_cast<std::size_t>(c);
    m_columnWidths[at] = static_cast<int>(std::nearbyint(m_columnWidths[at] + deltaW * kShare[c]));
    m_shownColumnWidths[at] = std::max(m_columnWidths[at], smallest);
    grid.setColWidth(c, m_shownColumnWidths[at]);
  }
  m_seenGridRevision = grid.revision;
  showColumnWidths();
}

void FrmTamrel::adoptLoadedColumnWidths() {
  // A width that differs from the one last shown was set by the grid's loading: it is the
  // column's new starting point.
  const Grid& grid = m_ws->grid;
  for (int c = 0; c < 6 && c < grid.cols(); ++c) {
    const auto at = static_cast<std::size_t>(c);
    if (grid.colWidth(c) != m_shownColumnWidths[at]) m_columnWidths[at] = m_shownColumnWidths[at] = grid.colWidth(c);
  }
}

void FrmTamrel::showColumnWidths() {
  const Grid& grid = m_ws->grid;
  for (int c = 0; c < grid.cols(); ++c) MSFlexGrid1->setColumnWidth(c, m_twips.xPixels(grid.colWidth(c)));
  // Column 0 is drawn by the vertical header, as wide as the column.
  MSFlexGrid1->setColumnHidden(0, true);
  MSFlexGrid1->verticalHeader()->setFixedWidth(m_twips.xPixels(grid.colWidth(0)));
  if (editorOpen()) followCell();
}

// ---------------------------------------------------------------- binding


}  // namespace tamrel::gui
