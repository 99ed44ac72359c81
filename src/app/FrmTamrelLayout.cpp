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

QString nameOf(std::string_view name) { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }
}  // namespace

void FrmTamrel::setTabOrder() {
  // The order of the layout's table; each control Tab reaches comes right after the one before.
  QWidget* before = nullptr;
  for (const presentation::ControlDesign* design : presentation::tabOrder()) {
    QWidget* control = findChild<QWidget*>(nameOf(design->name));
    if (!control) continue;
    if (before) QWidget::setTabOrder(before, control);
    before = control;
  }
}

// ---------------------------------------------------------------- places and resizing

void FrmTamrel::applyTexts(QWidget* control) {
  const presentation::ControlDesign* design = presentation::findControl(control->objectName().toStdString());
  if (!design) return;
  if (design->toolTip) control->setToolTip(caption(*design->toolTip));
  if (!design->caption && design->text.empty()) return;
  const QString text = design->caption ? caption(*design->caption) : nameOf(design->text);
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
    label->adjustSize();
  } else if (auto* frame = qobject_cast<QGroupBox*>(control))
    frame->setTitle(text);
}

void FrmTamrel::setPlace(QWidget* control, double left, double top, double width, double height) {
  if (!presentation::findControl(control->objectName().toStdString())) m_extraPlaces[control] = {left, top, width, height};
}

TwipRect FrmTamrel::place(const QWidget* control) const {
  if (!control) return {};
  if (const auto i = presentation::controlIndex(control->objectName().toStdString())) {
    const presentation::TwipRect& r = m_layout.places()[*i];
    // A label is as large as its text.
    const bool sized = presentation::kControls[*i].kind == presentation::ControlKind::Label;
    return {double(r.left), double(r.top), sized ? double(m_twips.xTwips(control->width())) : double(r.width),
            sized ? double(m_twips.yTwips(control->height())) : double(r.height)};
  }
  auto it = m_extraPlaces.find(control);
  return it == m_extraPlaces.end() ? TwipRect{} : it->second;
}

void FrmTamrel::applyPlace(QWidget* control) {
  const auto i = presentation::controlIndex(control->objectName().toStdString());
  if (!i && !m_extraPlaces.count(control)) return;
  const presentation::ControlKind kind = i ? presentation::kControls[*i].kind : presentation::ControlKind::Button;
  if (kind == presentation::ControlKind::TabPage) return;  // the container lays its pages out
  const TwipRect r = place(control);
  // Controls on a tab are placed inside the whole tabbed container, captions included.
  QPoint offset;
  if (control->parentWidget() == m_mainPage || control->parentWidget() == m_sqlPage)
    offset = control->parentWidget()->mapTo(SSTab1, QPoint(0, 0));
  const int x = m_twips.xPixels(r.left), y = m_twips.yPixels(r.top);
  const int w = m_twips.xPixels(r.left + r.width) - x, h = m_twips.yPixels(r.top + r.height) - y;
  if (kind == presentation::ControlKind::Label)
    control->move(x - offset.x(), y - offset.y());
  else
    control->setGeometry(x - offset.x(), y - offset.y(), std::max(w, 0), std::max(h, 0));
}

void FrmTamrel::applyAllPlaces() {
  // Containers first, so that the tab pages have their places when their children ask.
  for (const presentation::ControlDesign& design : presentation::kControls)
    if (QWidget* control = findChild<QWidget*>(nameOf(design.name))) {
      // The open editor lies over its cell, not at its design place.
      if (control == TxtEditCell && editorOpen()) continue;
      applyPlace(control);
    }
  for (auto& entry : m_extraPlaces) applyPlace(const_cast<QWidget*>(entry.first));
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

void FrmTamrel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isMinimized()) return;
  const presentation::ResizeOutcome outcome =
      m_layout.resize(m_twips.xTwips(this->width()), m_twips.yTwips(this->height()));
  // The window manager keeps the first size as the smallest from now on as well.
  if (outcome.first) setMinimumSize(this->size());
  // A resize raised by this one may already have laid the controls out for the corrected
  // size; then nothing is left to do below.
  if (outcome.sizeBack) resize(m_twips.xPixels(outcome.width), m_twips.yPixels(outcome.height));
  if (outcome.moved) applyColumnWidths();
  applyAllPlaces();
}

void FrmTamrel::applyColumnWidths() {
  m_layout.setSmallestColumn(m_twips.xTwips(kMinColumnPixels));
  m_layout.applyColumns(m_ws->grid);
  m_seenGridRevision = m_ws->grid.revision;
  showColumnWidths();
}

void FrmTamrel::showColumnWidths() {
  const Grid& grid = m_ws->grid;
  for (int c = 0; c < grid.cols(); ++c) MSFlexGrid1->setColumnWidth(c, m_twips.xPixels(grid.colWidth(c)));
  // Column 0 is drawn by the vertical header, as wide as the column.
  MSFlexGrid1->setColumnHidden(0, true);
  MSFlexGrid1->verticalHeader()->setFixedWidth(m_twips.xPixels(grid.colWidth(0)));
  if (editorOpen()) followCell();
}

}  // namespace tamrel::gui
