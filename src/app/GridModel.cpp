// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridModel.h"

#include "QtPlatform.h"

namespace tamrel::gui {

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_grid.rows() || index.column() >= m_grid.cols()) return {};
  switch (role) {
    case Qt::DisplayRole: return decoded(m_grid.textMatrix(index.row(), index.column()),
                                           isFixed(index.row(), index.column()) ? kWindows1251 : *m_codePage);
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool across = orientation == Qt::Horizontal;
  if (section < 0 || section >= (across ? m_grid.cols() : m_grid.rows())) return {};
  switch (role) {
    case Qt::DisplayRole: return decoded(across ? m_grid.textMatrix(0, section) : m_grid.textMatrix(section, 0));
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
