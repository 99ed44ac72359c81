// SPDX-License-Identifier: GPL-3.0-or-later
// A find and replace over the SQL grid as a value: the text to find, its replacement, and the
// block of cells (rows and columns, both ends included) it runs over. The window builds one
// from its boxes and the grid's selection, the command line for every data row.
#pragma once

#include <string>

namespace tamrel {

class Grid;

struct CellBlock {
  int firstRow = 1, lastRow = 1;
  int firstCol = 2, lastCol = 2;
};

struct SqlReplaceRequest {
  std::string find, replace;  // in the project's code page
  CellBlock block;

  // The block of the current cell and the selection's other corner, below the header row.
  static CellBlock selectedBlock(const Grid& grid);
  // Every data row, the four SQL columns (SELECT, FROM, WHERE, connect).
  static CellBlock dataBlock(const Grid& grid);
};

}  // namespace tamrel
