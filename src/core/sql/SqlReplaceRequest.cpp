// SPDX-License-Identifier: GPL-3.0-or-later
#include "sql/SqlReplaceRequest.h"

#include <algorithm>

#include "sql/Grid.h"

namespace tamrel {

// Orders the selection's two corners, which may lie either way round, into first and last.
CellBlock SqlReplaceRequest::selectedBlock(const Grid& grid) {
  CellBlock b;
  // With both corners in row 0 this gives 1 against a lastRow of 0, a block without rows.
  b.firstRow = std::max(1, std::min(grid.row(), grid.rowSel()));
  b.lastRow = std::max(grid.row(), grid.rowSel());
  b.firstCol = std::min(grid.col(), grid.colSel());
  b.lastCol = std::max(grid.col(), grid.colSel());
  return b;
}

CellBlock SqlReplaceRequest::dataBlock(const Grid& grid) { return {1, std::max(1, grid.rows() - 1), 2, 5}; }

}  // namespace tamrel
