// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's SQL grid bound to its model: the selection shown and mirrored, the
// in-place cell editor shown, moved and hidden, the keys handed over.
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

// Turns what happens in the table and its in-place editor into calls on m_gridInteraction, and
// carries out the GridOutcome it answers with in follow(), the one place here that shows or hides
// the editor. Selection runs both ways: this method writes the model's into the view,
// mirrorGridSelection() reports the view's back, and m_syncing keeps the first from setting off
// the second. m_seenGridRevision records which grid revision the view already reflects.
// followCell() can lead back into follow() when the edited cell is out of sight.
void FrmTamrel::showGridSelection() {
  const presentation::ShownSelection shown = m_gridInteraction->shownSelection();
  // The earlier value is put back at the end, not plain false, so a nested call does not lift its
  // caller's guard.
  const bool was = m_syncing;
  m_syncing = true;
  QItemSelectionModel* sel = MSFlexGrid1->selectionModel();
  // NoUpdate moves the current cell alone; the block below then replaces the selection, or clears
  // it when empty.
  sel->setCurrentIndex(m_gridModel->index(shown.current.row, shown.current.col), QItemSelectionModel::NoUpdate);
  const presentation::CellBlock& b = shown.block;
  if (!b.empty())
    sel->select(QItemSelection(m_gridModel->index(b.top, b.left), m_gridModel->index(b.bottom, b.right)),
                QItemSelectionModel::ClearAndSelect);
  else
    sel->clearSelection();
  m_syncing = was;
}

void FrmTamrel::mirrorGridSelection() {
  if (m_syncing) return;
  const QModelIndex current = MSFlexGrid1->currentIndex();
  if (!current.isValid()) return;
  std::vector<presentation::CellBlock> ranges;
  // Both ends of a range are inclusive: rows 2 to 4 of columns 1 to 3 become {2, 1, 4, 3}.
  for (const QItemSelectionRange& range : MSFlexGrid1->selectionModel()->selection())
    ranges.push_back({range.top(), range.left(), range.bottom(), range.right()});
  m_gridInteraction->viewSelectionChanged({current.row(), current.column()}, ranges);
  m_seenGridRevision = m_ws->grid.revision;
}

void FrmTamrel::selectAllCells() { follow(m_gridInteraction->selectAll()); }

void FrmTamrel::gridDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  follow(m_gridInteraction->doubleClick({index.row(), index.column()}, editorText()));
}

bool FrmTamrel::follow(const presentation::GridOutcome& outcome) {
  // A refusal returns before any other step, so the editor stays open with its text and at most
  // its cell is scrolled back into sight.
  if (outcome.refused) {
    if (outcome.scrollToCell) {
      const presentation::CellPos cell = m_gridInteraction->editor().cell;
      MSFlexGrid1->scrollTo(m_gridModel->index(cell.row, cell.col));
    }
    return false;
  }
  if (outcome.editorClosed) {
    // The grid takes the focus before the editor goes, or hiding it would hand the focus
    // to the next control in the chain (the tab bar).
    if (outcome.focusGrid || TxtEditCell->hasFocus()) MSFlexGrid1->setFocus(Qt::OtherFocusReason);
    TxtEditCell->hide();
    applyPlace(TxtEditCell);  // hidden, it keeps its design place
  }
  if (outcome.showSelection) {
    m_seenGridRevision = m_ws->grid.revision;
    showGridSelection();
  }
  // m_syncing is not raised for this move, unlike in showGridSelection(), so mirrorGridSelection()
  // is not held back from reporting it.
  if (outcome.moveCurrent) {
    MSFlexGrid1->selectionModel()->setCurrentIndex(m_gridModel->index(outcome.moveCurrent->row, outcome.moveCurrent->col),
                                                   QItemSelectionModel::ClearAndSelect);
  }
  if (outcome.leaveGrid != 0) moveFocusPast(MSFlexGrid1, outcome.leaveGrid > 0);
  // Opening comes after closing, so one outcome can end an edit in one cell and begin it in
  // another.
  if (outcome.editorOpened) {
    const presentation::GridInteraction::Editor& editor = m_gridInteraction->editor();
    const QModelIndex index = m_gridModel->index(editor.cell.row, editor.cell.col);
    // Scrolling must come before followCell(), which would take a cell out of sight as a reason to
    // close the editor.
    MSFlexGrid1->scrollTo(index);
    TxtEditCell->setText(QString::fromStdString(editor.text));
    TxtEditCell->setCursorPosition(0);
    TxtEditCell->show();
    TxtEditCell->raise();
    followCell();
    TxtEditCell->setFocus(Qt::OtherFocusReason);
    TxtEditCell->selectAll();
  }
  return true;
}

