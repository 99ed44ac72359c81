// Placeholder until the SQL grid lands.
#include "workspace/Workspace.h"

namespace tamrel {
// Holds a grid of twelve cells, two rows of six, with column widths starting at zero, and lets the
// selection, texts and widths be set and read. Sorting, clearing and adding or removing rows have
// empty bodies, as do the workspace's handlers, whose key and double-click answers are false.
Grid::Grid() : m_cells(12), m_colWidths(6, 0) {}
void Grid::setRow(int r) { m_row = m_rowSel = r; m_colSel = m_col; }
void Grid::setCol(int c) { m_col = m_colSel = c; m_rowSel = m_row; }
void Grid::setRowSel(int r) { m_rowSel = r; }
void Grid::setColSel(int c) { m_colSel = c; }
// at() throws std::out_of_range for an index beyond the cells; a negative one becomes a huge
// size_t and throws too.
const std::string& Grid::textMatrix(int r, int c) const { return m_cells.at(static_cast<std::size_t>(r * m_cols + c)); }
void Grid::setTextMatrix(int r, int c, std::string t) { m_cells.at(static_cast<std::size_t>(r * m_cols + c)) = std::move(t); }
const std::string& Grid::textArray(int i) const { return m_cells.at(static_cast<std::size_t>(i)); }
void Grid::setTextArray(int i, std::string t) { m_cells.at(static_cast<std::size_t>(i)) = std::move(t); }
int Grid::colWidth(int c) const { return m_colWidths.at(static_cast<std::size_t>(c)); }
void Grid::setColWidth(int c, int w) { m_colWidths.at(static_cast<std::size_t>(c)) = w; }
void Grid::sort(int) {}
void Grid::clear() {}
void Grid::addItem(std::string_view) {}
void Grid::removeItem(int) {}
void Workspace::FillSQLGrid() {}
bool Workspace::gridDblClick() { return false; }
bool Workspace::gridKeyDown(int) { return false; }
void Workspace::closeEditor(const std::string&, bool) {}
void Workspace::sortSQL(int) {}
void Workspace::replaceSQL() {}
}  // namespace tamrel
