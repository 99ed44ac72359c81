// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid view's model: the core Grid cell for cell, so that the core's row and column
// numbers are the view's. Row 0 and column 0 are the grid's fixed cells: the view shows them
// in its own headers (headerData), which stay in place while the rows scroll, and hides them
// among the cells.
#pragma once

#include <QAbstractTableModel>

#include "GridInteraction.h"
#include "sql/Grid.h"
#include "text/CodePages.h"

namespace tamrel::gui {

class GridModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridModel(const Grid& grid, QObject* parent = nullptr) : QAbstractTableModel(parent), m_grid(grid) {}

  void reload() {
    beginResetModel();
    endResetModel();
  }
  static bool isFixed(int row, int col) { return presentation::isFixedCell(row, col); }
  // The code page that the cells' texts are in (the workspace's); the headers are the program's.
  void setCodePage(const CodePage& codePage) { m_codePage = &codePage; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid.rows(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid.cols(); }
  QVariant data(const QModelIndex& index, int role) const override;
  // The horizontal header shows row 0, the vertical header column 0.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const Grid& m_grid;
  const CodePage* m_codePage = &kWindows1251;
};

}  // namespace tamrel::gui
