// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid's handlers in the window: the in-place editor, the F-keys, and the replace
// button's request over the selected block.
#include "sql/SqlText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {
constexpr int kKeyF2 = 113;
constexpr int kKeyF5 = 116;
constexpr int kKeyF6 = 117;
}  // namespace

bool Workspace::gridDblClick() {
  editedCell = {grid.row(), grid.col()};
  const bool opens = grid.row() >= 1 && grid.col() >= 2;
  if (grid.row() == 0 && grid.col() >= 1) sortSQL(0);
  return opens;
}

bool Workspace::gridKeyDown(int virtualKey) {
  switch (virtualKey) {
    case kKeyF2: return gridDblClick();
    case kKeyF5: controls.TxtOldSQL = grid.text(); break;
    case kKeyF6: controls.TxtNewSQL = grid.text(); break;
    default: break;
  }
  return false;
}

void Workspace::closeEditor(const std::string& editorText, bool escape) {
  const int r = editedCell.row, c = editedCell.col;
  // Only a data cell of columns 2 to 5 ever has an editor; a late close after a reload that
  // removed the row, or one for a cell that never opened an editor, must not write anywhere,
  // least of all into the sequence numbers the writer relies on.
  if (r < 1 || r >= grid.rows() || c < 2 || c >= grid.cols()) return;
  if (escape) return;  // the cell keeps what it holds
  if (hasLineBreak(editorText)) {
    ask(Message(MessageId::CellHasLineBreak), Buttons::Ok, Icon::Exclamation);
    return;
  }
  grid.setTextMatrix(r, c, editorText);
  recordCommand(CommandKind::SqlEdit);
}

void Workspace::replaceSQL() {
  replaceSql({controls.TxtOldSQL, controls.TxtNewSQL, SqlReplaceRequest::selectedBlock(grid)});
}

}  // namespace tamrel
