// SPDX-License-Identifier: GPL-3.0-or-later
#include "sql/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel {

namespace {

// Keeps the cells in one flat vector, row after row, so cell (r, c) sits at r * m_cols + c, and
// both textMatrix and textArray read that same storage. The setters that take a position check it
// against the current size and throw before they change anything, so a refused call leaves the
// cells, the selection and the revision as they were. A completed change raises the revision by
// one. Adding or removing a row changes the vector and m_rows together, which the flat indexing
// depends on.
Failure outOfRange() { return Failure(failure::kSubscript, Message(MessageId::FailSubscript), "Grid"); }

// A width that a new column gets before anything sets it, about that of the grid component.
constexpr int kDefaultColWidth = 960;

// A key reads as a number when, spaces around it aside, it is a decimal number with an
// optional sign, fraction and exponent: "12", "-3.5", " 1e3 ". An empty text is no number.
std::optional<double> readNumber(const std::string& text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(' ') + 1;
  std::size_t i = b;
  if (text[i] == '+' || text[i] == '-') ++i;
  // Digits on both sides of the point share this count, so "5." and ".5" are numbers while "." and
  // "-" are not.
  std::size_t digits = 0;
  while (i < e && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < e && text[i] == '.') {
    ++i;
    while (i < e && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < e && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
    // An exponent sign without digits, as in "1e" or "1e+", makes the whole text a non-number.
    if (expDigits == 0) return std::nullopt;
  }
  // Anything left over, as in "12a" or "1 2", makes it a text.
  if (i != e) return std::nullopt;
  // strtod needs a terminated string, hence the copy. The scan above has already turned away other
  // forms it would take, such as "inf" or "0x10".
  return std::strtod(std::string(text, b, e - b).c_str(), nullptr);
}

// What one row offers one key column of a sort: its number, if it reads as one, and its
// text in the order of the characters' code points.
struct Key {
  std::optional<double> number;
  std::string text;
};

}  // namespace

// m_rows and m_cols are declared before the vectors, so their defaults are already set when the
// sizes are computed: 2 * 6 gives 12 cells.
Grid::Grid()
    : m_cells(static_cast<std::size_t>(m_rows * m_cols)),
      m_colWidths(static_cast<std::size_t>(m_cols), kDefaultColWidth) {}

void Grid::setRow(int r) {
  if (r < 0 || r >= m_rows) throw outOfRange();
  m_row = m_rowSel = r;
  m_colSel = m_col;
  ++revision;
}

void Grid::setCol(int c) {
  if (c < 0 || c >= m_cols) throw outOfRange();
  m_col = m_colSel = c;
  m_rowSel = m_row;
  ++revision;
}

void Grid::setRowSel(int r) {
  if (r < 0 || r >= m_rows) throw outOfRange();
  m_rowSel = r;
  ++revision;
}

void Grid::setColSel(int c) {
  if (c < 0 || c >= m_cols) throw outOfRange();
  m_colSel = c;
  ++revision;
}

const std::string& Grid::textMatrix(int r, int c) const {
  if (r < 0 || r >= m_rows || c < 0 || c >= m_cols) throw outOfRange();
  return m_cells[static_cast<std::size_t>(r * m_cols + c)];
}

void Grid::setTextMatrix(int r, int c, std::string text) {
  if (r < 0 || r >= m_rows || c < 0 || c >= m_cols) throw outOfRange();
  m_cells[static_cast<std::size_t>(r * m_cols + c)] = std::move(text);
  ++revision;
}

// The index counts along the rows: with six columns, 13 is row 2, column 1.
const std::string& Grid::textArray(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_cells.size()) throw outOfRange();
  return m_cells[static_cast<std::size_t>(index)];
}

void Grid::setTextArray(int index, std::string text) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_cells.size()) throw outOfRange();
  m_cells[static_cast<std::size_t>(index)] = std::move(text);
  ++revision;
}

int Grid::colWidth(int c) const {
  if (c < 0 || c >= m_cols) throw outOfRange();
  return m_colWidths[static_cast<std::size_t>(c)];
}

void Grid::setColWidth(int c, int twips) {
  if (c < 0 || c >= m_cols) throw outOfRange();
  // Zero is accepted as a width.
  if (twips < 0) throw Failure(failure::kInvalidCall, Message(MessageId::FailColumnWidth), "Grid");
  m_colWidths[static_cast<std::size_t>(c)] = twips;
  ++revision;
}