// False also while m_gridInteraction is null, so layout code may ask before it exists.
bool FrmTamrel::editorOpen() const { return m_gridInteraction && m_gridInteraction->editorOpen(); }

std::string FrmTamrel::editorText() const { return editorOpen() ? TxtEditCell->text().toStdString() : std::string(); }

void FrmTamrel::followCell() {
  // isHidden() is true only for a widget hidden itself, so an editor on a tab at the back still
  // follows its cell.
  if (!editorOpen() || TxtEditCell->isHidden()) return;
  const presentation::CellPos cell = m_gridInteraction->editor().cell;
  const QModelIndex index = m_gridModel->index(cell.row, cell.col);
  // Inside the cells' own area only: the editor never covers the fixed headers.
  const QRect shown = index.isValid() ? MSFlexGrid1->visualRect(index).intersected(MSFlexGrid1->viewport()->rect()) : QRect();
  if (shown.isEmpty()) {
    follow(m_gridInteraction->cellScrolled(false, editorText(), TxtEditCell->hasFocus()));
    return;
  }
  // The visible part is in viewport coordinates and is mapped to the page's. A cell 100 pixels
  // wide starting at -30 gives an editor 70 wide at the viewport's left edge.
  TxtEditCell->setGeometry(QRect(MSFlexGrid1->viewport()->mapTo(m_sqlPage, shown.topLeft()), shown.size()));
}

bool FrmTamrel::commitCellEditor() { return follow(m_gridInteraction->commitEditor(editorText())); }

void FrmTamrel::cellEditorRefused() {
  // The text stays where the user can mend it: the editor, on its own tab, with the focus.
  SSTab1->setCurrentIndex(1);
  followCell();
  // The tab is brought forward first, because a widget on a hidden page cannot take the focus at
  // once.
  TxtEditCell->setFocus(Qt::OtherFocusReason);
}

namespace {

// The virtual-key code of a Qt key, for the keys the grid's model tells apart; 0 for others.
int virtualKey(int qtKey) {
  // Qt numbers the function keys without gaps: F3 gives 112 + 2 = 114.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
  switch (qtKey) {
    // Both give 9; modifiersOf() keeps them apart through Shift.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: return 0;
  }
}

presentation::KeyModifiers modifiersOf(const QKeyEvent& key) {
  // Backtab is Shift+Tab, whatever Qt reports of Shift with it.
  return {bool(key.modifiers() & Qt::ShiftModifier) || key.key() == Qt::Key_Backtab,
          bool(key.modifiers() & Qt::ControlModifier), bool(key.modifiers() & Qt::AltModifier)};
}

presentation::GridKey gridKeyOf(const QKeyEvent& key) {
  // Asked first, so that the platform's own select-all shortcut wins over the key table.
  if (key.matches(QKeySequence::SelectAll)) return presentation::GridKey::SelectAll;
  return presentation::keyOf(virtualKey(key.key()), modifiersOf(key));
}

}  // namespace

// Returns whether the model took the key, not whether follow() succeeded, so a refused command can
// still keep its key from the widget.
bool FrmTamrel::gridKeyPressed(QKeyEvent* key) {
  const presentation::GridOutcome outcome = m_gridInteraction->gridKey(gridKeyOf(*key), modifiersOf(*key), editorText());
  follow(outcome);
  return outcome.consumed;
}

bool FrmTamrel::editorKeyPressed(QKeyEvent* key) {
  const presentation::GridOutcome outcome =
      m_gridInteraction->editorKey(gridKeyOf(*key), modifiersOf(*key), editorText());
  follow(outcome);
  return outcome.consumed;
}

}  // namespace tamrel::gui
