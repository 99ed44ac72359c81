// SPDX-License-Identifier: GPL-3.0-or-later
// The cell store that the SQL grid view shows: rows by columns of texts, the fixed header
// row 0 and fixed column 0, the current cell with the selection's other corner, column widths
// in twips, and the grid's sort modes (whole rows move, the header row stays).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

class CodePage;

class Grid {
 public:
  Grid();  // 2 rows by 6 columns, as designed

  int rows() const { return m_rows; }
  int cols() const { return m_cols; }

  // The current cell. Writing either makes that cell current and shrinks the selection to it.
  int row() const { return m_row; }
  int col() const { return m_col; }
  void setRow(int r);
  void setCol(int c);
  // The selection's other corner.
  int rowSel() const { return m_rowSel; }
  int colSel() const { return m_colSel; }
  void setRowSel(int r);
  void setColSel(int c);

  const std::string& text() const { return textMatrix(m_row, m_col); }
  const std::string& textMatrix(int r, int c) const;
  void setTextMatrix(int r, int c, std::string text);
  const std::string& textArray(int index) const;
  void setTextArray(int index, std::string text);

  int colWidth(int c) const;
  void setColWidth(int c, int twips);

  // 1 generic ascending, 2 generic descending, 3 numeric ascending, 4 numeric descending.
  // The rows from Row to RowSel (all data rows when they are equal), keyed on the columns
  // from Col to ColSel, leftmost first; texts in the code page's order.
  void sort(int mode, const CodePage& codePage);

  void clear();                         // every cell's text, headers too
  void addItem(std::string_view text);  // a new last row, cut at tabs from column 0 on
  void removeItem(int r);

  // The grid's own width in twips, from which the loading sets the column widths.
  int width = 8892;

  // What the loading put into the grid, for the writer: the texts of columns 2 to 5 of the
  // object with each sequence number (index = number - 1), and how many objects it loaded.
  std::vector<std::array<std::string, 4>> loaded;
  int loadedObjects() const { return static_cast<int>(loaded.size()); }

  // Counts every change, so that a view knows when to refresh itself.
  unsigned long revision = 0;

 private:
  int m_rows = 2;
  int m_cols = 6;
  std::vector<std::string> m_cells;
  std::vector<int> m_colWidths;
  int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
};

}  // namespace tamrel
