// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid's commands: a cell's new text, the sort buttons, and find and replace over a
// block of cells.
#include <algorithm>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {
// The writer puts each cell into one line of the project; a line break inside it would split
// the query line and shift every line after it, so such a text never enters the grid.
bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }
}  // namespace

void Workspace::editSqlCell(int r, int c, const std::string& text) {
  // Only the data cells of columns 2 to 5 are ever edited; a late edit after a reload that
  // removed the row, or one for another cell, must not write anywhere, least of all into
  // the sequence numbers the writer relies on.
  if (r < 1 || r >= grid.rows() || c < 2 || c >= grid.cols()) return;
  if (hasLineBreak(text)) {
    ask(Message(MessageId::CellHasLineBreak), Buttons::Ok, Icon::Exclamation);
    return;
  }
  grid.setTextMatrix(r, c, text);
  recordCommand(CommandKind::SqlEdit);
}

void Workspace::sortSQL(int index) {
  if (index != 0 && index != 1) return;
  const bool numeric = grid.colSel() == 0 || grid.col() == 0;
  grid.sort(numeric ? 3 + index : 1 + index, codePage());
  recordCommand(CommandKind::SqlSort);
}

void Workspace::replaceSql(const SqlReplaceRequest& request) {
  lastReport = {};
  const std::string& find = request.find;
  if (find.empty()) return;
  if (hasLineBreak(request.replace)) {
    ask(Message(MessageId::ReplacementHasLineBreak), Buttons::Ok, Icon::Exclamation);
    return;
  }
  // A block from outside the grid's selection may reach past its edges: only cells are visited.
  const int firstRow = std::max(1, request.block.firstRow);
  const int lastRow = std::min(request.block.lastRow, grid.rows() - 1);
  const int firstCol = std::max(0, request.block.firstCol);
  const int lastCol = std::min(request.block.lastCol, grid.cols() - 1);
  int notReplaced = 0;
  Failure lastFailure(0, {});
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = firstCol; c <= lastCol; ++c) {
      if (c == 1) continue;  // the sequence numbers keep the file order
      const int index = r * grid.cols() + c;
      try {
        std::string replaced = StrTran(find, grid.textArray(index), request.replace, codePage());
        if (replaced != grid.textArray(index)) ++lastReport.replacedCells;
        grid.setTextArray(index, std::move(replaced));
      } catch (const Failure& f) {
        ++notReplaced;
        lastFailure = f;
      }
    }
  if (notReplaced > 0)
    ask(Message(MessageId::CellsNotReplaced).number(notReplaced).number(lastFailure.number).failure(lastFailure),
        Buttons::Ok, Icon::Exclamation);
  recordCommand(CommandKind::SqlReplace);
}

}  // namespace tamrel
