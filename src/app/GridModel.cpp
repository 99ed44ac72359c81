// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridModel.h"


namespace tamrel::gui {

// Answers the view's questions about cells, headers and flags straight from the grid, keeping no
// copy of the texts. Cells and headers both go through shownCellText with the model's current code
// page, so the view learns of a changed grid or code page only through a reload.
QVariant GridModel::data(const QModelIndex& index, int role) const {
  // An index that outlived a larger grid gets an empty value.
  if (!index.isValid() || index.row() >= m_grid.rows() || index.column() >= m_grid.cols()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(presentation::shownCellText(m_grid, *m_codePage, index.row(), index.column()));
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool across = orientation == Qt::Horizontal;
  if (section < 0 || section >= (across ? m_grid.cols() : m_grid.rows())) return {};
  switch (role) {
    case Qt::DisplayRole:
      // Section 3 reads cell (0, 3) across and cell (3, 0) down.
      return QString::fromStdString(presentation::shownCellText(m_grid, *m_codePage, across ? 0 : section, across ? section : 0));
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The fixed cells are never current and never selected.
  if (isFixed(index.row(), index.column())) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace tamrel::gui
