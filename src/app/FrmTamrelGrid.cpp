// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's SQL grid: the selection shown and mirrored, the in-place cell editor.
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

void FrmTamrel::showGridSelection() {
  const Grid& g = m_ws->grid;
  const bool was = m_syncing;
  m_syncing = true;
  QItemSelectionModel* sel = MSFlexGrid1->selectionModel();
  const QModelIndex current = m_gridModel->index(g.row(), g.col());
  sel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  const QModelIndex a = m_gridModel->index(std::min(g.row(), g.rowSel()), std::min(g.col(), g.colSel()));
  const QModelIndex b = m_gridModel->index(std::max(g.row(), g.rowSel()), std::max(g.col(), g.colSel()));
  if (a.isValid() && b.isValid())
    sel->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
  else
    sel->clearSelection();
  m_syncing = was;
}

void FrmTamrel::mirrorGridSelection() {
  if (m_syncing) return;
  const QModelIndex current = MSFlexGrid1->currentIndex();
  // Fixed cells are never current in the grid; clicking one leaves the current cell alone.
  if (!current.isValid() || GridModel::isFixed(current.row(), current.column())) return;
  // The block the user sees: the bounds of what is selected, the fixed cells left out (a
  // select-all takes them in), and the current cell alone when nothing around it is.
  int top = 0, bottom = -1, left = 0, right = -1;
  for (const QItemSelectionRange& range : MSFlexGrid1->selectionModel()->selection()) {
    const int t = std::max(range.top(), 1), l = std::max(range.left(), 1);
    if (t > range.bottom() || l > range.right()) continue;
    if (bottom < top) {
      top = t, bottom = range.bottom(), left = l, right = range.right();
      continue;
    }
    top = std::min(top, t), bottom = std::max(bottom, range.bottom());
    left = std::min(left, l), right = std::max(right, range.right());
  }
  const int r = current.row(), c = current.column();
  if (bottom < top || r < top || r > bottom || c < left || c > right) top = bottom = r, left = right = c;
  Grid& g = m_ws->grid;
  const bool corner = (r == top || r == bottom) && (c == left || c == right);
  // The current cell is one corner of the grid's block; where the view's current cell is
  // none (after a select-all), the block runs from its top left corner.
  const int row = corner ? r : top, col = corner ? c : left;
  g.setRow(row);
  g.setCol(col);
  g.setRowSel(row == top ? bottom : top);
  g.setColSel(col == left ? right : left);
  m_seenGridRevision = g.revision;
}

void FrmTamrel::selectAllCells() {
  const Grid& g = m_ws->grid;
  if (g.rows() < 2 || g.cols() < 2) return;
  const QModelIndex first = m_gridModel->index(1, 1);
  const QModelIndex last = m_gridModel->index(g.rows() - 1, g.cols() - 1);
  QItemSelectionModel* sel = MSFlexGrid1->selectionModel();
  sel->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  sel->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void FrmTamrel::gridDoubleClicked(const QModelIndex& index) {
  if (!index.isValid() || busy()) return;
  // Column 0 is fixed: it never becomes current, and a double-click on it does nothing.
  if (index.column() == 0) return;
  // An open editor keeps its text in its own cell before a sort or another edit.
  if (editorOpen() && !closeCellEditor(false, false)) return;
  Grid& g = m_ws->grid;
  const bool header = index.row() == 0;
  if (header || g.row() != index.row() || g.col() != index.column()) {
    // The header row takes a double-click for the column below it; a data cell is the one
    // the user double-clicked, whatever the selection was before.
    g.setRow(index.row());
    g.setCol(index.column());
  }
  bool opens = false;
  run([&](Workspace& ws) { opens = ws.gridDblClick(); });
  if (header && g.rows() > 1 && g.row() == 0) {
    g.setRow(1);
    g.setCol(index.column());
    m_seenGridRevision = g.revision;
    showGridSelection();
  }
  gridOpensEditor(opens);
}

void FrmTamrel::gridOpensEditor(bool opens) {
  if (!opens) return;
  const EditedCell cell = m_ws->editedCell;
  const QModelIndex index = m_gridModel->index(cell.row, cell.col);
  if (!index.isValid()) return;
  MSFlexGrid1->scrollTo(index);
  TxtEditCell->setText(decoded(m_ws->grid.textMatrix(cell.row, cell.col), m_ws->codePage()));
  TxtEditCell->setCursorPosition(0);
  TxtEditCell->show();
  TxtEditCell->raise();
  followCell();
  TxtEditCell->setFocus(Qt::OtherFocusReason);
  TxtEditCell->selectAll();
}

bool FrmTamrel::editorOpen() const { return TxtEditCell && !TxtEditCell->isHidden(); }

void FrmTamrel::followCell() {
  if (!editorOpen() || m_closingEditor) return;
  const EditedCell cell = m_ws->editedCell;
  const QModelIndex index = m_gridModel->index(cell.row, cell.col);
  // Inside the cells' own area only: the editor never covers the fixed headers.
  const QRect shown = index.isValid() ? MSFlexGrid1->visualRect(index).intersected(MSFlexGrid1->viewport()->rect()) : QRect();
  if (shown.isEmpty()) {
    // The cell has scrolled out of sight: the edit ends there, keeping the text.
    const bool hadFocus = TxtEditCell->hasFocus();
    if (!closeCellEditor(false, hadFocus)) MSFlexGrid1->scrollTo(index);
    return;
  }
  TxtEditCell->setGeometry(QRect(MSFlexGrid1->viewport()->mapTo(m_sqlPage, shown.topLeft()), shown.size()));
}

bool FrmTamrel::closeCellEditor(bool escape, bool refocus) {
  if (!editorOpen()) return true;
  if (m_closingEditor) return false;
  m_closingEditor = true;
  const auto text = encoded(TxtEditCell->text(), m_ws->codePage());
  if (!text && !escape) {
    m_prompter->ask(Message(MessageId::CellNotInCodePage), Buttons::Ok, Icon::Exclamation);
    m_closingEditor = false;
    return false;
  }
  const std::string bytes = text.value_or(std::string());
  const bool closed = run([&](Workspace& ws) { ws.closeEditor(bytes, escape); });
  if (closed) {
    // The grid takes the focus before the editor goes, or hiding it would hand the focus
    // to the next control in the chain (the tab bar).
    if (refocus || TxtEditCell->hasFocus()) MSFlexGrid1->setFocus(Qt::OtherFocusReason);
    TxtEditCell->hide();
    applyPlace(TxtEditCell);  // hidden, it keeps its design place
  }
  m_closingEditor = false;
  return closed;
}

void FrmTamrel::cellEditorRefused() {
  // The text stays where the user can mend it: the editor, on its own tab, with the focus.
  SSTab1->setCurrentIndex(1);
  followCell();
  TxtEditCell->setFocus(Qt::OtherFocusReason);
}


}  // namespace tamrel::gui