void Grid::sort(int mode, const CodePage& codePage) {
  if (mode < 1 || mode > 4) return;
  int first = std::min(m_row, m_rowSel), last = std::max(m_row, m_rowSel);
  // In a grid of five rows this gives rows 1 to 4.
  if (first == last) first = 1, last = m_rows - 1;
  first = std::max(first, 1);  // the header row never moves
  const int firstKey = std::min(m_col, m_colSel), lastKey = std::max(m_col, m_colSel);
  const int count = last - first + 1;
  // Fewer than two rows leave nothing to reorder, so the revision stays as it is.
  if (count < 2) return;
  const int keyCount = lastKey - firstKey + 1;
  const bool numeric = mode >= 3;
  const bool descending = mode == 2 || mode == 4;

  // Keys are worked out once per cell, not in each comparison. Row i's key for column k is at i *
  // keyCount + k, with i counted from first.
  std::vector<Key> keys(static_cast<std::size_t>(count * keyCount));
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < keyCount; ++k) {
      const std::string& cell = m_cells[static_cast<std::size_t>((first + i) * m_cols + firstKey + k)];
      Key& key = keys[static_cast<std::size_t>(i * keyCount + k)];
      key.number = readNumber(cell);
      if (numeric) {
        if (!key.number) key.number = 0.0;  // a text that is no number counts as 0
      } else {
        // Kept for numbers too, since the other row's cell may be a text and the two are then
        // compared as texts.
        key.text = codePage.sortKey(cell, false);
      }
    }
  auto compareRows = [&](int a, int b) {
    for (int k = 0; k < keyCount; ++k) {
      const Key& x = keys[static_cast<std::size_t>(a * keyCount + k)];
      const Key& y = keys[static_cast<std::size_t>(b * keyCount + k)];
      int c = 0;
      if (x.number && y.number) c = *x.number < *y.number ? -1 : *y.number < *x.number ? 1 : 0;
      else c = x.text.compare(y.text);  // generic mode with a text on either side
      // Descending turns the test round and leaves the order alone, so rows with equal keys keep
      // their sequence in both directions.
      if (c != 0) return descending ? c > 0 : c < 0;
    }
    return false;
  };
  // Sorting row numbers leaves the strings in place until the order is final; order[i] is then the
  // old offset of the row that belongs at i.
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), compareRows);

  // The rows pass through a second vector because writing them straight into place would overwrite
  // rows not yet moved.
  std::vector<std::string> moved(static_cast<std::size_t>(count * m_cols));
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < m_cols; ++c)
      moved[static_cast<std::size_t>(i * m_cols + c)] =
          std::move(m_cells[static_cast<std::size_t>((first + order[static_cast<std::size_t>(i)]) * m_cols + c)]);
  std::move(moved.begin(), moved.end(), m_cells.begin() + static_cast<std::ptrdiff_t>(first * m_cols));
  ++revision;
}

// The number of rows, the column widths and the selection stay.
void Grid::clear() {
  for (std::string& cell : m_cells) cell.clear();
  ++revision;
}

void Grid::addItem(std::string_view text) {
  std::size_t start = 0;
  for (int c = 0; c < m_cols; ++c) {
    // start passes the end only after the last piece is taken: "a\tb" fills two columns and leaves
    // the others empty. Pieces beyond the last column are dropped.
    if (start > text.size()) {
      m_cells.emplace_back();
      continue;
    }
    std::size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos) tab = text.size();
    m_cells.emplace_back(text.substr(start, tab - start));
    start = tab + 1;
  }
  ++m_rows;
  ++revision;
}

void Grid::removeItem(int r) {
  if (r < 0 || r >= m_rows) throw outOfRange();
  // The header row and at least one data row always remain, as in the grid component.
  if (r == 0 || m_rows <= 2)
    throw Failure(failure::kInvalidCall, Message(MessageId::FailCannotRemoveRow), "Grid");
  auto begin = m_cells.begin() + static_cast<std::ptrdiff_t>(r * m_cols);
  m_cells.erase(begin, begin + m_cols);
  --m_rows;
  // Both corners are pulled back onto the last row if they would lie past it: with five rows and
  // row 4 current, a removal leaves row 3 current.
  m_row = std::min(m_row, m_rows - 1);
  m_rowSel = std::min(m_rowSel, m_rows - 1);
  ++revision;
}

}  // namespace tamrel
